/*
 * Keeps typed preferences by key in one SQLite table, backed by a file when that can be opened and
 * written and by memory otherwise. The constructor opens and checks the file; a damaged one is
 * moved aside and replaced by a new one, and with other faults what can be read is copied into a
 * memory store. After that the getters go through readRow and the setters through write, on the
 * single connection in Impl. Each set or delete raises m_revision whether or not it succeeds,
 * while m_listener hears only of values that were stored.
 */
#include "platform/prefs/preference_store.hpp"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/paths.hpp"

namespace eng {

namespace {

// value has no declared type, so SQLite keeps numbers and text as they were bound, and type says
// which getter may read them. IF NOT EXISTS leaves an existing prefs table as it is; check() finds
// out whether its columns fit.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"  // 1 int, 2 float, 3 string
    "  value"
    ") WITHOUT ROWID;";

// Owns one prepared statement. A failed prepare leaves it null, so test it before use. It has to
// be gone before the connection is closed, because sqlite3_close refuses while statements remain.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

  private:
    sqlite3_stmt* m_stmt = nullptr;
};

// How far opening a store file got.
enum class Opened {
    Ok,
    Damaged,     // not a store, or failing its integrity check: the only reason to move it aside
    Busy,        // another process held it past the timeout
    ReadOnly,    // the file or its folder cannot be written
    Unwritable,  // a full disk or another input/output fault
};

Opened classify(int rc) {
    // The low byte is the primary result code. An extended code such as 1544 (6 * 256 + 8) becomes
    // 8, which is SQLITE_READONLY.
    switch (rc & 0xff) {
        case SQLITE_OK:
            return Opened::Ok;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Opened::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Opened::Busy;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Opened::ReadOnly;
        default:
            return Opened::Unwritable;
    }
}

// "file:" URI of a path, for opening it immutable.
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    // unsigned char keeps bytes above 127 from giving a negative index into hex. A space (0x20)
    // becomes %20, and a ? or # in the path is escaped too, so it is not taken for the end of the
    // path.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A damaged file and its log files go to PATH.corrupt, or the first free PATH.corrupt.N, so
// an earlier damaged copy is never overwritten. Returns the new name ("" when it could not move).
std::string moveAside(const std::string& path) {
    auto taken = [](const std::string& p) {
        return exists(p) || exists(p + "-wal") || exists(p + "-journal");
    };
    std::string aside = path + ".corrupt";
    for (int n = 2; taken(aside); ++n)
        aside = path + ".corrupt." + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) return {};
    // A log left behind would lie next to the new file created under the old name.
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        if (exists(path + suffix)) std::filesystem::rename(path + suffix, aside + suffix, ec);
    return aside;
}

}  // namespace

// One connection is used in turn for the read-only check, the writing open and the memory store.
// Each open overwrites db, so the previous connection must be closed first.
struct PreferenceStore::Impl {
    sqlite3* db = nullptr;
    bool persistent = false;
    std::string why;  // the last fault, for the log

    ~Impl() { close(); }
    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    int exec(const char* sql) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
        return rc;
    }

    // Checks an existing file through a read-only connection first: a connection that may
    // write would reset a log file it cannot use when it closes, and a damaged store's log is
    // kept with it. Ok also when the check cannot run here (the writing open then tells why).
    Opened checkReadOnly(const std::string& path, int busyMs) {
        if (!exists(path)) return Opened::Ok;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Opened result = classify(rc);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, busyMs);
            result = check();
        } else {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        close();
        return result == Opened::Damaged || result == Opened::Busy ? result : Opened::Ok;
    }

    // Opens and checks the file for reading and writing.
    Opened openFile(const std::string& path, int busyMs) {
        if (Opened checked = checkReadOnly(path, busyMs); checked != Opened::Ok) return checked;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            return classify(rc);
        }
        sqlite3_busy_timeout(db, busyMs);
        // WAL, and every commit synced: progress survives a crash of the game and a power loss.
        for (const char* sql : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", kSchema})
            if (int step = exec(sql); step != SQLITE_OK) return classify(step);
        return check();
    }

    // Reads the first row of the quick check, which is ok for a sound file and otherwise describes
    // a problem. A step that returns no row is judged by its code, so a lock held past the timeout
    // comes out as Busy and not as Damaged.
    Opened check() {
        Statement quick(db, "PRAGMA quick_check;");
        if (!quick) return classify(sqlite3_errcode(db));
        int rc = sqlite3_step(quick.get());
        if (rc != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return classify(rc);
        }
        auto* result = reinterpret_cast<const char*>(sqlite3_column_text(quick.get(), 0));
        if (!result || std::string(result) != "ok") {
            why = std::string("integrity check: ") + (result ? result : "no answer");
            return Opened::Damaged;
        }
        // Preparing the query is enough to prove that the table and its three columns exist; no
        // row is read.
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 1;", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc == SQLITE_OK) return Opened::Ok;
        why = sqlite3_errmsg(db);
        // A database whose prefs table is some other table is not a store either.
        return rc == SQLITE_ERROR ? Opened::Damaged : classify(rc);
    }

    bool openMemory() {
        close();
        persistent = false;
        return sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                   SQLITE_OK &&
               exec(kSchema) == SQLITE_OK;
    }

    // Copies what a file it cannot write holds into the memory store; false when it cannot read it.
    bool copyFrom(const std::string& path, int busyMs) {
        if (!exists(path)) return false;
        sqlite3* source = nullptr;
        // Read-only with its log; in a folder where the log's index cannot be made, as it is.
        int rc = sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) sqlite3_busy_timeout(source, busyMs);
        // Opening alone does not read the file, so this small query brings out faults while there
        // is still the immutable open to fall back on.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(source, "SELECT count(*) FROM prefs;", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(source);
            source = nullptr;
            rc = sqlite3_open_v2(fileUri(path).c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        }
        bool copied = false;
        if (rc == SQLITE_OK) {
            // The backup replaces the whole memory database with the file's content; -1 copies all
            // pages in one step.
            if (sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main")) {
                copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
                sqlite3_backup_finish(backup);
            }
        }
        sqlite3_close(source);
        if (!copied || exec(kSchema) != SQLITE_OK) {
            // A copy that failed part way may have left something behind, so the memory store is
            // opened afresh.
            openMemory();
            return false;
        }
        return true;
    }
};

// Only openFile returning Ok makes the store persistent. The other outcomes lead to the memory
// store and a log line that tells why.
PreferenceStore::PreferenceStore(const std::string& path, Options options)
    : m_impl(std::make_unique<Impl>()), m_path(path) {
    Impl& impl = *m_impl;
    if (path.empty()) {
        if (!impl.openMemory()) Log::error("prefs", "cannot open an in-memory preference store");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    Opened opened = impl.openFile(path, options.busyTimeoutMs);
    if (opened == Opened::Damaged) {
        impl.close();
        std::string aside = moveAside(path);
        if (!aside.empty()) {
            Log::error("prefs", "preference file " + path + " is damaged (" + impl.why +
                                    "); moved aside to " + aside +
                                    " with its log files, and starting with fresh preferences");
            opened = impl.openFile(path, options.busyTimeoutMs);
        } else {
            Log::error("prefs", "preference file " + path + " is damaged (" + impl.why +
                                    ") and cannot be moved aside; preferences are kept in memory only");
            opened = Opened::Unwritable;
        }
    }
    if (opened == Opened::Ok) {
        impl.persistent = true;
        return;
    }
    impl.close();
    // Copied now, because opening the memory store and reading the file can overwrite impl.why.
    const std::string why = impl.why;
    const bool read = impl.openMemory() && impl.copyFrom(path, options.busyTimeoutMs);
    const std::string kept = read ? "what it holds is read and this run keeps changes in memory only"
                                  : "this run keeps preferences in memory only";
    switch (opened) {
        case Opened::Busy:
            Log::error("prefs", "preference file " + path + " is held by another process (waited " +
                                    std::to_string(options.busyTimeoutMs) + " ms); " + kept);
            break;
        case Opened::ReadOnly:
            Log::warn("prefs", "preference file " + path + " cannot be written (" + why +
                                   "; read-only folder?); " + kept + "; nothing was moved");
            break;
        default:
            Log::error("prefs", "preference file " + path + " cannot be written (" + why + "); " + kept +
                                    "; nothing was moved");
            break;
    }
}

bool PreferenceStore::persistent() const {
    return m_impl->persistent;
}

bool PreferenceStore::syncsEveryCommit() const {
    if (!m_impl->db || !m_impl->persistent) return false;
    Statement st(m_impl->db, "PRAGMA synchronous;");
    return st && sqlite3_step(st.get()) == SQLITE_ROW &&
           sqlite3_column_int(st.get(), 0) >= 2;  // FULL or EXTRA
}

PreferenceStore::~PreferenceStore() = default;

std::string PreferenceStore::defaultDirectory() {
    return defaultDataDir();
}

namespace {

struct Row {
    int type = 0;
    long long i = 0;
    double f = 0;
    std::string s;
};

// Returns false for a missing key and equally when there is no connection or the query cannot run,
// so the getters give their fallback in these cases too. value is read in all three forms and the
// caller picks by type.
bool readRow(sqlite3* db, std::string_view key, Row& row) {
    if (!db) return false;
    Statement st(db, "SELECT type, value FROM prefs WHERE key = ?1;");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
    row.type = sqlite3_column_int(st.get(), 0);
    row.i = sqlite3_column_int64(st.get(), 1);
    row.f = sqlite3_column_double(st.get(), 1);
    // Text is read last, since asking for it can convert the value in place. The byte count is
    // taken after that conversion and keeps text with embedded zero bytes whole.
    if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)))
        row.s.assign(t, std::size_t(sqlite3_column_bytes(st.get(), 1)));
    return true;
}

}  // namespace

int PreferenceStore::getInt(std::string_view key, int fallback) const {
    Row row;
    if (!readRow(m_impl->db, key, row)) return fallback;
    // The fallback is for keys that cannot be read. With 2.5 stored by setFloat, getInt(key, 7)
    // returns 0; with nothing stored it returns 7.
    return row.type == 1 ? int(row.i) : 0;
}

float PreferenceStore::getFloat(std::string_view key, float fallback) const {
    Row row;
    if (!readRow(m_impl->db, key, row)) return fallback;
    return row.type == 2 ? float(row.f) : 0.f;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view fallback) const {
    Row row;
    if (!readRow(m_impl->db, key, row)) return std::string(fallback);
    return row.type == 3 ? row.s : std::string();
}

bool PreferenceStore::hasKey(std::string_view key) const {
    Row row;
    return readRow(m_impl->db, key, row);
}

PreferenceStore::Type PreferenceStore::typeOf(std::string_view key) const {
    Row row;
    if (!readRow(m_impl->db, key, row)) return Type::None;
    // An unknown type number gives None although hasKey is true for the same key.
    return row.type == 1   ? Type::Int
           : row.type == 2 ? Type::Float
           : row.type == 3 ? Type::String
                           : Type::None;
}

namespace {

// Inserts the row or replaces both type and value, so a key can change its type. bindValue has to
// bind parameter 3; the other two are bound here. No transaction is opened around it, so each
// write is committed by itself before the function returns true.
bool write(sqlite3* db, std::string_view key, int type, auto bindValue) {
    if (!db) return false;
    Statement st(db,
                 "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;");
    if (!st) {
        Log::error("prefs", "could not store '" + std::string(key) + "': " + sqlite3_errmsg(db));
        return false;
    }
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.get(), 2, type);
    bindValue(st.get());
    if (sqlite3_step(st.get()) == SQLITE_DONE) return true;
    // A full disk or a busy store: the write is lost, everything stored before it stays.
    Log::error("prefs", "could not store '" + std::string(key) + "': " + sqlite3_errmsg(db));
    return false;
}

}  // namespace

void PreferenceStore::setInt(std::string_view key, int value) {
    // Raised before the write and even if that fails. The listener is called after write has
    // returned, when its statement is already finalized.
    ++m_revision;
    if (write(m_impl->db, key, 1, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); }) && m_listener)
        m_listener(key, std::to_string(value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    ++m_revision;
    // The listener gets std::to_string's six decimals: 0.5 arrives as 0.500000 and 0.0000001 as
    // 0.000000, while the table holds the float's exact value.
    if (write(m_impl->db, key, 2, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, double(value)); }) &&
        m_listener)
        m_listener(key, std::to_string(value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    ++m_revision;
    bool stored = write(m_impl->db, key, 3, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    });
    if (stored && m_listener) m_listener(key, value);
}

// Deleting an absent key is not an error. The listener is not told of deletions, here or in
// deleteAll; only m_revision shows them.
void PreferenceStore::deleteKey(std::string_view key) {
    ++m_revision;
    if (!m_impl->db) return;
    Statement st(m_impl->db, "DELETE FROM prefs WHERE key = ?1;");
    if (!st) return;
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(st.get());
}

void PreferenceStore::deleteAll() {
    ++m_revision;
    // Empties the table but keeps it, so later writes need no new schema.
    if (m_impl->db) m_impl->exec("DELETE FROM prefs;");
}

}  // namespace eng

#include "platform/prefs/preference_store.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/paths.hpp"

namespace eng {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"  // 1 int, 2 float, 3 string
    "  value"
    ") WITHOUT ROWID;";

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

}  // namespace

struct PreferenceStore::Impl {
    sqlite3* db = nullptr;

    ~Impl() { close(); }
    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Opens and checks the file; false when it is not a usable store.
    bool open(const std::string& path) {
        std::string target = path.empty() ? ":memory:" : path;
        if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 2000);
        // WAL with NORMAL sync: every committed write survives a crash of the game.
        if (!path.empty() && !exec("PRAGMA journal_mode=WAL;")) return false;
        if (!exec("PRAGMA synchronous=NORMAL;")) return false;
        if (!exec(kSchema)) return false;
        Statement check(db, "PRAGMA quick_check;");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return false;
        auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!result || std::string(result) != "ok") return false;
        Statement probe(db, "SELECT key, type, value FROM prefs LIMIT 1;");
        return bool(probe);
    }
};

PreferenceStore::PreferenceStore(const std::string& path) : m_impl(std::make_unique<Impl>()), m_path(path) {
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (m_impl->open(path)) return;
    m_impl->close();
    if (!path.empty()) {
        // Keep the damaged file for whoever wants to look at it, and start afresh.
        std::string aside = path + ".corrupt";
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        for (const char* suffix : {"-wal", "-shm"})
            std::filesystem::remove(path + suffix, ec);
        Log::error("prefs", "preference file " + path + " is unreadable; moved aside to " + aside +
                                " and starting with fresh preferences");
        if (m_impl->open(path)) return;
        m_impl->close();
    }
    Log::error("prefs", "cannot open a preference file; preferences are kept in memory only");
    if (!m_impl->open("")) Log::error("prefs", "cannot even open an in-memory preference store");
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

bool readRow(sqlite3* db, std::string_view key, Row& row) {
    if (!db) return false;
    Statement st(db, "SELECT type, value FROM prefs WHERE key = ?1;");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
    row.type = sqlite3_column_int(st.get(), 0);
    row.i = sqlite3_column_int64(st.get(), 1);
    row.f = sqlite3_column_double(st.get(), 1);
    if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)))
        row.s.assign(t, std::size_t(sqlite3_column_bytes(st.get(), 1)));
    return true;
}

}  // namespace

int PreferenceStore::getInt(std::string_view key, int fallback) const {
    Row row;
    if (!readRow(m_impl->db, key, row)) return fallback;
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
    return row.type == 1   ? Type::Int
           : row.type == 2 ? Type::Float
           : row.type == 3 ? Type::String
                           : Type::None;
}

namespace {

void write(sqlite3* db, std::string_view key, int type, auto bindValue) {
    if (!db) return;
    Statement st(db,
                 "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value;");
    if (!st) return;
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.get(), 2, type);
    bindValue(st.get());
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        Log::error("prefs", "could not store '" + std::string(key) + "': " + sqlite3_errmsg(db));
}

}  // namespace

void PreferenceStore::setInt(std::string_view key, int value) {
    write(m_impl->db, key, 1, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
    if (m_listener) m_listener(key, std::to_string(value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    write(m_impl->db, key, 2, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, double(value)); });
    if (m_listener) m_listener(key, std::to_string(value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    write(m_impl->db, key, 3, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    });
    if (m_listener) m_listener(key, value);
}

void PreferenceStore::deleteKey(std::string_view key) {
    if (!m_impl->db) return;
    Statement st(m_impl->db, "DELETE FROM prefs WHERE key = ?1;");
    if (!st) return;
    sqlite3_bind_text(st.get(), 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(st.get());
}

void PreferenceStore::deleteAll() {
    if (m_impl->db) m_impl->exec("DELETE FROM prefs;");
}

}  // namespace eng

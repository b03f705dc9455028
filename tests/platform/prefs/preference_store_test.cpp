/*
 * Tests the preference store against real files: typed reads and writes, reopening, and what
 * happens when the file is damaged, locked, read-only or out of disk space. The rule behind most
 * failure cases is that a damaged file is moved aside, while one that is merely busy or unwritable
 * stays where it is. LogCapture is set up before the action whose log lines it checks. Trials that
 * give up rights or limit file sizes run in a child process, as those changes would spoil the
 * tests that follow. The last test reaches the store through the engine's service.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/prefs/preferences.hpp"
#include "support/world.hpp"

using eng::PreferenceStore;

TEST(PreferenceStore, TypesDefaultsAndCase) {
    PreferenceStore s("");
    EXPECT_EQ(s.getInt("Skin"), 0);
    EXPECT_EQ(s.getFloat("sound"), 0.f);
    EXPECT_EQ(s.getString("Mode"), "");
    EXPECT_FALSE(s.hasKey("Skin"));
    // Reads leave the revision alone; every write and deletion moves it on.
    const auto before = s.revision();
    s.setInt("Skin", 3);
    s.setFloat("sound", 0.25f);
    s.setString("Mode", "freerun");
    EXPECT_EQ(s.getInt("Skin"), 3);
    EXPECT_EQ(s.getFloat("sound"), 0.25f);
    EXPECT_EQ(s.getString("Mode"), "freerun");
    // Three writes, three revisions: the reads and the hasKey call in between add nothing.
    EXPECT_EQ(s.revision(), before + 3);
    // Read with another type than it holds: the default.
    EXPECT_EQ(s.getFloat("Skin"), 0.f);
    EXPECT_EQ(s.getString("Skin"), "");
    EXPECT_EQ(s.getInt("Mode"), 0);
    // Keys are case-sensitive.
    EXPECT_FALSE(s.hasKey("mode"));
    // Writing another type replaces the value.
    s.setString("Skin", "x");
    // The key now holds a string, so the earlier 3 is gone and an int read falls back to 0.
    EXPECT_EQ(s.getInt("Skin"), 0);
    s.deleteKey("Skin");
    EXPECT_FALSE(s.hasKey("Skin"));
    const auto afterDelete = s.revision();
    s.deleteAll();
    EXPECT_GT(afterDelete, before + 3);
    EXPECT_GT(s.revision(), afterDelete);
}

TEST(PreferenceStore, WritesSurviveAReopen) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    {
        PreferenceStore s(path);
        s.setFloat("level1time_s", 35.5f);
        // Quotes, a semicolon and a comment mark would break an SQL statement pasted together from
        // text. The value must come back unchanged, as plain data.
        s.setString("Nickname", "Ann \"the runner\"; DROP TABLE prefs;--");
    }
    // The first store was closed at the end of its scope, so these values come from the file.
    PreferenceStore s(path);
    EXPECT_EQ(s.getFloat("level1time_s"), 35.5f);
    EXPECT_EQ(s.getString("Nickname"), "Ann \"the runner\"; DROP TABLE prefs;--");
}

TEST(PreferenceStore, ACorruptFileIsMovedAsideAndAFreshStoreUsed) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    dir.write("prefs.sqlite",
              std::string("this is not a database at all, it is garbage") + std::string(5000, 'x'));
    eng::LogCapture log;
    PreferenceStore s(path);
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_FALSE(s.hasKey("Skin"));
    s.setInt("Skin", 2);
    EXPECT_EQ(s.getInt("Skin"), 2);
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    // The first store is still open, so the value must have reached the file when it was set, not
    // at closing.
    PreferenceStore again(path);
    EXPECT_EQ(again.getInt("Skin"), 2);
}

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads byte for byte, without skipping white space. A file that cannot be opened gives an
    // empty string, which then fails the comparison with the expected contents.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(PreferenceStore, EachDamagedCopyIsKeptWithItsLog) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    const std::string first = "first damaged store" + std::string(4096, '1');
    const std::string second = "second damaged store" + std::string(4096, '2');
    dir.write("prefs.sqlite", first);
    // SQLite keeps recent writes in a -wal file beside the database, so a damaged store has to
    // take its log along.
    dir.write("prefs.sqlite-wal", "its log");
    { PreferenceStore s(path); }
    dir.write("prefs.sqlite", second);
    { PreferenceStore s(path); }
    EXPECT_EQ(slurp(path + ".corrupt"), first);
    EXPECT_EQ(slurp(path + ".corrupt-wal"), "its log");  // moved with it, not deleted
    // The name .corrupt is taken by the first copy, so the second gets a number instead of
    // replacing it.
    EXPECT_EQ(slurp(path + ".corrupt.2"), second);
    // After both moves the path must again hold a store that writes to disk.
    EXPECT_TRUE(PreferenceStore(path).persistent());
}

TEST(PreferenceStore, EveryCommitIsSyncedToTheDisk) {
    test::TempDir dir;
    PreferenceStore s(dir.file("prefs.sqlite"));
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.syncsEveryCommit());
}

namespace {

// Another process's hold on the store: an exclusive lock kept until release().
class Holder {
  public:
    explicit Holder(const std::string& path) {
        sqlite3_open(path.c_str(), &m_db);
        // In SQLite's exclusive locking mode a COMMIT does not give up the lock; closing the
        // connection does. The insert needs the prefs table, so a store must have been created at
        // this path beforehand.
        sqlite3_exec(m_db,
                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT OR REPLACE INTO prefs "
                     "VALUES('held', 1, 1); COMMIT;",
                     nullptr, nullptr, nullptr);
    }
    ~Holder() { release(); }
    void release() {
        // Clearing the pointer makes a second call harmless, as when the destructor runs after an
        // explicit release.
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
    }

  private:
    sqlite3* m_db = nullptr;
};

}  // namespace

TEST(PreferenceStore, ABusyStoreIsWaitedForAndNeverMovedAside) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    // The temporary store closes at the end of this statement. That leaves a file with its table
    // in place and unlocked, ready for the Holder.
    PreferenceStore(path).setInt("Skin", 3);
    {
        // Held past the timeout: this run reads nothing from it, and moves nothing.
        Holder holder(path);
        eng::LogCapture log;
        PreferenceStore s(path, {.busyTimeoutMs = 100});
        EXPECT_FALSE(s.persistent());
        EXPECT_TRUE(log.contains("held by another process"));
        EXPECT_FALSE(log.contains("moved aside"));
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    }
    {
        // Released while the store waits: it opens as usual.
        Holder holder(path);
        // The lock goes after 200 ms, well within the 5000 ms the store may wait. The thread uses
        // the holder by reference and must be joined before the scope ends, since destroying a
        // joinable std::thread ends the program.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            holder.release();
        });
        PreferenceStore s(path, {.busyTimeoutMs = 5000});
        release.join();
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.getInt("Skin"), 3);
        // The holder's own row is there, which proves that it really had the store open and wrote
        // to it.
        EXPECT_EQ(s.getInt("held"), 1);
    }
}

namespace {

// The bodies of the trials that run in a child process (EXPECT_EXIT): 0 when all went right.
int readOnlyRun(const std::string& path) {
    // Root may write anywhere: the child takes an ordinary user's rights.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
    // The capture comes before the store because the expected lines are logged while the store
    // opens.
    eng::LogCapture log;
    PreferenceStore s(path);
    // Not persistent does not mean empty: the stored name is still read from the file.
    bool ok = !s.persistent() && s.getString("Nickname") == "Ann" && log.contains("cannot be written") &&
              log.contains("nothing was moved") && !log.contains("moved aside");
    s.setString("Nickname", "Bo");  // kept in memory for this run
    return ok && s.getString("Nickname") == "Bo" ? 0 : 1;
}

void limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    // The limit covers the whole process and is not lifted again, so this is for child processes
    // alone.
    rlimit limit{bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

int fullDiskAtStartRun(const std::string& path) {
    limitFileSize(0);  // no file may grow: the store's log index cannot even be made
    eng::LogCapture log;
    PreferenceStore s(path);
    bool ok = s.getFloat("level1time_s") == 35.5f && log.contains("cannot be written") &&
              !log.contains("moved aside");
    return ok ? 0 : 1;
}

int diskFillsUpRun(const std::string& path) {
    PreferenceStore s(path);
    // Set after opening, so that the store starts normally. The log may grow by one byte, far too
    // little for the 200000 characters below.
    limitFileSize(rlim_t(std::filesystem::file_size(path + "-wal") + 1));
    eng::LogCapture log;
    s.setString("Nickname", std::string(200000, 'z'));
    // Here a failed write leaves the old value readable, unlike the read-only run, which keeps the
    // new one in memory.
    return log.contains("could not store 'Nickname'") && s.getString("Nickname") == "Ann" ? 0 : 1;
}

}  // namespace

TEST(PreferenceStore, AReadOnlyFolderRunsFromMemoryAndMovesNothing) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    PreferenceStore(path).setString("Nickname", "Ann");
    // Without write permission on the folder no file can be created or renamed in it. The
    // permission is given back below, before the store is opened again.
    chmod(dir.path().c_str(), 0555);
    // EXPECT_EXIT runs its statement in a child process, so the rights given up there stay given
    // up there alone. _exit ends the child at once with the trial's result, without running exit
    // handlers.
    EXPECT_EXIT(_exit(readOnlyRun(path)), testing::ExitedWithCode(0), "");
    chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_EQ(PreferenceStore(path).getString("Nickname"), "Ann");
}

TEST(PreferenceStore, AFullDiskLosesNothingStored) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    {
        PreferenceStore s(path);
        s.setFloat("level1time_s", 35.5f);
        s.setString("Nickname", "Ann");
    }
    EXPECT_EXIT(_exit(fullDiskAtStartRun(path)), testing::ExitedWithCode(0), "");
    // The disk fills up while the game runs: that write fails with a log line, the rest stays.
    EXPECT_EXIT(_exit(diskFillsUpRun(path)), testing::ExitedWithCode(0), "");
    PreferenceStore s(path);
    EXPECT_EQ(s.getFloat("level1time_s"), 35.5f);
    EXPECT_EQ(s.getString("Nickname"), "Ann");
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
}

TEST(Preferences, TheServiceOpensTheStoreInTheDataFolderAndTracesWrites) {
    test::TempDir dir;
    {
        eng::Engine engine(eng::EngineOptions{.dataDir = dir.path()});
        EXPECT_EQ(engine.findService<eng::Preferences>(), nullptr);  // opened on first use only
        ASSERT_TRUE(engine.trace().open(dir.file("trace.jsonl")));
        engine.service<eng::Preferences>().setInt("Skin", 4);
    }
    // The engine is gone by now, so the store is reopened from its file and the trace is read
    // after its writer has finished.
    EXPECT_EQ(PreferenceStore(dir.file("prefs.sqlite")).getInt("Skin"), 4);
    std::ifstream trace(dir.file("trace.jsonl"));
    std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"pref_written\""), std::string::npos);
    EXPECT_NE(text.find("\"Skin\""), std::string::npos);
}

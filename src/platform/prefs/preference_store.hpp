#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// The key-value preference store: int, float or string values under case-sensitive keys.
// Absent keys, and keys read with another type than they hold, read 0, 0.0 or "".
// Every write is committed and synced as it is made, so neither a crash nor a power loss loses
// anything written before it.
class PreferenceStore {
  public:
    enum class Type { None, Int, Float, String };

    struct Options {
        // How long opening and each write wait for another process that holds the store.
        int busyTimeoutMs = 5000;
    };

    // Opens (or creates) the store file. An empty path keeps everything in memory. Only a file
    // that is damaged (not a store, or failing its integrity check) is moved aside, with its
    // log files, to PATH.corrupt (then .corrupt.2, .corrupt.3, ...) and a fresh store takes its
    // place. A store another process keeps busy past the timeout, a read-only folder or a full
    // disk leave the file as it is: what it holds is read, and this run keeps changes in memory
    // (a log line says so). Every write is synced to the disk before it returns.
    explicit PreferenceStore(const std::string& path) : PreferenceStore(path, Options{}) {}
    PreferenceStore(const std::string& path, Options options);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.f) const;
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    bool hasKey(std::string_view key) const;
    Type typeOf(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // Goes up with every write and deletion made through this store, so a reader that keeps
    // what it read can tell when to read again.
    std::uint64_t revision() const { return m_revision; }

    const std::string& path() const { return m_path; }
    // False when this run keeps its preferences in memory only (no file was asked for, or the
    // file could only be read).
    bool persistent() const;
    // True when each commit reaches the disk before the write returns (synchronous=FULL).
    bool syncsEveryCommit() const;
    // Told of every write (key, value as text), for the trace.
    void setWriteListener(std::function<void(std::string_view key, std::string_view value)> listener) {
        m_listener = std::move(listener);
    }

    // The store file in the user's data folder: $PARKOUR_DATA_DIR, else $XDG_DATA_HOME/parkour,
    // else ~/.local/share/parkour.
    static std::string defaultDirectory();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    std::uint64_t m_revision = 0;
    std::function<void(std::string_view, std::string_view)> m_listener;
};

}  // namespace eng

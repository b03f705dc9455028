#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// The key-value preference store: int, float or string values under case-sensitive keys.
// Absent keys, and keys read with another type than they hold, read 0, 0.0 or "".
// Every write is committed as it is made, so a crash loses nothing written before it.
class PreferenceStore {
  public:
    enum class Type { None, Int, Float, String };

    // Opens (or creates) the store file; a file that cannot be used is moved aside with a log
    // line and a fresh store takes its place. An empty path keeps everything in memory.
    explicit PreferenceStore(const std::string& path);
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

    const std::string& path() const { return m_path; }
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
    std::function<void(std::string_view, std::string_view)> m_listener;
};

}  // namespace eng

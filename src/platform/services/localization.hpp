#pragma once

// The game's texts in every language it speaks: a table (assets/localization.csv) with a key
// column and one column per language, named as the options screen names them ("English",
// "Russian", "ChineseSimplified", ...). One language is current; localized labels show the
// text of their key in it and follow every change.
//
//     auto& loc = engine.service<eng::Localization>();
//     loc.setLanguage("Russian");          // stored in the preference "localization"
//     label.setText(loc.text("play_btn"));

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/engine.hpp"

namespace eng {

class Localization : public Subsystem {
  public:
    static constexpr std::string_view kFallbackLanguage = "English";
    static constexpr std::string_view kPreferenceKey = "localization";
    static constexpr std::string_view kTableFile = "localization.csv";

    // Where the table and the device's language come from; the defaults read the asset file
    // and the environment.
    struct Setup {
        bool readTableFile = true;
        std::string table;  // CSV text, used when readTableFile is false
        std::string source = "localization table";
        std::string systemLanguage;  // empty: systemLanguage()
    };

    // Loads the table, then picks the start language: the stored "localization" when there is
    // one, else the device's language, which is stored at once.
    explicit Localization(Engine& engine);
    Localization(Engine& engine, Setup setup);

    // Replaces the table (a missing or broken one is logged and leaves whatever rows could be
    // read); the current language is looked up again and every listener told.
    void loadTable(std::string_view csv, std::string_view source);
    bool loadTableFile(const std::string& path);

    // The language whose texts are shown: the name last set, or "English" when the table has
    // no texts for it.
    const std::string& language() const { return m_language; }
    // The name last set, as stored (may be a language without texts).
    const std::string& requestedLanguage() const { return m_requested; }
    // Makes `name` current, stores it under "localization" and notifies every listener (all
    // localized labels), even when it was current already.
    void setLanguage(std::string_view name);

    // The text of `key` in the current language. A cell left empty falls back to the English
    // text; a key the table does not have shows as the key itself (logged once per key).
    std::string text(std::string_view key) const;
    std::string text(std::string_view key, std::string_view language) const;
    bool hasKey(std::string_view key) const { return m_rows.count(key) > 0; }
    // True when the table has a column for `language` with at least one text in it.
    bool hasTexts(std::string_view language) const;
    // Language columns in table order.
    const std::vector<std::string>& languages() const { return m_columns; }
    std::size_t keyCount() const { return m_rows.size(); }

    // Called after every language change or table reload.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    std::size_t listenerCount() const { return m_listeners.size(); }

    // The device's language as a table language name, from LANGUAGE, LC_ALL, LC_MESSAGES or
    // LANG (the first one set); "English" when none is set or it is "C"/"POSIX".
    static std::string systemLanguage();
    // "ru_RU.UTF-8" -> "Russian", "zh_CN" -> "ChineseSimplified", "pt_BR" -> "Portuguese";
    // a language the game has no name for gets its English name ("ja" -> "Japanese"), or the
    // code itself, so the fallback to English applies.
    static std::string languageFromLocale(std::string_view locale);

  private:
    void applyStartRule(const std::string& systemLanguage);
    void select(std::string_view name);
    int columnOf(std::string_view language) const;
    void notify();

    Engine& m_engine;
    std::vector<std::string> m_columns;
    std::map<std::string, std::vector<std::string>, std::less<>> m_rows;
    std::string m_language{kFallbackLanguage};
    std::string m_requested{kFallbackLanguage};
    int m_current = -1;   // column of m_language, -1 when the table has none
    int m_fallback = -1;  // column of English
    mutable std::set<std::string, std::less<>> m_reportedMissing;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 1;
};

}  // namespace eng

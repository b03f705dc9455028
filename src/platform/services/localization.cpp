/*
 * Turns a CSV of keys and translations into per-key rows and answers lookups from the column of
 * the current language. Construction loads the table first and then settles the start language,
 * because choosing a language checks which columns hold texts. Two names are tracked: the one
 * asked for, which is what gets stored, and the one shown, which drops to English when the first
 * has no texts. Table loads and language changes both recompute the column indexes and then tell
 * the listeners.
 */
#include "platform/services/localization.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/services/csv.hpp"

namespace eng {

namespace {

constexpr std::string_view kChannel = "localization";

std::string trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Emptiness is tested first because front() and back() are undefined on an empty view; a text
    // of blanks alone comes back empty.
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// Translators write line breaks as \n inside a cell; a real line break in a quoted cell works too.
std::string unescaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Pairs are consumed from left to right, so an escaped backslash followed by n gives a
        // backslash and the letter n, not a line break. A backslash before another character, or
        // at the very end, is kept as it is.
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (s[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

Localization::Localization(Engine& engine) : Localization(engine, Setup{}) {}

Localization::Localization(Engine& engine, Setup setup) : m_engine(engine) {
    if (setup.readTableFile)
        loadTableFile(engine.assetPath(kTableFile));
    else
        loadTable(setup.table, setup.source);
    // This must follow the load: select() calls hasTexts(), which finds nothing in an empty table
    // and would settle on English.
    applyStartRule(setup.systemLanguage.empty() ? systemLanguage() : setup.systemLanguage);
}

bool Localization::loadTableFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error(kChannel, "cannot read " + path + "; every text shows its key");
        // Loading empty text clears an earlier table too, so nothing from the old one stays
        // visible after a failed read.
        loadTable("", path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    loadTable(text.str(), path);
    return true;
}

// Rebuilds columns and rows together and keeps one rule the lookups rely on: each row holds
// exactly m_columns.size() texts, so an index from columnOf() fits every row.
void Localization::loadTable(std::string_view csv, std::string_view source) {
    m_columns.clear();
    m_rows.clear();
    // A new table gets a fresh round of warnings for keys it lacks.
    m_reportedMissing.clear();

    CsvResult parsed = parseCsv(csv);
    // An error does not end the load; the rows that were parsed are still taken below.
    if (!parsed.error.empty()) Log::error(kChannel, std::string(source) + ": " + parsed.error);

    if (!parsed.rows.empty()) {
        const auto& header = parsed.rows.front();
        // Cell 0 heads the key column, so CSV cell c becomes language column c - 1.
        for (std::size_t c = 1; c < header.size(); ++c)
            m_columns.push_back(trimmed(header[c]));
        for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
            const auto& row = parsed.rows[r];
            std::string key = trimmed(row.front());
            if (key.empty()) continue;
            if (row.size() > header.size())
                Log::warn(kChannel, std::string(source) + ": row \"" + key + "\" has " +
                                        std::to_string(row.size()) + " cells for " +
                                        std::to_string(header.size()) +
                                        " columns; the extra ones are ignored");
            // Sized by the header, not by the row. With the header key,English,Russian a row
            // play_btn,Play becomes {"Play", ""}, and the empty Russian cell later falls back to
            // English.
            std::vector<std::string> texts(m_columns.size());
            for (std::size_t c = 0; c < texts.size() && c + 1 < row.size(); ++c)
                texts[c] = unescaped(row[c + 1]);
            if (m_rows.count(key))
                Log::warn(kChannel,
                          std::string(source) + ": key \"" + key + "\" appears twice; the later row wins");
            m_rows[key] = std::move(texts);
        }
    }
    if (m_columns.empty()) Log::warn(kChannel, std::string(source) + ": no language columns");

    m_fallback = columnOf(kFallbackLanguage);
    // Look the current language up again in the new table.
    if (hasTexts(m_requested)) {
        m_language = m_requested;
    } else {
        m_language = std::string(kFallbackLanguage);
    }
    m_current = columnOf(m_language);
    // Comes last, so that a listener calling text() already gets the new rows and column indexes.
    notify();
}

// A stored name wins over the device's. On a first start the device's name is stored through
// setLanguage(), so later starts keep it even if the device changes its language.
void Localization::applyStartRule(const std::string& systemLanguageName) {
    PreferenceStore& prefs = m_engine.service<Preferences>();
    if (prefs.hasKey(kPreferenceKey)) {
        std::string stored = prefs.getString(kPreferenceKey);
        if (!stored.empty()) {
            select(stored);  // already stored: nothing to write
            return;
        }
        Log::warn(kChannel, "the stored language is empty or not a text; using the device's language");
    }
    setLanguage(systemLanguageName);
}

void Localization::setLanguage(std::string_view name) {
    select(name);
    // Stores the trimmed request and not the language shown: asking for a language without texts
    // shows English but is still remembered. Listeners have already run by now, so during their
    // call the preference still holds its former value.
    m_engine.service<Preferences>().setString(kPreferenceKey, m_requested);
}

void Localization::select(std::string_view name) {
    m_requested = trimmed(name);
    if (hasTexts(m_requested)) {
        m_language = m_requested;
    } else {
        if (m_requested != kFallbackLanguage)
            Log::info(kChannel,
                      "no texts for \"" + m_requested + "\"; showing " + std::string(kFallbackLanguage));
        m_language = std::string(kFallbackLanguage);
    }
    // Is -1 when even English has no column; text() checks for that before indexing.
    m_current = columnOf(m_language);
    notify();
}

// Compares exactly, including case, and takes the first match if two columns share a name.
int Localization::columnOf(std::string_view language) const {
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c] == language) return int(c);
    return -1;
}

// A column that is present but wholly empty counts as no language, so a translation that has only
// its header filled in does not switch the game to it.
bool Localization::hasTexts(std::string_view language) const {
    int column = columnOf(language);
    if (column < 0) return false;
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [column](const auto& row) { return !row.second[std::size_t(column)].empty(); });
}

std::string Localization::text(std::string_view key) const {
    auto row = m_rows.find(key);
    if (row != m_rows.end()) {
        if (m_current >= 0 && !row->second[std::size_t(m_current)].empty())
            return row->second[std::size_t(m_current)];
        if (m_fallback >= 0 && !row->second[std::size_t(m_fallback)].empty())
            return row->second[std::size_t(m_fallback)];
    }
    // insert() reports whether the key was new, which limits the warning to one per key until the
    // next load. Both overloads share the set, so a key reported by one stays quiet in the other.
    if (m_reportedMissing.insert(std::string(key)).second)
        Log::warn(kChannel, row == m_rows.end() ? "no text for key \"" + std::string(key) + "\""
                                                : "key \"" + std::string(key) + "\" has no " + m_language +
                                                      " or " + std::string(kFallbackLanguage) + " text");
    return std::string(key);
}

std::string Localization::text(std::string_view key, std::string_view language) const {
    auto row = m_rows.find(key);
    if (row != m_rows.end()) {
        // The column is looked up on each call and m_current is untouched, so reading another
        // language's text neither switches the game nor tells listeners.
        int column = columnOf(language);
        if (column >= 0 && !row->second[std::size_t(column)].empty()) return row->second[std::size_t(column)];
        if (m_fallback >= 0 && !row->second[std::size_t(m_fallback)].empty())
            return row->second[std::size_t(m_fallback)];
    }
    if (m_reportedMissing.insert(std::string(key)).second)
        Log::warn(kChannel, "no " + std::string(language) + " text for key \"" + std::string(key) + "\"");
    return std::string(key);
}

int Localization::addListener(std::function<void()> listener) {
    // Ids only count up, so one that was removed is not handed to a later listener; notify()
    // depends on this when it looks ids up again.
    int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Localization::removeListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

void Localization::notify() {
    // A listener may add or remove listeners (a label enabling another); call the ones
    // registered now that are still registered when their turn comes.
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (auto& l : m_listeners)
        ids.push_back(l.first);
    for (int id : ids) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [id](const auto& l) { return l.first == id; });
        if (it == m_listeners.end()) continue;
        auto call = it->second;  // the listener may remove itself while it runs
        call();
    }
}

std::string Localization::systemLanguage() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty is skipped like an unset one.
        if (value && *value) {
            // LANGUAGE may list several, "ru:en"; the first is preferred.
            std::string_view v(value);
            return languageFromLocale(v.substr(0, v.find(':')));
        }
    }
    return std::string(kFallbackLanguage);
}

// Splits the locale into a lower-case language and an upper-case region: "pt_BR.UTF-8" gives "pt"
// and "BR". The region matters only for Chinese.
std::string Localization::languageFromLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The cast is needed because tolower() is undefined for negative values, which a plain
        // char above 127 can have.
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string region;
    if (auto sep = locale.find_first_of("_-"); sep != std::string_view::npos) {
        for (char c : locale.substr(sep + 1)) {
            if (c == '.' || c == '@' || c == '_' || c == '-') break;
            region += char(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // "C.UTF-8" ends at the dot, leaves "c" and lands here.
    if (code.empty() || code == "c" || code == "posix") return std::string(kFallbackLanguage);
    if (code == "zh") {
        // Accepts a territory or a script, so "zh_TW" and "zh-Hant" both give traditional; "zh"
        // alone gives simplified.
        bool traditional = region == "TW" || region == "HK" || region == "MO" || region == "HANT";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"en", "English"},    {"ru", "Russian"},   {"de", "German"},     {"ko", "Korean"},
        {"fr", "French"},     {"pl", "Polish"},    {"es", "Spanish"},    {"pt", "Portuguese"},
        {"ja", "Japanese"},   {"it", "Italian"},   {"uk", "Ukrainian"},  {"be", "Belarusian"},
        {"tr", "Turkish"},    {"nl", "Dutch"},     {"sv", "Swedish"},    {"cs", "Czech"},
        {"ar", "Arabic"},     {"hi", "Hindi"},     {"vi", "Vietnamese"}, {"th", "Thai"},
        {"id", "Indonesian"}, {"fi", "Finnish"},   {"da", "Danish"},     {"no", "Norwegian"},
        {"nb", "Norwegian"},  {"hu", "Hungarian"}, {"el", "Greek"},      {"ro", "Romanian"},
        {"he", "Hebrew"},
    };
    for (auto [iso, name] : kNames)
        if (code == iso) return std::string(name);
    // An unlisted code such as "eo" is returned unchanged; unless a column bears that name,
    // select() then shows English.
    return code;
}

}  // namespace eng

/*
 * Records and traces requests to open an address, passes them to an installed handler, and escapes
 * text for use in a URL.
 */
#include "platform/services/url_opener.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/trace.hpp"

namespace eng {

bool UrlOpener::open(std::string_view url) {
    if (url.empty()) {
        Log::error("url", "no address to open");
        return false;
    }
    // Recorded before the handler runs, so a refused address is listed too.
    m_opened.emplace_back(url);
    m_engine.trace().event("url_opened", {{"url", std::string(url)}});
    if (!m_handler) return true;
    if (!m_handler(m_opened.back())) {
        Log::error("url", "the desktop could not open " + m_opened.back());
        return false;
    }
    return true;
}

std::string escapeUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first, then the low four: '&' is 0x26 and becomes "%26". UTF-8
            // characters are escaped byte by byte.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace eng

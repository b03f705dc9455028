#include "netgame/plain_text.hpp"

#include <cstdint>

#include "platform/ui/label.hpp"

namespace {

// The code point at `i` and its length in bytes; length 0 for a broken sequence.
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& length) {
    const auto b = [&](std::size_t k) { return std::uint8_t(s[k]); };
    const std::uint8_t c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    length = 0;
    if (n == 0 || i + n > s.size()) return 0;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    length = n;
    return cp;
}

bool invisibleControl(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||  // C0, DEL, C1
           (cp >= 0x200B && cp <= 0x200F) ||           // zero-width and direction marks
           (cp >= 0x202A && cp <= 0x202E) ||           // embeddings and overrides
           (cp >= 0x2066 && cp <= 0x2069) ||           // isolates
           cp == 0xFEFF;
}

}  // namespace

std::string plainText(std::string_view text, std::size_t maxCharacters) {
    // Broken UTF-8 and controls go first (a tab or newline becomes a space), then the markup.
    std::string clean;
    clean.reserve(std::min(text.size(), maxCharacters * 4 + 64));
    for (std::size_t i = 0; i < text.size() && clean.size() < maxCharacters * 16;) {
        std::size_t n = 0;
        const std::uint32_t cp = decode(text, i, n);
        if (n == 0) {
            ++i;
            continue;
        }
        if (cp == '\t' || cp == '\n' || cp == '\r')
            clean += ' ';
        else if (!invisibleControl(cp))
            clean.append(text.substr(i, n));
        i += n;
    }
    const std::string plain = eng::stripMarkup(clean);
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < plain.size() && count < maxCharacters; ++count) {
        std::size_t n = 0;
        decode(plain, i, n);
        if (n == 0) n = 1;  // cannot happen after the pass above; never loop forever
        out.append(plain.substr(i, n));
        i += n;
    }
    // Trimmed, so a line of spaces counts as empty.
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

/*
 * Shows plain or localized text and reads the colour markup that may be in it. stripMarkup and
 * parseMarkup share readTag, so both agree on what counts as a tag; one drops the tags, the other
 * turns colours into runs. A label with a key listens for language changes while it is enabled and
 * copies the translated string into text. draw uses that stored text and never looks up the key.
 */
#include "platform/ui/label.hpp"

#include <cctype>

#include "platform/scene/game_object.hpp"
#include "platform/services/localization.hpp"

namespace eng {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColour(std::string_view hex, Color& out) {
    // Only six or eight digits are taken, so the pairs below never read past the end. Without an
    // alpha pair the alpha stays 1; a pair such as 80 becomes 128 / 255, about 0.5.
    if (hex.size() != 6 && hex.size() != 8) return false;
    float channel[4] = {1.f, 1.f, 1.f, 1.f};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channel[i / 2] = float(hi * 16 + lo) / 255.f;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

enum class Tag { None, Colour, Pop, Style };

// Recognises a tag at the start of `s` (which begins with '['); sets its length.
Tag readTag(std::string_view s, std::size_t& length, Color& colour) {
    auto close = s.find(']');
    // An unclosed bracket is ordinary text. The length is written even when the result is None, so
    // callers use it only for a real tag.
    if (close == std::string_view::npos) return Tag::None;
    std::string_view inner = s.substr(1, close - 1);
    length = close + 1;
    if (inner == "-") return Tag::Pop;
    // Colours are tried before style names. The two cannot clash, because no style name has six or
    // eight characters.
    if (parseColour(inner, colour)) return Tag::Colour;
    std::string_view name = inner;
    // One leading slash is dropped so that opening and closing tags match the same list.
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    for (std::string_view style : {"b", "i", "u", "s", "sub", "sup", "c", "url"})
        if (name == style) return Tag::Style;
    if (inner.substr(0, 4) == "url=") return Tag::Style;
    return Tag::None;
}

}  // namespace

std::string stripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            std::size_t length = 0;
            Color c;
            if (readTag(text.substr(i), length, c) != Tag::None) {
                i += length;
                continue;
            }
        }
        // A bracket that starts no tag is copied alone and the scan goes on right after it. "[[b]"
        // therefore gives "[": the first bracket is kept and the tag behind it is still dropped.
        out += text[i++];
    }
    return out;
}

std::vector<MarkupRun> parseMarkup(std::string_view text, Color base) {
    std::vector<MarkupRun> runs;
    // The bottom entry is the base colour and is never popped, so back() is valid throughout.
    std::vector<Color> stack{base};
    std::string current;
    // Must run before the stack changes, because a run takes the colour on top at that moment.
    // "a[ff0000]b[-]c" gives a in base, b in red and c in base. Empty runs are skipped, so
    // adjacent tags add nothing.
    auto flush = [&] {
        if (!current.empty()) runs.push_back({std::move(current), stack.back()});
        current.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            std::size_t length = 0;
            Color c;
            Tag tag = readTag(text.substr(i), length, c);
            if (tag != Tag::None) {
                if (tag == Tag::Colour) {
                    flush();
                    // The tag sets the colour; the label's alpha still applies.
                    stack.push_back({c.r, c.g, c.b, c.a * base.a});
                } else if (tag == Tag::Pop) {
                    flush();
                    // A surplus [-] is swallowed without effect. Style tags reach neither branch,
                    // so "a[b]b" stays a single run "ab".
                    if (stack.size() > 1) stack.pop_back();
                }
                i += length;
                continue;
            }
        }
        current += text[i++];
    }
    flush();
    return runs;
}

void Label::fields(Fields& f) {
    Widget::fields(f);
    f("text", text);
    f("key", key);
    f("color", color);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("wrap", wrap);
    f("markup", markup);
}

void Label::methods(Methods& m) {
    m("SetText", &Label::SetText);
    m("SetKey", &Label::SetKey);
}

void Label::onEnable() {
    if (!key.empty()) {
        listen();
        // The language may have changed while the label was disabled and not listening, so the
        // text is looked up again.
        relocalize();
    }
}

void Label::onDisable() {
    unlisten();
}

void Label::listen() {
    // Zero means not registered. The check lets onEnable and setKey both call this without adding
    // a second listener.
    if (m_listener) return;
    // The callback holds a handle instead of this, so a notice that comes when the label no longer
    // exists finds no label and does nothing.
    Handle<Label> self(this);
    m_listener = engine().service<Localization>().addListener([self] {
        if (auto* label = self.get()) label->relocalize();
    });
}

void Label::unlisten() {
    if (!m_listener) return;
    // The service is only looked for, not required, since a label can be disabled when there is
    // none. The id is forgotten either way.
    if (auto* loc = engine().findService<Localization>()) loc->removeListener(m_listener);
    m_listener = 0;
}

void Label::relocalize() {
    if (key.empty()) return;
    text = engine().service<Localization>().text(key);
}

void Label::setText(std::string value) {
    text = std::move(value);
    if (!key.empty()) {
        key.clear();
        unlisten();
    }
}

void Label::setKey(std::string value) {
    key = std::move(value);
    if (key.empty()) {
        unlisten();
        return;
    }
    // A disabled label gets its text now but no listener; onEnable registers it later.
    if (isActiveAndEnabled()) listen();
    relocalize();
}

void Label::draw(Painter& painter) {
    if (text.empty()) return;
    TextStyle s;
    s.size = fontSize;
    s.color = color;
    s.anchor = textAnchorFromName(alignment);
    s.wrap = wrap;
    s.markup = markup;
    painter.text(rect(), text, s);
}

}  // namespace eng

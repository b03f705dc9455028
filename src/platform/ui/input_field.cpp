/*
 * Edits one line of UTF-8 text around a caret kept as a byte offset. Typed text and keys come in
 * through insertText and key, which change the text, move the caret and then raise onValueChanged.
 * Focus is asked for rather than taken: focus and unfocus go to the UI service, while m_focused
 * changes only in focusChanged, which also raises onEndEdit. Drawing reads the same text and caret
 * and stores nothing.
 */
#include "platform/ui/input_field.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/ui_service.hpp"

namespace eng {

namespace {

// UTF-8 marks every byte after a character's first with the top bits 10. In é (C3 A9) the second
// byte gives A9 & C0 = 80, so it is a continuation, while C3 starts the character.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back at least one byte, then over continuation bytes to the start of the character. At 0
// it stays put, so callers need no check of their own.
std::size_t previousBoundary(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && continuation(s[i]))
        --i;
    return i;
}

// The mirror of previousBoundary: from 1 in "aéb" it passes both bytes of é and returns 3. At or
// past the end it returns the size.
std::size_t nextBoundary(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation(s[i]))
        ++i;
    return i;
}

// Keeps whole characters only, drops control characters (a pasted line break).
std::string cleanInput(std::string_view in) {
    std::string out;
    for (char c : in)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

}  // namespace

std::size_t utf8Length(std::string_view s) {
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return !continuation(c); }));
}

void InputField::fields(Fields& f) {
    Selectable::fields(f);
    f("text", text);
    f("placeholder", placeholder);
    f("placeholderKey", placeholderKey);
    f("characterLimit", characterLimit);
    f("password", password);
    f("keepFocusOnSubmit", keepFocusOnSubmit);
    f("fontSize", fontSize);
    f("textColor", textColor);
    f("placeholderColor", placeholderColor);
    f("backgroundColor", backgroundColor);
    f("onValueChanged", onValueChanged);
    f("onSubmit", onSubmit);
    f("onEndEdit", onEndEdit);
}

void InputField::methods(Methods& m) {
    m("SetText", &InputField::SetText);
    m("Focus", &InputField::Focus);
    m("Unfocus", &InputField::Unfocus);
}

void InputField::onDisable() {
    Selectable::onDisable();
    unfocus();
}

void InputField::lateUpdate() {
    // A change of interactable calls nothing in this class, so it is polled here to end an edit
    // that was under way.
    if (m_focused && !interactable) unfocus();
}

void InputField::pointerDown(const PointerEvent& e) {
    Selectable::pointerDown(e);
    if (interactable) focus();
}

bool InputField::isFocused() const {
    return m_focused;
}

void InputField::focus() {
    if (!isActiveAndEnabled() || !interactable) return;
    engine().service<UIService>().setFocus(this);
}

void InputField::unfocus() {
    if (!m_focused) return;
    // Without a UI service nobody would report the loss of focus, so the field tells itself and
    // onEndEdit still fires.
    if (auto* ui = engine().findService<UIService>())
        ui->setFocus(nullptr);
    else
        focusChanged(false);
}

void InputField::focusChanged(bool focused) {
    // Repeated reports of the same state stop here, which gives one onEndEdit per edit. The flag
    // is set before the event, so a handler that calls unfocus returns at once.
    if (focused == m_focused) return;
    m_focused = focused;
    if (focused) {
        m_caret = text.size();
    } else {
        onEndEdit.invoke(text);
    }
}

void InputField::setTextWithoutNotify(std::string value) {
    text = std::move(value);
    // The limit counts characters but resize wants bytes, so the cut is found by stepping: limit 2
    // on "aéb" stops at byte 3 and drops the b. A limit of zero or less leaves the text whole.
    if (characterLimit > 0) {
        std::size_t i = 0, count = 0;
        while (i < text.size() && count < std::size_t(characterLimit)) {
            i = nextBoundary(text, i);
            ++count;
        }
        text.resize(i);
    }
    // The new text may be shorter, or have a multi-byte character where the caret stood. The caret
    // is pulled inside the text, then back to the start of that character, so that later inserts
    // and erases do not split it.
    m_caret = std::min(m_caret, text.size());
    while (m_caret > 0 && m_caret < text.size() && continuation(text[m_caret]))
        --m_caret;
}

void InputField::setText(std::string value) {
    // The comparison is made after the limit has been applied. With limit 3 and text "abc",
    // setting "abcd" is cut back to "abc" and raises no event.
    std::string before = text;
    setTextWithoutNotify(std::move(value));
    if (text != before) onValueChanged.invoke(text);
}

void InputField::insertText(std::string_view utf8) {
    // Switched off while focused (a password entry closed by the private switch).
    if (!interactable) return unfocus();
    std::string add = cleanInput(utf8);
    if (add.empty()) return;
    if (characterLimit > 0) {
        // Tested before subtracting because the sizes are unsigned: a text already over the limit
        // would otherwise wrap to a huge room. With limit 10 and 8 characters present, a paste of
        // 5 keeps its first 2.
        std::size_t room =
            std::size_t(characterLimit) > utf8Length(text) ? characterLimit - utf8Length(text) : 0;
        std::size_t i = 0, count = 0;
        while (i < add.size() && count < room) {
            i = nextBoundary(add, i);
            ++count;
        }
        add.resize(i);
        // Nothing fits, so the text stays as it is and no change is announced.
        if (add.empty()) return;
    }
    // Text and caret are both updated before the event, so a handler may call setText and have the
    // caret fitted to its own text.
    text.insert(m_caret, add);
    m_caret += add.size();
    onValueChanged.invoke(text);
}

void InputField::key(Key k) {
    if (!interactable) return unfocus();
    switch (k) {
        case Key::Return:
            submit();
            break;
        case Key::Escape:
            unfocus();
            break;
        case Key::Backspace:
            // At the start there is nothing to remove, and listeners hear nothing. Otherwise the
            // whole character goes: in "aé" with the caret at 3, from is 1 and two bytes are
            // erased.
            if (m_caret > 0) {
                std::size_t from = previousBoundary(text, m_caret);
                text.erase(from, m_caret - from);
                m_caret = from;
                onValueChanged.invoke(text);
            }
            break;
        case Key::Delete:
            if (m_caret < text.size()) {
                // The caret keeps its offset, since the following text slides up to it.
                text.erase(m_caret, nextBoundary(text, m_caret) - m_caret);
                onValueChanged.invoke(text);
            }
            break;
        case Key::Left:
            // Caret moves raise no event, and the boundary helpers stop at both ends of the text.
            m_caret = previousBoundary(text, m_caret);
            break;
        case Key::Right:
            m_caret = nextBoundary(text, m_caret);
            break;
        case Key::Home:
            m_caret = 0;
            break;
        case Key::End:
            m_caret = text.size();
            break;
        default:
            break;
    }
}

void InputField::submit() {
    // The handlers may clear the text or move the focus; they see the submitted text.
    std::string submitted = text;
    // Focus is given up before onSubmit is raised, so a handler that focuses another field, or
    // this one again, is not undone by a later unfocus.
    if (!keepFocusOnSubmit) unfocus();
    onSubmit.invoke(submitted);
}

std::string InputField::placeholderText() const {
    if (!placeholderKey.empty()) return engine().service<Localization>().text(placeholderKey);
    return placeholder;
}

void InputField::draw(Painter& p) {
    Rect r = rect();
    Color t = tint();
    float radius = std::min(style::kRounding, r.height() * 0.5f);
    p.rect(r, backgroundColor * t, radius);
    p.rectOutline(r, m_focused ? style::kAccent : style::kOutline, radius, 2.f);

    // Padding is 12 units, or a tenth of the width on narrow fields: a width of 80 gives 8.
    float pad = std::min(12.f, r.width() * 0.1f);
    Rect inner{{r.min.x + pad, r.min.y}, {r.max.x - pad, r.max.y}};
    TextStyle s;
    s.size = fontSize;
    s.anchor = TextAnchor::MiddleLeft;
    s.wrap = false;
    s.markup = false;

    std::string shown;
    std::size_t caretShown = 0;
    if (password) {
        for (std::size_t i = 0, n = utf8Length(text); i < n; ++i)
            shown += "\xE2\x80\xA2";  // a dot
        // Each dot takes three bytes in UTF-8, so the caret is converted from characters before it
        // to bytes of dots. In "aé" a caret at byte 3 has two characters before it and becomes 6.
        caretShown = utf8Length(std::string_view(text).substr(0, m_caret)) * 3;
    } else {
        shown = text;
        caretShown = m_caret;
    }

    // Text that is slid left or runs past the right edge would otherwise be painted outside the
    // box.
    p.pushClip(r);
    if (shown.empty() && !m_focused) {
        s.color = placeholderColor;
        p.text(inner, placeholderText(), s);
    } else {
        // Keep the caret in view: slide the text left once it is wider than the box.
        float caretX = p.measureText(std::string_view(shown).substr(0, caretShown), fontSize).x;
        // With an inner width of 200 and the caret at 230 the shift is 30, which puts the caret on
        // the right edge of the inner box. While the caret fits, the shift is 0.
        float shift = std::max(0.f, caretX - inner.width());
        Rect moved{{inner.min.x - shift, inner.min.y}, {inner.max.x + 10000.f, inner.max.y}};
        s.color = textColor;
        p.text(moved, shown, s);
        // The caret shows for the first 0.6 of every second, on unscaled time so that it does not
        // follow the game's time scale.
        bool blinkOn = std::fmod(engine().time().unscaledTime(), 1.0) < 0.6;
        if (m_focused && blinkOn) {
            float x = inner.min.x + caretX - shift;
            float half = fontSize * 0.55f;
            p.line({x + 1.f, r.center().y - half}, {x + 1.f, r.center().y + half}, textColor, 2.f);
        }
    }
    p.popClip();
}

}  // namespace eng

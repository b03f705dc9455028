/*
 * Keeps a bounded history of chat lines and turns the text submitted in an entry into such lines.
 * While enabled, a ChatInput listens to its entry's submit event and passes the text to submit(),
 * which may also be called directly. The cleaned line reaches the TextList before the component's
 * own event fires.
 */
#include "platform/ui/chat.hpp"

#include <algorithm>

#include "platform/ui/label.hpp"

namespace eng {

void TextList::fields(Fields& f) {
    Widget::fields(f);
    f("maxLines", maxLines);
    f("fontSize", fontSize);
    f("color", color);
    f("backgroundColor", backgroundColor);
}

void TextList::methods(Methods& m) {
    m("Add", &TextList::Add);
    m("Clear", &TextList::Clear);
}

// A maxLines of zero or less turns the trimming off; with 50, the 51st line drops the front one.
void TextList::add(std::string line) {
    m_lines.push_back(std::move(line));
    while (maxLines > 0 && int(m_lines.size()) > maxLines)
        m_lines.pop_front();
}

void TextList::draw(Painter& p) {
    Rect r = rect();
    if (backgroundColor.a > 0.f) p.rect(r, backgroundColor, 6.f);
    float pad = 6.f;
    float width = std::max(1.f, r.width() - 2.f * pad);
    TextStyle s;
    s.size = fontSize;
    s.color = color;
    s.anchor = TextAnchor::LowerLeft;
    p.pushClip(r);
    // Newest line at the bottom; older ones stack upward until the box is full.
    float bottom = r.min.y + pad;
    for (auto it = m_lines.rbegin(); it != m_lines.rend() && bottom < r.max.y; ++it) {
        // Measured without markup symbols and at the wrap width it is drawn with, so the next line
        // starts just above this one.
        float h = p.measureText(stripMarkup(*it), fontSize, width).y;
        p.text({{r.min.x + pad, bottom}, {r.min.x + pad + width, bottom + h}}, *it, s);
        bottom += h + 2.f;
    }
    p.popClip();
}

void ChatInput::fields(Fields& f) {
    f("input", input);
    f("textList", textList);
    f("onSubmit", onSubmit);
}

void ChatInput::onEnable() {
    if (auto* field = input.get()) {
        // The listener holds a Handle instead of `this`, so a call after the component is gone
        // does nothing.
        Handle<ChatInput> self(this);
        // Remembered apart from `input`, which may point to another entry by the time onDisable
        // removes the listener.
        m_listening = field;
        m_listener = field->onSubmit.addListener([self](const MethodArg& arg) {
            if (auto* chat = self.get()) chat->submit(Methods::asString(arg));
        });
    }
}

void ChatInput::onDisable() {
    if (auto* field = m_listening.get()) field->onSubmit.removeListener(m_listener);
    m_listening.reset();
    m_listener = 0;
}

void ChatInput::submit(const std::string& text) {
    std::string line = stripMarkup(text);
    auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!line.empty() && space(line.back()))
        line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && space(line[first]))
        ++first;
    line.erase(0, first);
    if (line.empty()) return;
    if (auto* list = textList.get()) list->add(line);
    if (auto* field = input.get()) {
        field->setText("");
        field->unfocus();
    }
    onSubmit.invoke(line);
}

}  // namespace eng

#pragma once

// A list of text lines (newest at the bottom) and the chat input that feeds it from an entry.

#include <deque>
#include <string>

#include "platform/scene/event.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class TextList : public Widget {
  public:
    TextList() { raycastTarget = false; }

    int maxLines = 50;  // the oldest lines go first
    float fontSize = 24.f;
    Color color = style::kText;
    Color backgroundColor{0.f, 0.f, 0.f, 0.f};

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void draw(Painter& painter) override;

    void add(std::string line);
    void clear() { m_lines.clear(); }
    const std::deque<std::string>& lines() const { return m_lines; }
    void Add(const std::string& line) { add(line); }
    void Clear() { clear(); }

  private:
    std::deque<std::string> m_lines;
};

// On the entry's submit: the text loses its markup symbols and outer spaces; an empty result is
// ignored; otherwise the line goes to the list, the entry is cleared and loses the focus, and
// onSubmit fires with the line (where the game sends it to the other players).
class ChatInput : public Component {
  public:
    Ref<InputField> input;
    Ref<TextList> textList;
    Event onSubmit;

    void fields(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // What a submit of `text` does (also callable from code).
    void submit(const std::string& text);

  private:
    Handle<InputField> m_listening;
    int m_listener = 0;
};

}  // namespace eng

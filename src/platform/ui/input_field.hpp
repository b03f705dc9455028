#pragma once

// A one-line text entry. A press focuses it (the keyboard then types into it); Return
// submits; Escape or a press elsewhere ends the edit, and so does switching it off
// (interactable false), after which it takes no typing. The placeholder shows while the text
// is empty.

#include <string>
#include <string_view>

#include "platform/input/keys.hpp"
#include "platform/scene/event.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class InputField : public Selectable {
  public:
    std::string text;
    std::string placeholder;
    std::string placeholderKey;  // localized placeholder, when set
    int characterLimit = 0;      // characters (not bytes); 0: no limit
    bool password = false;       // shows a dot per character
    bool keepFocusOnSubmit = false;
    float fontSize = 28.f;
    Color textColor = style::kText;
    Color placeholderColor = style::kTextDim;
    Color backgroundColor = style::kPanel;
    // With the text after every change, after a submit, and when an edit ends.
    Event onValueChanged;
    Event onSubmit;
    Event onEndEdit;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void onDisable() override;
    void lateUpdate() override;
    void pointerDown(const PointerEvent& e) override;
    void draw(Painter& painter) override;

    void setText(std::string value);
    void setTextWithoutNotify(std::string value);
    void setPlaceholder(std::string value) {
        placeholder = std::move(value);
        placeholderKey.clear();
    }
    // The placeholder as shown (localized when it has a key).
    std::string placeholderText() const;

    bool isFocused() const;
    void focus();
    void unfocus();

    // --- keyboard, from the UI service while focused ---
    void insertText(std::string_view utf8);
    void key(Key k);
    void submit();
    std::size_t caret() const { return m_caret; }

    void SetText(const std::string& value) { setText(value); }
    void Focus() { focus(); }
    void Unfocus() { unfocus(); }

  private:
    friend class UIService;
    void focusChanged(bool focused);
    std::size_t m_caret = 0;  // byte offset, on a character boundary
    bool m_focused = false;
};

// Characters (code points) in a UTF-8 text.
std::size_t utf8Length(std::string_view s);

}  // namespace eng

#pragma once

// Text on a canvas. With a key, the text comes from the localization table in the current
// language and follows every language change; without one it is whatever was set.
//
// Markup: [rrggbb] or [rrggbbaa] starts a colour, [-] returns to the previous one;
// [b] [i] [u] [s] [sub] [sup] [c] [url=...] and their closing tags are recognised and dropped.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widget.hpp"

namespace eng {

// The text without any markup tag (what a chat line keeps of what was typed).
std::string stripMarkup(std::string_view text);

struct MarkupRun {
    std::string text;
    Color color;
};
// The text cut into runs of one colour, starting from `base`.
std::vector<MarkupRun> parseMarkup(std::string_view text, Color base);

class Label : public Widget {
  public:
    Label() { raycastTarget = false; }

    std::string text;
    std::string key;  // localization key; empty: a plain label
    Color color{1.f, 1.f, 1.f, 1.f};
    float fontSize = 28.f;
    std::string alignment = "MiddleCenter";
    bool wrap = true;
    bool markup = true;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void onEnable() override;
    void onDisable() override;
    void draw(Painter& painter) override;

    // Plain text: drops the key, so a language change leaves it alone.
    void setText(std::string value);
    // Localized: shows the key's text now and after every language change.
    void setKey(std::string value);
    const std::string& getText() const { return text; }
    void setColor(Color c) { color = c; }
    // Shows the key's text in the current language again.
    void relocalize();

    void SetText(const std::string& value) { setText(value); }
    void SetKey(const std::string& value) { setKey(value); }

  private:
    void listen();
    void unlisten();
    int m_listener = 0;
};

}  // namespace eng

#pragma once

// Pick one of several texts from a list that opens over everything else: the drop-down
// (its value is the index) and the popup list (its value is the text). A press on the
// widget opens the list; a press on an item picks it and closes the list; a press anywhere
// else only closes it. The change event fires only when the pick differs.

#include <string>
#include <vector>

#include "platform/scene/event.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class ListChooser : public Selectable {
  public:
    std::vector<std::string> options;
    bool localizeOptions = false;  // options are localization keys
    float fontSize = 26.f;
    float itemHeight = 0.f;  // 0: the widget's own height
    Color backgroundColor = style::kPanel;
    Color listColor = style::kPanelLight;
    Color highlightColor = style::kAccent;
    Color textColor = style::kText;

    void fields(Fields& f) override;
    void onDisable() override;
    void pointerClick(const PointerEvent& e) override;
    void draw(Painter& painter) override;

    bool isOpen() const;
    void open();
    void close();
    int selectedIndex() const { return m_index; }
    // The option as shown (localized when the options are keys).
    std::string optionText(int index) const;

    // --- the open list, driven by the UI service ---
    Rect listRect() const;
    Rect itemRect(int index) const;
    int itemAt(Vec2 point) const;  // -1 outside every item
    void drawList(Painter& painter, Vec2 hoverPoint);
    void pick(int index);

  protected:
    virtual void changed() = 0;
    void setIndex(int index) { m_index = index; }
    int m_index = 0;
};

class Dropdown : public ListChooser {
  public:
    int value = 0;
    Event onValueChanged;  // with the new index

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;

    void setValue(int index);
    void setValueWithoutNotify(int index);
    void SetValue(int index) { setValue(index); }

  protected:
    void changed() override;
};

class PopupList : public ListChooser {
  public:
    std::string value;  // the chosen option's text (its key when localized)
    Event onChange;     // with the new value

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;

    void setValue(const std::string& option);
    void SetValue(const std::string& option) { setValue(option); }

  protected:
    void changed() override;
};

}  // namespace eng

/*
 * Lets the user pick one of a list of options, as an index in Dropdown or as the option string in
 * PopupList. A click opens the list through the UI service, which alone knows whose popup is open.
 * Drawing and hit testing share itemRect, so the row seen is the row picked. pick closes the list,
 * stores the index and calls changed, where each of the two classes updates its value and raises
 * its event.
 */
#include "platform/ui/list_chooser.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/ui_service.hpp"

namespace eng {

void ListChooser::fields(Fields& f) {
    Selectable::fields(f);
    f("options", options);
    f("localizeOptions", localizeOptions);
    f("fontSize", fontSize);
    f("itemHeight", itemHeight);
    f("backgroundColor", backgroundColor);
    f("listColor", listColor);
    f("highlightColor", highlightColor);
    f("textColor", textColor);
}

void ListChooser::onDisable() {
    Selectable::onDisable();
    close();
}

bool ListChooser::isOpen() const {
    // There is no flag here to fall out of step with the service. No service counts as closed,
    // which lets onDisable call close at such a time.
    auto* ui = engine().findService<UIService>();
    return ui && ui->openPopupOwner() == this;
}

void ListChooser::open() {
    // With no options there would be an empty list to show, so the click does nothing.
    if (!isActiveAndEnabled() || options.empty()) return;
    engine().service<UIService>().openPopup(*this);
}

void ListChooser::close() {
    // The check keeps this widget from closing a popup that belongs to another one.
    if (isOpen()) engine().service<UIService>().closePopup();
}

void ListChooser::pointerClick(const PointerEvent&) {
    if (!interactable) return;
    if (isOpen())
        close();
    else
        open();
}

std::string ListChooser::optionText(int index) const {
    // An index outside the options gives empty text, so a chooser without options draws a blank
    // box.
    if (index < 0 || index >= int(options.size())) return {};
    if (localizeOptions) return engine().service<Localization>().text(options[std::size_t(index)]);
    return options[std::size_t(index)];
}

Rect ListChooser::itemRect(int index) const {
    Rect r = rect();
    float h = itemHeight > 0.f ? itemHeight : r.height();
    Rect list = listRect();
    // Y grows upward, so rows are counted down from the top of the list. With the top at 200 and
    // rows of 40, row 2 spans 120 down to 80.
    float top = list.max.y - h * float(index);
    return {{r.min.x, top - h}, {r.max.x, top}};
}

Rect ListChooser::listRect() const {
    Rect r = rect();
    // An itemHeight of zero or less falls back to the widget's own height, here as in itemRect;
    // the two must agree or the rows would not fill the list.
    float h = (itemHeight > 0.f ? itemHeight : r.height()) * float(options.size());
    // Below the widget, or above it when the screen ends first.
    if (r.min.y - h >= 0.f) return {{r.min.x, r.min.y - h}, {r.max.x, r.min.y}};
    return {{r.min.x, r.max.y}, {r.max.x, r.max.y + h}};
}

int ListChooser::itemAt(Vec2 point) const {
    for (int i = 0; i < int(options.size()); ++i)
        if (itemRect(i).contains(point)) return i;
    // pick takes -1 as no choice, so the result can be passed on unchecked.
    return -1;
}

void ListChooser::pick(int index) {
    // Closing comes first and happens for every index, so a pick outside the rows or of the
    // current option just shuts the list. It also means that handlers run with this list already
    // closed and may open another popup.
    close();
    if (index < 0 || index >= int(options.size())) return;
    if (index == m_index) return;
    m_index = index;
    changed();
}

void ListChooser::draw(Painter& p) {
    Rect r = rect();
    Color t = tint();
    float radius = std::min(style::kRounding, r.height() * 0.5f);
    p.rect(r, backgroundColor * t, radius);
    p.rectOutline(r, style::kOutline, radius, 2.f);
    // The arrow is limited by both sides of the box: 40 high and 100 wide gives 20. Its box starts
    // 1.6 arrows from the right edge, leaving a gap of 0.6, here 12.
    float arrow = std::min(r.height() * 0.5f, r.width() * 0.2f);
    Rect arrowBox = Rect::fromSize({r.max.x - arrow * 1.6f, r.center().y - arrow * 0.5f}, Vec2(arrow));
    drawShape(p, isOpen() ? "arrowUp" : "arrowDown", arrowBox, textColor * t, 0.f);
    TextStyle s;
    s.size = fontSize;
    s.color = textColor * t;
    s.anchor = TextAnchor::MiddleLeft;
    s.wrap = false;
    p.text({{r.min.x + 12.f, r.min.y}, {arrowBox.min.x - 6.f, r.max.y}}, optionText(m_index), s);
}

void ListChooser::drawList(Painter& p, Vec2 hoverPoint) {
    Rect list = listRect();
    p.rect(list, listColor, 6.f);
    p.rectOutline(list, style::kOutline, 6.f, 2.f);
    TextStyle s;
    s.size = fontSize;
    s.color = textColor;
    s.anchor = TextAnchor::MiddleLeft;
    s.wrap = false;
    for (int i = 0; i < int(options.size()); ++i) {
        Rect item = itemRect(i);
        // The current option keeps its highlight even under the pointer. The highlight's own alpha
        // is replaced by 0.55.
        if (i == m_index)
            p.rect(item, {highlightColor.r, highlightColor.g, highlightColor.b, 0.55f}, 6.f);
        else if (item.contains(hoverPoint))
            p.rect(item, {1.f, 1.f, 1.f, 0.12f}, 6.f);
        p.text({{item.min.x + 12.f, item.min.y}, {item.max.x - 8.f, item.max.y}}, optionText(i), s);
    }
}

void Dropdown::fields(Fields& f) {
    ListChooser::fields(f);
    f("value", value);
    f("onValueChanged", onValueChanged);
}

void Dropdown::methods(Methods& m) {
    m("SetValue", &Dropdown::SetValue);
}

void Dropdown::awake() {
    // The empty case is split off because clamp needs its low bound not above its high one, and
    // the last index would be -1.
    value = options.empty() ? 0 : std::clamp(value, 0, int(options.size()) - 1);
    setIndex(value);
}

void Dropdown::setValueWithoutNotify(int index) {
    value = options.empty() ? 0 : std::clamp(index, 0, int(options.size()) - 1);
    setIndex(value);
}

void Dropdown::setValue(int index) {
    // Compared after clamping: with three options and value 2, setting 9 gives 2 again and raises
    // nothing.
    int before = value;
    setValueWithoutNotify(index);
    if (value != before) onValueChanged.invoke(value);
}

void Dropdown::changed() {
    // Reached from pick, which has already checked the range and that the index differs, so the
    // event is raised without another test.
    value = m_index;
    onValueChanged.invoke(value);
}

void PopupList::fields(Fields& f) {
    ListChooser::fields(f);
    f("value", value);
    f("onChange", onChange);
}

void PopupList::methods(Methods& m) {
    m("SetValue", &PopupList::SetValue);
}

void PopupList::awake() {
    // The saved string decides and the index follows from it. If an option occurs twice, the first
    // one is selected.
    auto it = std::find(options.begin(), options.end(), value);
    if (it != options.end()) {
        setIndex(int(it - options.begin()));
    } else {
        // An empty value just means nothing was chosen yet, so it takes the first option without a
        // warning. With no options the value ends up empty.
        if (!value.empty())
            Log::warn("ui",
                      gameObject().path() + ": popup value \"" + value + "\" is not one of its options");
        setIndex(0);
        value = options.empty() ? std::string() : options.front();
    }
}

void PopupList::setValue(const std::string& option) {
    auto it = std::find(options.begin(), options.end(), option);
    // An unknown option leaves value, index and listeners untouched.
    if (it == options.end()) {
        Log::warn("ui", gameObject().path() + ": \"" + option + "\" is not an option of this popup list");
        return;
    }
    if (option == value) return;
    // Index and value are both set before the event, so a handler sees them agree.
    setIndex(int(it - options.begin()));
    value = option;
    onChange.invoke(value);
}

void PopupList::changed() {
    // pick has checked the index against the options. The value is the raw option string, not its
    // translation, so it does not depend on the language.
    value = options[std::size_t(m_index)];
    onChange.invoke(value);
}

}  // namespace eng

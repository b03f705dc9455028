/*
 * Builds the achievements screen out of ordinary scene objects under one root that has its own
 * canvas. The helpers create a placed box and put a label on it; the main function uses them for a
 * dimmed backdrop, a titled panel, a list of rows and a close button. Both ways of closing destroy
 * the root.
 */
#include "platform/ui/achievements_panel.hpp"

#include <cmath>

#include "platform/core/format.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"

namespace eng {

namespace {

constexpr float kRowHeight = 56.f;
constexpr int kMaxRows = 8;

// Closes the panel on the back key as well as on its button.
class BackKeyCloser final : public Component {
  public:
    void update() override {
        // The component sits on the panel's root, so destroying its own object closes the whole
        // screen.
        if (engine().service<Input>().getButtonDown(Input::kBackButton)) scene().destroy(gameObject());
    }
};

GameObject& box(Scene& scene, Transform& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject& o = scene.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, size, position);
    return o;
}

Label& label(GameObject& o, std::string text, float size, std::string alignment = "MiddleLeft") {
    auto& l = o.addComponent<Label>();
    l.text = std::move(text);
    l.fontSize = size;
    l.alignment = std::move(alignment);
    return l;
}

void addRow(Scene& scene, Transform& list, const AchievementProgress& a, int row) {
    // The offset is a multiple of the row height plus half a row: row 0 sits at -28, row 1 at -84.
    // The box is 6 units lower than the 56-unit step, which leaves a gap between neighbours.
    GameObject& r = box(scene, list, "Row", {0.5f, 1.f}, {620.f, kRowHeight - 6.f},
                        {0.f, -kRowHeight * (float(row) + 0.5f)});
    auto& bg = r.addComponent<Sprite>();
    bg.sprite = "rounded";
    bg.color = style::kPanelLight;
    bg.rounding = 8.f;
    GameObject& mark = box(scene, r.transform(), "Mark", {0.f, 0.5f}, {36.f, 36.f}, {32.f, 0.f});
    auto& icon = mark.addComponent<Sprite>();
    icon.sprite = a.unlocked() ? "check" : "ring";
    icon.color = a.unlocked() ? style::kAccent : style::kTextDim;
    GameObject& name = box(scene, r.transform(), "Name", {0.f, 0.5f}, {400.f, 40.f}, {270.f, 0.f});
    label(name, a.id, 26.f);
    GameObject& pct = box(scene, r.transform(), "Progress", {1.f, 0.5f}, {120.f, 40.f}, {-76.f, 0.f});
    // Rounding down keeps 99.6 at "99 %", so "100 %" appears only once the progress really gets
    // there.
    label(pct, formatNumber(std::floor(a.percent), "0") + " %", 26.f, "MiddleRight");
}

}  // namespace

GameObject& showAchievementsPanel(Scene& scene, const std::vector<AchievementProgress>& achievements) {
    Scene::Batch batch(scene);
    GameObject& root = scene.createObject("AchievementsPanel");
    root.addComponent<RectTransform>();
    root.addComponent<Canvas>().sortingOrder = 100;
    root.addComponent<BackKeyCloser>();
    GameObject& dim = box(scene, root.transform(), "Dim", {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    // Replaces the zero-size placement made by box() with anchors at the parent's corners, so the
    // backdrop fills the root.
    dim.getComponent<RectTransform>()->stretchToParent();
    dim.addComponent<Sprite>().color = {0.f, 0.f, 0.f, 0.6f};

    GameObject& panel = box(scene, root.transform(), "Panel", {0.5f, 0.5f}, {680.f, 600.f}, {0.f, 0.f});
    auto& bg = panel.addComponent<Sprite>();
    bg.sprite = "panel";
    bg.color = style::kPanel;
    bg.rounding = style::kRounding;
    GameObject& title = box(scene, panel.transform(), "Title", {0.5f, 1.f}, {600.f, 64.f}, {0.f, -48.f});
    // The text starts empty because setKey() ties the label to a key of the localization table;
    // the same holds for the button's caption below.
    label(title, "", 40.f, "MiddleCenter").setKey("achievements");

    // The list is 8 * 56 = 448 high. Its offset is 90 plus half of that, -314, which leaves the
    // top 90 units for the title.
    GameObject& list = box(scene, panel.transform(), "List", {0.5f, 1.f}, {640.f, kRowHeight * kMaxRows},
                           {0.f, -90.f - kRowHeight * kMaxRows * 0.5f});
    // The list does not scroll, so entries after the first kMaxRows are left out, in the order the
    // caller gave.
    for (int i = 0; i < int(achievements.size()) && i < kMaxRows; ++i)
        addRow(scene, list.transform(), achievements[std::size_t(i)], i);
    if (achievements.empty()) {
        GameObject& none = box(scene, list.transform(), "None", {0.5f, 1.f}, {600.f, 60.f}, {0.f, -40.f});
        label(none, "-", 30.f, "MiddleCenter");
    }

    GameObject& close = box(scene, panel.transform(), "Close", {0.5f, 0.f}, {260.f, 84.f}, {0.f, 62.f});
    auto& cbg = close.addComponent<Sprite>();
    cbg.sprite = "rounded";
    cbg.color = style::kAccent;
    cbg.rounding = 14.f;
    auto& button = close.addComponent<Button>();
    // A handle is captured instead of a reference because the back key may have destroyed the root
    // already; get() is then null and the click does nothing.
    Handle<GameObject> target(&root);
    button.onClick.addListener([target, &scene](const MethodArg&) {
        if (GameObject* r = target.get()) scene.destroy(*r);
    });
    GameObject& caption = box(scene, close.transform(), "Caption", {0.5f, 0.5f}, {240.f, 70.f}, {0.f, 0.f});
    label(caption, "", 32.f, "MiddleCenter").setKey("back_btn");
    return root;
}

}  // namespace eng

// A menu written as scene data: a canvas, a button whose click runs an operation by name, a
// label with a localization key, a slider bound to a change handler.

#include "platform/scene/event.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/clip_animation.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/tween.hpp"
#include "ui_fixture.hpp"

namespace {

// Receives the calls that the scene texts below bind by name, and records them so the tests can
// tell how often and with what value they ran.
class MenuStub : public eng::Component {
  public:
    int loads = 0;
    // Stays at -1 until the slider's handler runs, a value the test cannot mistake for the
    // expected 0.75.
    float volume = -1.f;
    void methods(eng::Methods& m) override {
        m("LoadScene", &MenuStub::LoadScene);
        m("ChangeVolume", &MenuStub::ChangeVolume);
        // The names must match the "method" entries in the scene texts, with or without the
        // "MenuStub." prefix.
        m("ChangeBox", &MenuStub::ChangeBox);
    }
    void LoadScene() { ++loads; }
    void ChangeBox() { ++boxes; }
    int boxes = 0;
    void ChangeVolume(float v) { volume = v; }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kMenuStubRegistered =
    eng::ComponentRegistry::instance().add<MenuStub>("MenuStub");

// Play is anchored to the canvas centre and shifted down by 100, which puts it around (640, 260)
// on a 1280x720 canvas. Its caption stretches over the whole button. The slider is placed by its
// lower left corner and covers x 100 to 540 and y 100 to 140.
const char* kMenu = R"({ "objects": [
  { "name": "Logic", "components": [ { "type": "MenuStub" } ] },
  { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "sortingOrder": 1 } ],
    "children": [
      { "name": "Play", "components": [
          { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 90],
            "anchoredPosition": [0, -100] },
          { "type": "Image", "sprite": "rounded", "color": [1, 0.56, 0.12, 1] },
          { "type": "Button", "onClick": [ { "target": "/Logic", "method": "MenuStub.LoadScene" } ] } ],
        "children": [
          { "name": "Caption", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Label", "key": "play_btn", "fontSize": 40 } ] } ] },
      { "name": "Volume", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "sizeDelta": [440, 40], "anchoredPosition": [100, 100] },
          { "type": "Slider", "value": 0.5, "onValueChanged": [ { "target": "/Logic", "method": "ChangeVolume" } ] } ] }
    ] } ] })";

using SceneDataTest = uitest::UiTest;

TEST_F(SceneDataTest, AMenuFromSceneDataWorks) {
    // The table is installed before the scene is built, so the label's key "play_btn" has a
    // Russian text to resolve to.
    localization("Russian");
    canvasObject->setActive(false);  // the fixture's own canvas stays out of the way
    auto data = eng::parseSceneText(kMenu, "menu.json", &world.engine().scenes());
    ASSERT_TRUE(data);
    eng::buildScene(world.scene(), *data);
    world.frames(1);

    auto* caption = world.scene().find("/Canvas/Play/Caption")->getComponent<eng::Label>();
    EXPECT_EQ(caption->getText(), "Играть");
    auto* stub = world.scene().find("/Logic")->getComponent<MenuStub>();
    // The play button is 300x90 around (640, 260).
    ui.click({640, 260});
    // The button's top edge is at 260 + 45 = 305, so this click misses it and the count stays at
    // 1.
    ui.click({640, 400});
    EXPECT_EQ(stub->loads, 1);
    // The slider's track runs from x = 120 to 520.
    ui.click({420, 120});
    // (420 - 120) / (520 - 120) = 0.75, passed to the handler as the slider's new value.
    EXPECT_FLOAT_EQ(stub->volume, 0.75f);
    world.engine().service<eng::Localization>().setLanguage("English");
    // The label is not touched and no frame runs in between, so the text has to follow the
    // language at once.
    EXPECT_EQ(caption->getText(), "Play");
}

// The clip moves the box from x = 300 to 0 in half a second while shrinking it to half size, and
// fires its event halfway, at 0.25. The tween on the same box is separate and lasts 0.2 seconds.
const char* kBox = R"({ "objects": [
  { "name": "Logic", "components": [ { "type": "MenuStub" } ] },
  { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
    "children": [
      { "name": "Box", "components": [
          { "type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [300, 0] },
          { "type": "Tween", "duration": 0.2, "curve": "linear" },
          { "type": "ClipAnimation", "clips": [
              { "name": "backleft", "scale": true,
                "keys": [ { "time": 0, "position": [300, 0] },
                          { "time": 0.5, "position": [0, 0], "scale": [0.5, 0.5, 1] } ],
                "events": [ { "time": 0.25, "event": [ { "target": "/Logic", "method": "ChangeBox" } ] } ] } ] } ] }
    ] } ] })";

TEST_F(SceneDataTest, ClipsTweensAndTheirEventsComeFromSceneData) {
    canvasObject->setActive(false);
    auto data = eng::parseSceneText(kBox, "box.json", &world.engine().scenes());
    ASSERT_TRUE(data);
    eng::buildScene(world.scene(), *data);
    world.frames(1);
    auto* box = world.scene().find("/Canvas/Box");
    auto* anim = box->getComponent<eng::ClipAnimation>();
    // Asserts rather than expects, since the next line indexes the first clip.
    ASSERT_EQ(anim->clips.size(), 1u);
    ASSERT_EQ(anim->clips[0].keys.size(), 2u);
    EXPECT_TRUE(anim->play("backleft"));
    // One second outlasts the 0.5-second clip, so the box must rest on the last key, and the event
    // must have fired exactly once.
    world.seconds(1.0);
    EXPECT_EQ(box->getComponent<eng::RectTransform>()->anchoredPosition, eng::Vec2(0, 0));
    EXPECT_EQ(box->transform().localScale(), eng::Vec3(0.5f, 0.5f, 1.f));
    EXPECT_EQ(world.scene().find("/Logic")->getComponent<MenuStub>()->boxes, 1);

    auto* tween = box->getComponent<eng::Tween>();
    // Playing the clip leaves the tween closed, so the toggle below opens it.
    EXPECT_FALSE(tween->isOpen());
    // Runs the operation by its qualified name, the form that scene bindings also use.
    EXPECT_TRUE(eng::invokeMethod(*box, "Tween.Toggle", {}));
    world.seconds(0.5);
    // The 0.2-second tween is over by now and has brought the scale from the clip's 0.5 back to
    // full size.
    EXPECT_EQ(box->transform().localScale(), eng::Vec3(1.f));
}

}  // namespace

// A menu written as scene data: a canvas, a button whose click runs an operation by name, a
// label with a localization key, a slider bound to a change handler.

#include "platform/scene/registry.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "ui_fixture.hpp"

namespace {

class MenuStub : public eng::Component {
  public:
    int loads = 0;
    float volume = -1.f;
    void methods(eng::Methods& m) override {
        m("LoadScene", &MenuStub::LoadScene);
        m("ChangeVolume", &MenuStub::ChangeVolume);
    }
    void LoadScene() { ++loads; }
    void ChangeVolume(float v) { volume = v; }
};
ENG_COMPONENT(MenuStub);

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
    ui.click({640, 400});
    EXPECT_EQ(stub->loads, 1);
    // The slider's track runs from x = 120 to 520.
    ui.click({420, 120});
    EXPECT_FLOAT_EQ(stub->volume, 0.75f);
    world.engine().service<eng::Localization>().setLanguage("English");
    EXPECT_EQ(caption->getText(), "Play");
}

}  // namespace

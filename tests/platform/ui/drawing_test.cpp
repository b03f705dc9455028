/*
 * Checks what the UI module would draw by counting vertices and widgets in the draw data it builds
 * for a given screen size, not by comparing pixels. Widgets are placed through the fixture,
 * changed, and the data is built again, so that most checks compare two builds. Font coverage is
 * asked of the module directly.
 */
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

using DrawingTest = uitest::UiTest;

TEST_F(DrawingTest, TheFontsHaveGlyphsForEveryLanguageOfTheGame) {
    EXPECT_TRUE(ui.hasGlyphs("Play Jouer Spielen Graj Jogar Jugar"));
    EXPECT_TRUE(ui.hasGlyphs("Zażółć gęślą jaźń ção ñ ü é"));
    EXPECT_TRUE(ui.hasGlyphs("Играть Назад"));
    EXPECT_TRUE(ui.hasGlyphs("开始 继续 返回"));
    // Characters no text of the game uses come on demand.
    EXPECT_TRUE(ui.hasGlyphs("你好世界，跑酷"));
    EXPECT_TRUE(ui.hasGlyphs("플레이 뒤로"));
    // A private-use character is in no font.
    EXPECT_FALSE(ui.hasGlyphs("\xEE\x80\x80"));
}

TEST_F(DrawingTest, LabelsTurnIntoGlyphQuads) {
    auto& label = widget<eng::Label>("Text", 100, 100, 600, 60);
    label.setText("ab");
    // Serves as the baseline: taking differences leaves out whatever does not depend on the text.
    auto two = ui.buildDrawData({1280, 720});
    label.setText("abcdefgh");
    auto eight = ui.buildDrawData({1280, 720});
    // Four corners a glyph.
    EXPECT_EQ(eight.vertices - two.vertices, 6 * 4);
    label.setText("你好世界");
    ui.buildDrawData({1280, 720});  // the first frame asks for the glyphs
    auto chinese = ui.buildDrawData({1280, 720});
    // Four characters against two make two more quads, so 8 vertices, although the text is 12
    // bytes long in UTF-8.
    EXPECT_EQ(chinese.vertices - two.vertices, 2 * 4);
}

TEST_F(DrawingTest, HiddenAndTransparentWidgetsDrawNothing) {
    auto& sprite = widget<eng::Sprite>("Star", 100, 100, 64, 64);
    sprite.sprite = "star";
    auto shown = ui.buildDrawData({1280, 720});
    EXPECT_GT(shown.vertices, 0);
    sprite.gameObject().setActive(false);
    // The sprite is the only widget here, so the count for the whole canvas must fall to zero.
    EXPECT_EQ(ui.buildDrawData({1280, 720}).vertices, 0);
    sprite.gameObject().setActive(true);
    // The object is active again, so only the group's zero alpha can keep it from being drawn.
    sprite.gameObject().addComponent<eng::CanvasGroup>().alpha = 0.f;
    EXPECT_EQ(ui.buildDrawData({1280, 720}).vertices, 0);
}

TEST_F(DrawingTest, EveryWidgetDrawsAtAnyScreenSize) {
    widget<eng::Sprite>("Panel", 0, 0, 1280, 720).sprite = "panel";
    widget<eng::Slider>("Slider", 100, 100, 300, 40).setValue(0.3f);
    widget<eng::Toggle>("Toggle", 100, 200, 40, 40).setIsOn(true);
    widget<eng::ProgressBar>("Bar", 100, 300, 300, 20).setValue(0.5f);
    for (const char* shape :
         {"rounded", "circle", "ring", "check", "cross", "arrowLeft", "brick", "no-such-picture"})
        widget<eng::Sprite>(shape, 500, 100, 50, 50).sprite = shape;
    auto& l = widget<eng::Label>("Wrapped", 600, 400, 120, 200);
    l.setText("A long [ff0000]line[-] that has to wrap\nand a second paragraph");
    l.alignment = "UpperRight";
    for (eng::Vec2 screen : {eng::Vec2(1280, 720), eng::Vec2(1920, 1080), eng::Vec2(800, 1280)}) {
        auto stats = ui.buildDrawData(screen);
        EXPECT_GT(stats.vertices, 100) << screen.x;
        // Panel, slider, toggle, bar and label make 5 and the shapes 8, so the unknown picture
        // name is counted as well.
        EXPECT_EQ(stats.widgets, 13);
    }
}

}  // namespace

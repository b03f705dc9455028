// The interface drawn for real: a window (offscreen when there is no display), the renderer,
// and the UI in its overlay. Skips itself when no GL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/list_chooser.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/window/window.hpp"
#include "ui_fixture.hpp"

namespace {

using eng::Color;

float brightness(Color c) {
    return (c.r + c.g + c.b) / 3.f;
}

class UiPicture : public uitest::UiTest {
  protected:
    void SetUp() override {
        if (!eng::Window::displayAvailable()) eng::Window::useOffscreenWithoutDisplay();
        eng::WindowOptions wo;
        wo.width = 640;
        wo.height = 360;
        wo.resizable = false;
        wo.vsync = false;
        wo.hidden = true;
        m_window = eng::Window::open(wo);
        if (!m_window) GTEST_SKIP() << "no GL context here (no display and no offscreen driver)";
        m_renderer = &world.engine().setService(std::make_unique<eng::Renderer>(world.engine(), *m_window));
        if (!m_renderer->active()) GTEST_SKIP() << "the renderer could not start";
    }
    void TearDown() override {
        if (m_window) world.engine().setService(std::make_unique<eng::Renderer>(world.engine()));
        m_window.reset();
    }
    const eng::Image& render() {
        world.frames(1);  // the interface joins the renderer's overlays in its first frame
        m_renderer->captureNextFrame();
        world.frames(1);
        return m_renderer->capture();
    }
    std::unique_ptr<eng::Window> m_window;
    eng::Renderer* m_renderer = nullptr;
};

TEST_F(UiPicture, SpritesAndTextShowWhereTheLayoutPutsThem) {
    // Reference units at a 640x360 window: half size, so the lower-left quarter of the
    // canvas is the lower-left quarter of the picture.
    auto& red = widget<eng::Sprite>("Red", 0, 0, 640, 360);
    red.color = {1.f, 0.f, 0.f, 1.f};
    auto& panel = widget<eng::Sprite>("Panel", 640, 360, 640, 360);
    panel.color = {0.f, 0.f, 0.f, 1.f};
    auto& text = widget<eng::Label>("Text", 640, 360, 640, 360);
    text.setText("Играть 开始 Play");
    text.fontSize = 90.f;
    const eng::Image& img = render();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
    if (const char* keep = std::getenv("PARKOUR_KEEP_PICTURES"))
        eng::savePng(img, std::string(keep) + "/ui.png");

    Color lowerLeft = img.average(20, 200, 300, 340);  // rows count from the top
    EXPECT_GT(lowerLeft.r, 0.95f);
    EXPECT_LT(lowerLeft.g, 0.05f);
    // The text sits in the middle of the black upper-right panel: bright strokes on black.
    Color panelEdge = img.average(330, 5, 630, 20);
    EXPECT_LT(brightness(panelEdge), 0.05f);
    float brightest = 0.f, covered = 0.f;
    for (int y = 45; y < 135; ++y)
        for (int x = 330; x < 630; ++x) {
            float b = brightness(img.at(x, y));
            brightest = std::max(brightest, b);
            covered += b > 0.5f;
        }
    EXPECT_GT(brightest, 0.9f);
    EXPECT_GT(covered, 500.f);  // glyphs, not a stray pixel
}

TEST_F(UiPicture, PicturesByNameShowTheirTexture) {
    auto& plain = widget<eng::Sprite>("Plain", 0, 0, 640, 720);
    plain.color = {0.5f, 0.5f, 0.5f, 1.f};
    auto& checker = widget<eng::Sprite>("Checker", 640, 0, 640, 720);
    checker.sprite = "checker";
    const eng::Image& img = render();
    // A picture varies from pixel to pixel; a plain colour does not.
    auto spread = [&](int x0, int x1) {
        float lo = 1.f, hi = 0.f;
        for (int y = 20; y < 340; y += 3)
            for (int x = x0; x < x1; x += 3) {
                float b = brightness(img.at(x, y));
                lo = std::min(lo, b);
                hi = std::max(hi, b);
            }
        return hi - lo;
    };
    EXPECT_LT(spread(20, 300), 0.02f);
    EXPECT_GT(spread(340, 620), 0.2f);
}

TEST_F(UiPicture, AStyledMenuDrawsEveryWidget) {
    auto& back = widget<eng::Sprite>("Back", 0, 0, 1280, 720);
    back.color = {0.25f, 0.35f, 0.5f, 1.f};
    auto& panel = widget<eng::Sprite>("Panel", 240, 60, 800, 600);
    panel.sprite = "panel";
    panel.color = eng::style::kPanel;
    auto& title = widget<eng::Label>("Title", 240, 560, 800, 90);
    title.setText("Options [ff8f1f]/[-] Настройки");
    title.fontSize = 56.f;
    auto& play = widget<eng::Sprite>("Play", 340, 420, 600, 100);
    play.sprite = "rounded";
    play.color = eng::style::kAccent;
    play.gameObject().addComponent<eng::Button>();
    widget<eng::Label>("Caption", 340, 420, 600, 100, &play.gameObject()).setText("Play");
    widget<eng::Slider>("Volume", 340, 340, 600, 50).setValue(0.7f);
    widget<eng::Toggle>("Lock", 340, 260, 60, 60).setIsOn(true);
    auto& field = widget<eng::InputField>("Name", 440, 260, 500, 60);
    field.placeholder = "Nickname";
    auto& list = widget<eng::Dropdown>("Players", 340, 180, 300, 60);
    list.options = {"5 players", "4 players"};
    widget<eng::ProgressBar>("Loading", 340, 110, 600, 30).setValue(0.4f);
    for (int i = 0; i < 3; ++i) {
        auto& star = widget<eng::Sprite>("Star", 700.f + 80.f * float(i), 170.f, 70.f, 70.f);
        star.sprite = "star";
        star.color = i < 2 ? eng::Color(1.f, 0.f, 0.f, 1.f) : eng::Color(1.f, 1.f, 1.f, 0.3f);
    }
    const eng::Image& img = render();
    if (const char* keep = std::getenv("PARKOUR_KEEP_PICTURES"))
        eng::savePng(img, std::string(keep) + "/menu.png");
    // Window pixels are half the reference units; rows count from the top.
    auto at = [&](float x, float y) { return img.at(int(x * 0.5f), int((720.f - y) * 0.5f)); };
    Color button = at(360, 500);  // the play button's left part, clear of its caption
    EXPECT_GT(button.r, 0.9f);
    EXPECT_NEAR(button.g, 0.56f, 0.08f);
    Color star = at(735, 205);  // the first star's centre
    EXPECT_GT(star.r, 0.9f);
    EXPECT_LT(star.g, 0.1f);
    Color slider = at(340 + 25 + 0.35f * 550, 365);  // the filled half of the track
    EXPECT_GT(slider.r, 0.8f);
    Color outside = at(100, 100);
    EXPECT_NEAR(outside.b, 0.5f, 0.05f);
}

}  // namespace

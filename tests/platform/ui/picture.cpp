// The interface drawn for real: a window (offscreen when there is no display), the renderer,
// and the UI in its overlay. Skips itself when no GL context can be had.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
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

}  // namespace

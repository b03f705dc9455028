// Renders real frames in a window (under our own Xvfb when there is no display) and checks
// what a player would see.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "display_fixture.hpp"
#include "platform/framework/camera.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/components.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/window/window.hpp"
#include "support/block_level.hpp"
#include "support/world.hpp"

namespace {

using namespace eng;

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_display = std::make_unique<rendertest::DisplayServer>();
        if (!m_display->available()) GTEST_SKIP() << "no display server: " << m_display->reason();
        m_world = std::make_unique<test::World>();
        WindowOptions wo;
        wo.width = 480;
        wo.height = 270;
        wo.resizable = false;
        wo.vsync = false;
        m_window = Window::open(wo);
        if (!m_window) GTEST_SKIP() << "a display server is running but gives no GL 3.3 context";
        m_renderer = &engine().setService(std::make_unique<Renderer>(engine(), *m_window));
        ASSERT_TRUE(m_renderer->active()) << "the shaders must compile and link";
    }
    void TearDown() override {
        // GL objects go before the context.
        if (m_world && m_window) engine().setService(std::make_unique<Renderer>(engine()));
        m_window.reset();
        m_world.reset();
        m_display.reset();
    }
    Engine& engine() { return m_world->engine(); }
    // A wide grey floor lit by a sun straight overhead (a shadow falls right under what casts
    // it), seen 45 degrees down from `eye` without fog; the camera, to find points on screen.
    const Camera& sunlitFloorSeenFrom(Vec3 eye) {
        Scene& s = m_world->scene();
        GameObject& cam = s.createObject("Camera");
        cam.tag = "MainCamera";
        cam.transform().setPosition(eye);
        cam.transform().setEulerAngles({45, 0, 0});
        Camera& view = cam.addComponent<Camera>();
        view.fogDensity = 0;
        GameObject& floor = s.createObject("Floor");
        floor.transform().setLocalScale({40, 1, 40});
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<MeshRenderer>().color = Color(0.5f, 0.5f, 0.5f, 1);
        GameObject& sun = s.createObject("Sun");
        sun.transform().setEulerAngles({90, 0, 0});
        sun.addComponent<Light>();
        return view;
    }
    const Image& renderFrame() {
        m_renderer->captureNextFrame();
        engine().frame(1.0 / 60.0);
        return m_renderer->capture();
    }

    std::unique_ptr<rendertest::DisplayServer> m_display;
    std::unique_ptr<test::World> m_world;
    std::unique_ptr<Window> m_window;
    Renderer* m_renderer = nullptr;
};

float brightness(Color c) {
    return (c.r + c.g + c.b) / 3.f;
}

TEST_F(PictureTest, StreetShowsSkyAboveFloorBelowAndTheCrosshairInTheMiddle) {
    test::buildBlockLevel(m_world->scene(), {.boxes = 400});
    engine().frame(1.0 / 60.0);
    const Image& img = renderFrame();
    ASSERT_EQ(img.width, 480);
    ASSERT_EQ(img.height, 270);
    if (const char* keep = std::getenv("PARKOUR_KEEP_PICTURES"))
        savePng(img, std::string(keep) + "/street.png");

    // The top middle is open sky: blue over red, and bright.
    Color sky = img.average(200, 0, 280, 12);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "top of the picture should be sky blue";
    EXPECT_GT(sky.b, 0.5f);
    // The bottom is the street: grey, no blue cast, darker than the sky.
    Color floor = img.average(180, 250, 300, 270);
    EXPECT_LT(std::abs(floor.b - floor.r), 0.12f) << "bottom of the picture should be the grey street";
    EXPECT_LT(brightness(floor), brightness(sky) - 0.1f);

    // The crosshair: white arms around the centre on a dark outline.
    const int cx = 240, cy = 135;
    Color arm = img.at(cx, cy - 4 - 3);
    Color dot = img.at(cx, cy);
    EXPECT_GT(std::min({arm.r, arm.g, arm.b}), 0.85f);
    EXPECT_GT(std::min({dot.r, dot.g, dot.b}), 0.85f);
    Color gap = img.at(cx, cy - 3);
    EXPECT_LT(brightness(gap), brightness(arm) - 0.1f) << "the arms leave a gap around the dot";

    // With the crosshair off, the middle is the world again.
    m_renderer->settings().crosshair = false;
    const Image& plain = renderFrame();
    Color plainArm = plain.at(cx, cy - 4 - 3);
    EXPECT_GT(std::abs(brightness(plainArm) - brightness(arm)), 0.05f);

    const RenderStats& st = m_renderer->stats();
    EXPECT_EQ(st.meshes, 403);  // the level's boxes and its three round shapes
    EXPECT_LE(st.drawCalls, 40) << "boxes are drawn instanced";
    EXPECT_GT(st.triangles, 400 * 12);
}

TEST_F(PictureTest, SunCastsAShadowOnTheFloor) {
    Scene& s = m_world->scene();
    const Camera& view = sunlitFloorSeenFrom({0, 6, -6});
    GameObject& block = s.createObject("Block");
    block.transform().setPosition({0, 2, 0});
    block.addComponent<MeshRenderer>();
    engine().frame(1.0 / 60.0);
    m_renderer->settings().crosshair = false;

    // Under the floating block (seen past it, lower in the picture) vs open floor beside it.
    Vec3 below = view.worldToScreenPoint({0, 0, 0.2f});
    Vec3 beside = view.worldToScreenPoint({3, 0, 0.2f});
    const Image& lit = renderFrame();
    if (const char* keep = std::getenv("PARKOUR_KEEP_PICTURES"))
        savePng(lit, std::string(keep) + "/shadow.png");
    auto px = [&](const Image& img, Vec3 p) {
        int x = int(p.x / 1280.f * float(img.width)), y = int(p.y / 720.f * float(img.height));
        return brightness(img.average(x - 2, y - 2, x + 3, y + 3));
    };
    float shadowed = px(lit, below), open = px(lit, beside);
    EXPECT_LT(shadowed, open - 0.15f) << "the floor under the block is in its shadow";

    block.getComponent<MeshRenderer>()->castShadows = false;
    const Image& noCaster = renderFrame();
    EXPECT_NEAR(px(noCaster, below), px(noCaster, beside), 0.05f);
}

// Bodies move every frame: their shadows are drawn over a kept copy of the still world's, which
// must neither be drawn again nor lose what it shows.
TEST_F(PictureTest, AMovingBodysShadowIsDrawnOverTheKeptShadowsOfTheStillWorld) {
    Scene& s = m_world->scene();
    const Camera& view = sunlitFloorSeenFrom({0, 6, -6});
    s.createObject("Block").transform().setPosition({-2, 2, 0});
    s.find("Block")->addComponent<MeshRenderer>();
    GameObject& body = s.createObject("Body");
    body.transform().setPosition({1.5f, 2, 0});
    auto& parts = body.addComponent<SkinnedMeshRenderer>();
    parts.setMaterials({{.name = "coat"}});
    parts.parts.push_back({.mesh = "box"});
    m_renderer->settings().crosshair = false;
    auto px = [&](const Image& img, Vec3 world) {
        Vec3 p = view.worldToScreenPoint(world);
        int x = int(p.x / 1280.f * float(img.width)), y = int(p.y / 720.f * float(img.height));
        return brightness(img.average(x - 2, y - 2, x + 3, y + 3));
    };
    const Vec3 underBlock(-2, 0, 0.2f), first(1.5f, 0, 0.2f), second(3.5f, 0, 0.2f), open(0, 0, -2);

    const Image& before = renderFrame();
    EXPECT_EQ(m_renderer->stats().shadowRenders, 1);
    EXPECT_LT(px(before, underBlock), px(before, open) - 0.15f);
    EXPECT_LT(px(before, first), px(before, open) - 0.15f);
    EXPECT_NEAR(px(before, second), px(before, open), 0.05f);

    body.transform().setPosition({3.5f, 2, 0});
    const Image& after = renderFrame();
    EXPECT_EQ(m_renderer->stats().shadowRenders, 0) << "the still world's shadows are kept";
    EXPECT_EQ(m_renderer->stats().movingShadowRenders, 1);
    EXPECT_LT(px(after, underBlock), px(after, open) - 0.15f) << "the kept shadows are still there";
    EXPECT_LT(px(after, second), px(after, open) - 0.15f) << "the body's shadow went with it";
    EXPECT_NEAR(px(after, first), px(after, open), 0.05f) << "and left nothing behind";

    // The world changes while no body is about; when one comes back, it is drawn over the
    // world as it is now, not as it was.
    body.setActive(false);
    s.find("Block")->transform().setPosition({-2, 2, -3});
    renderFrame();
    EXPECT_EQ(m_renderer->stats().shadowRenders, 1);
    body.setActive(true);
    const Image& back = renderFrame();
    EXPECT_EQ(m_renderer->stats().movingShadowRenders, 1);
    EXPECT_NEAR(px(back, underBlock), px(back, open), 0.05f) << "the block's old shadow is gone";
    EXPECT_LT(px(back, Vec3(-2, 0, -2.8f)), px(back, open) - 0.15f) << "its new one is there";
    EXPECT_LT(px(back, second), px(back, open) - 0.15f);
}

// A far body draws its round parts with one shape and casts their shadows with a cheaper one,
// kept apart from the drawn ones: the shadow must still fall.
TEST_F(PictureTest, AFarBodysRoundPartsStillCastTheirShadows) {
    Scene& s = m_world->scene();
    // About 3.4 m from the body: past the far distance at this picture's 270 rows (2.8 m), not
    // twice it.
    const Camera& view = sunlitFloorSeenFrom({0, 3, -3});
    GameObject& body = s.createObject("Body");
    body.transform().setPosition({0, 1.5f, 0});
    auto& parts = body.addComponent<SkinnedMeshRenderer>();
    parts.setMaterials({{.name = "coat"}});
    parts.parts.push_back({.mesh = "low_capsule", .size = Vec3(0.5f)});
    m_renderer->settings().crosshair = false;
    auto px = [&](const Image& img, Vec3 world) {
        Vec3 p = view.worldToScreenPoint(world);
        int x = int(p.x / 1280.f * float(img.width)), y = int(p.y / 720.f * float(img.height));
        return brightness(img.average(x - 2, y - 2, x + 3, y + 3));
    };
    const Vec3 under(0, 0, 0.1f), open(1.5f, 0, 0.1f);
    const Image& cast = renderFrame();
    EXPECT_LT(px(cast, under), px(cast, open) - 0.15f) << "the floor under the far body is in its shadow";
    parts.castShadows = false;
    const Image& none = renderFrame();
    EXPECT_NEAR(px(none, under), px(none, open), 0.05f) << "and that shadow was the body's";
}

TEST_F(PictureTest, AntiAliasingAndTrianglesRenderWithoutErrors) {
    // Small triangles only: the software rasteriser multisamples huge ones very slowly.
    setenv("PARKOUR_SOFTWARE_MSAA", "1", 1);
    engine().service<QualitySettings>().antiAliasing = 4;
    Scene& s = m_world->scene();
    GameObject& cam = s.createObject("Camera");
    cam.transform().setPosition({1, 0.5f, -4});
    cam.addComponent<Camera>();
    s.createObject("Sun").addComponent<Light>().shadows = false;
    GameObject& tri = m_world->scene().createObject("Ramp");
    auto& r = tri.addComponent<MeshRenderer>();
    r.setTriangles({{0, 0, 0}, {0, 1, 2}, {2, 0, 0}, {2, 1, 2}}, {0, 1, 2, 2, 1, 3, 0, 9, 1});
    engine().frame(1.0 / 60.0);
    const Image& img = renderFrame();
    EXPECT_FALSE(img.empty());
    Color sky = img.average(200, 0, 280, 12);
    EXPECT_GT(sky.b, sky.r) << "the multisampled picture reaches the window";
    Color ramp = img.average(230, 150, 250, 170);
    EXPECT_LT(std::abs(ramp.r - ramp.b), 0.1f) << "the white ramp is in the middle, not sky";
    unsetenv("PARKOUR_SOFTWARE_MSAA");
}

// The phone's API: every shader also builds as GLSL ES 3.00.
TEST(PictureGles, ShadersBuildInAGles3Context) {
    rendertest::DisplayServer display;
    if (!display.available()) GTEST_SKIP() << "no display server: " << display.reason();
    test::World world;
    WindowOptions wo;
    wo.width = 64;
    wo.height = 64;
    wo.gles = true;
    auto window = Window::open(wo);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context on this display";
    {
        auto renderer = std::make_unique<Renderer>(world.engine(), *window);
        EXPECT_TRUE(renderer->active());
        EXPECT_EQ(renderer->glslVersion(), "#version 300 es");
    }
}

}  // namespace

namespace {

// The game's sandbox as the desktop game shows it: through the player's own camera.
TEST_F(PictureTest, SandboxShowsSkyFloorAndCrosshair) {
    engine().service<PhysicsWorld>();
    if (!engine().scenes().loadNow("Sandbox")) GTEST_SKIP() << "the Sandbox scene does not load here";
    ASSERT_NE(m_world->scene().findComponent<FPCamera>(), nullptr) << "the sandbox has a first-person player";
    ASSERT_NE(Camera::main(m_world->scene()), nullptr);
    m_world->frames(30);
    const Image& img = renderFrame();
    if (const char* keep = std::getenv("PARKOUR_KEEP_PICTURES"))
        savePng(img, std::string(keep) + "/sandbox.png");
    Color sky = img.average(0, 0, img.width, 20);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "sky across the top";
    Color floor = img.average(0, img.height - 20, img.width, img.height);
    EXPECT_LT(std::abs(floor.b - floor.r), 0.15f) << "floor across the bottom";
    EXPECT_GT(std::abs(brightness(floor) - brightness(sky)) + std::abs(floor.b - sky.b), 0.1f);
    Color dot = img.at(img.width / 2, img.height / 2);
    EXPECT_GT(std::min({dot.r, dot.g, dot.b}), 0.85f) << "crosshair in the centre";
    Color arm = img.at(img.width / 2 + 4 + 3, img.height / 2);
    EXPECT_GT(std::min({arm.r, arm.g, arm.b}), 0.85f);
}

}  // namespace

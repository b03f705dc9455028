// The replay viewer's free camera: switched on by its key it becomes the camera the world is
// drawn with, starting at the run's camera, turns with the mouse and flies with W/A/S/D, and
// the replay under it still finishes in its recorded frame; switched off, the run's camera is
// back.

#include <gtest/gtest.h>

#include "app/replay_free_camera.hpp"
#include "app/replay_run.hpp"
#include "platform/render/components.hpp"
#include "platform/window/device_events.hpp"
#include "race_fixture.hpp"

using namespace eng;
using namespace racetest;

namespace {

DeviceEvent key(DeviceEventType type, Key k) {
    DeviceEvent e;
    e.type = type;
    e.key = k;
    return e;
}

}  // namespace

TEST(ReplayFreeCamera, FliesWhileTheReplayPlaysOnToItsRecordedFinish) {
    Course course(false);
    test::TempDir data;
    race::Replay recorded;
    {
        RecordedRun run(course.assets.path(), data.path(), "level1_timed.json");
        ASSERT_TRUE(run.race.finished());
        recorded = *run.race.finished();
    }
    Engine engine(EngineOptions{.assetsDir = course.assets.path(), .memoryPrefs = true});
    app::installServices(engine, /*headless=*/true);
    auto& race = engine.service<race::RaceService>();
    ASSERT_EQ(app::startReplay(engine, recorded, "run"), "");
    const auto& frames = recorded.input.frames;
    std::size_t frame = 0;
    auto play = [&](int count) {
        for (int i = 0; i < count && frame < frames.size() && !race.finished(); ++i)
            engine.frame(frames[frame++].delta);
    };
    play(8 * 60);
    Camera* runCamera = Camera::main(engine.scene());
    ASSERT_NE(runCamera, nullptr);

    app::ReplayFreeCamera fly;
    fly.deviceEvent(engine, key(DeviceEventType::KeyDown, app::ReplayFreeCamera::kToggleKey));
    ASSERT_TRUE(fly.active());
    Camera* flying = Camera::main(engine.scene());
    ASSERT_NE(flying, runCamera);
    EXPECT_EQ(&flying->gameObject(), fly.camera());
    EXPECT_NEAR(distance(flying->transform().position(), runCamera->transform().position()), 0.f, 1e-4f);
    EXPECT_NEAR(angle(flying->transform().forward(), runCamera->transform().forward()), 0.f, 0.5f);

    // Turned 90 degrees right by the mouse, then a second of W: 8 m along the new view.
    DeviceEvent look;
    look.type = DeviceEventType::MouseMove;
    look.delta = {90.f / fly.DegreesPerPixel, 0.f};
    fly.deviceEvent(engine, look);
    fly.update(0.0);
    const Vec3 facing = flying->transform().forward();
    const Vec3 from = flying->transform().position();
    fly.deviceEvent(engine, key(DeviceEventType::KeyDown, Key::W));
    for (int i = 0; i < 60; ++i) {
        fly.update(1.0 / 60.0);
        play(1);
    }
    fly.deviceEvent(engine, key(DeviceEventType::KeyUp, Key::W));
    const Vec3 moved = flying->transform().position() - from;
    EXPECT_NEAR(magnitude(moved), fly.Speed, 1e-3f);
    EXPECT_NEAR(angle(moved, facing), 0.f, 0.1f);
    // The run under it went on and sees nothing of it: the recorded finish, to the frame.
    play(int(frames.size()));
    ASSERT_TRUE(race.finished());
    EXPECT_EQ(race.finished()->finishFrame, recorded.finishFrame);
    EXPECT_EQ(race.finished()->seconds, recorded.seconds);

    fly.deviceEvent(engine, key(DeviceEventType::KeyDown, app::ReplayFreeCamera::kToggleKey));
    EXPECT_FALSE(fly.active());
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(Camera::main(engine.scene()), runCamera);
}

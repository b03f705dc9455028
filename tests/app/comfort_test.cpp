// Comfort settings through the whole rooftops route (a wall run, head bumps, running and
// jumping): each motion at 0 % leaves the camera still for it, at 100 % it moves as tuned;
// the field of view follows its setting at once; the options panel stores what it is set to.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/framework/camera.hpp"
#include "platform/render/components.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "player/camera_comfort.hpp"
#include "player/fp_player_damage_handler.hpp"
#include "race_fixture.hpp"

using namespace eng;
using namespace racetest;

namespace {

struct CameraMotion {
    float largestRoll = 0.f;  // degrees, the camera object's own
    float largestBob = 0.f;   // metres below the eye's place
};

CameraMotion runWith(const comfort::Settings& s) {
    test::TempDir data;
    RecordedRun run(PARKOUR_ASSETS_DIR, data.path(), "level1_timed.json", /*play=*/false);
    comfort::store(run.world.engine().service<Preferences>(), s);
    GameObject* player = run.world.scene().findWithTag("Player");
    FPCamera* cam = player->getComponentInChildren<FPCamera>();
    CameraMotion m;
    for (int i = 0; i < 30 * 60 && !run.race.finished(); ++i) {
        run.world.frames(1);
        const Transform& t = cam->transform();
        m.largestRoll = std::max(m.largestRoll, std::fabs(deltaAngle(0.f, t.localEulerAngles().z)));
        m.largestBob = std::max(m.largestBob, std::fabs(t.localPosition().y - cam->PositionOffset.y));
    }
    EXPECT_TRUE(run.race.finished());
    return m;
}

}  // namespace

TEST(Comfort, EachCameraMotionAtZeroLeavesTheCameraStillForIt) {
    comfort::Settings full;
    const CameraMotion tuned = runWith(full);
    EXPECT_GT(tuned.largestRoll, 2.f);   // the wall run's tilt
    EXPECT_GT(tuned.largestBob, 0.02f);  // footfalls

    comfort::Settings noRoll = full;
    noRoll.rollPercent = 0.f;
    noRoll.shakePercent = 0.f;
    const CameraMotion level = runWith(noRoll);
    EXPECT_EQ(level.largestRoll, 0.f);
    EXPECT_GT(level.largestBob, 0.02f);

    comfort::Settings noBob = full;
    noBob.bobPercent = 0.f;
    const CameraMotion steady = runWith(noBob);
    EXPECT_EQ(steady.largestBob, 0.f);
    EXPECT_GT(steady.largestRoll, 2.f);

    comfort::Settings reduced = full;
    reduced.reducedMotion = true;
    const CameraMotion still = runWith(reduced);
    EXPECT_EQ(still.largestRoll, 0.f);
    EXPECT_EQ(still.largestBob, 0.f);
}

TEST(Comfort, TheOptionsPanelStoresEachSettingAndTheCameraFollowsAtOnce) {
    test::TempDir data;
    RecordedRun run(PARKOUR_ASSETS_DIR, data.path(), "level1_timed.json", /*play=*/false);
    run.world.frames(1);
    GameObject* panel = run.world.scene().find("/LevelUI/Options/Comfort");
    ASSERT_NE(panel, nullptr);
    panel->transform().parent()->gameObject().setActive(true);
    auto* options = panel->getComponent<ComfortOptions>();
    ASSERT_NE(options, nullptr);
    options->fieldOfView->setValue(95.f);
    options->cameraRoll->setValue(40.f);
    options->headBob->setValue(0.f);
    auto& prefs = run.world.engine().service<Preferences>();
    EXPECT_EQ(prefs.getFloat("FieldOfView"), 95.f);
    EXPECT_EQ(prefs.getFloat("CameraRoll"), 40.f);
    EXPECT_EQ(prefs.getFloat("HeadBob"), 0.f);
    EXPECT_EQ(options->cameraRollValue->text, "40 %");
    run.world.frames(1);
    GameObject* player = run.world.scene().findWithTag("Player");
    EXPECT_EQ(player->getComponentInChildren<Camera>()->fieldOfView, 95.f);
    EXPECT_FLOAT_EQ(player->getComponentInChildren<FPCamera>()->RollAmount, 0.4f);
    // A camera that joins the player later (a new body, a spectator view) follows too.
    GameObject& extra = run.world.scene().createObject("ExtraView", &player->transform());
    Camera& late = extra.addComponent<Camera>();
    late.fieldOfView = 50.f;
    run.world.frames(1);
    EXPECT_EQ(late.fieldOfView, 95.f);
    extra.transform().setParent(nullptr);
    late.fieldOfView = 50.f;
    run.world.frames(1);
    EXPECT_EQ(late.fieldOfView, 50.f);  // no longer the player's
    // Out-of-range stored values are brought into range.
    prefs.setFloat("FieldOfView", 170.f);
    prefs.setFloat("CameraShake", -5.f);
    const comfort::Settings s = comfort::load(prefs);
    EXPECT_EQ(s.fieldOfView, comfort::kMaxFieldOfView);
    EXPECT_EQ(s.shakePercent, 0.f);
}

// A hard landing (a drop of 10 m, which hurts but does not kill) shakes the camera through the
// damage it does; that is the camera's only landing motion (no dip of the eye). At 0 % shake the
// camera does not move at all through the landing; at 100 % it rolls.
TEST(Comfort, AHardLandingShakesTheCameraOnlyAsFarAsTheShakeSettingAllows) {
    auto landing = [](float shakePercent) {
        test::TempDir data;
        RecordedRun run(PARKOUR_ASSETS_DIR, data.path(), "level1_timed.json", /*play=*/false);
        comfort::Settings s;
        s.shakePercent = shakePercent;
        comfort::store(run.world.engine().service<Preferences>(), s);
        run.world.seconds(0.5);
        GameObject* player = run.world.scene().findWithTag("Player");
        auto* health = player->getComponent<FPPlayerDamageHandler>();
        FPCamera* cam = player->getComponentInChildren<FPCamera>();
        player->transform().setPosition(player->transform().position() + Vec3(0.f, 10.f, 0.f));
        float largestRoll = 0.f, largestDip = 0.f;
        for (int i = 0; i < 3 * 60; ++i) {
            run.world.frames(1);
            const Transform& t = cam->transform();
            largestRoll = std::max(largestRoll, std::fabs(deltaAngle(0.f, t.localEulerAngles().z)));
            largestDip = std::max(largestDip, std::fabs(t.localPosition().y - cam->PositionOffset.y));
        }
        EXPECT_LT(health->CurrentHealth, health->MaxHealth);  // it was a hard landing
        EXPECT_GT(health->CurrentHealth, 0.f);
        EXPECT_EQ(largestDip, 0.f);
        return largestRoll;
    };
    EXPECT_GT(landing(100.f), 0.5f);
    EXPECT_EQ(landing(0.f), 0.f);
}

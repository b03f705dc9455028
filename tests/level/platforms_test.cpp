// Moving platforms and floor buttons, teleports, hints, the one-shot sound trigger, spinners.

#include "level/ac_trigger_audio.hpp"
#include "level/auto_rotate.hpp"
#include "level/button_trigger.hpp"
#include "level/move_platform.hpp"
#include "level/teleport_to_mario.hpp"
#include "level/tutorial.hpp"
#include "level_fixture.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/character_controller.hpp"

using namespace eng;
using namespace leveltest;

namespace {

// Puts platforms, floor buttons, teleports, hints, sound triggers and spinners into small scenes
// built in code and checks where things end up. Platforms are advanced by frames, while trigger
// volumes and spinners are advanced by physics steps. A box is pushed into a volume with moveTo(),
// which runs one step, so the volume has reacted before the next line reads the result. Where a
// component acts on its fields as soon as it starts, it is built inside a batch so that they are
// set first.
class Platforms : public LevelFixture {};

TEST_F(Platforms, APlatformClosesOnItsEndAFrameAtATimeAndStopsThere) {
    struct Case {
        const char* name;
        // Not metres a second but the share of the remaining way covered per second: 6 over a
        // frame of 1/60 s gives a tenth.
        float speed;
        Vec3 start, end;
        Vec3 afterOneFrame;
        bool calledAgain;  // a second call on the way does not double the pace
    } cases[] = {{"moves", 6.f, {0, 0, 0}, {0, 4, 0}, {0, 0.4f, 0}, false},
                 {"called again on the way", 6.f, {0, 0, 0}, {0, 4, 0}, {0, 0.4f, 0}, true},
                 {"already there", 6.f, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, false},
                 {"no speed: stays, and the move ends", 0.f, {0, 0, 0}, {0, 4, 0}, {0, 0, 0}, false}};
    for (const Case& c : cases) {
        test::World w;
        // Stands 10 m off the origin, so a platform that took its end position as a world position
        // would miss the expected local one.
        GameObject& parent = w.object("Building", Vec3(10, 0, 0));
        MovePlatform* p = nullptr;
        {
            // The platform sets off by itself when it starts, so the start position, end and speed
            // must be in place before the batch closes.
            Scene::Batch batch(w.scene());
            GameObject& o = w.object("Lift", {}, &parent.transform());
            o.transform().setLocalPosition(c.start);
            p = &o.addComponent<MovePlatform>();
            p->endPos = c.end;
            p->speed = c.speed;
        }
        w.frames(1);
        EXPECT_LT(glm::length(p->transform().localPosition() - c.afterOneFrame), 1e-3f) << c.name;
        if (c.calledAgain) p->OpenClosePlatform();
        w.frames(1);
        // A tenth of the way left a frame at this speed: 0.4 m, then 0.36 m.
        if (c.speed > 0.f && c.start != c.end) {
            EXPECT_NEAR(p->transform().localPosition().y, 0.76f, 1e-3f) << c.name;
            EXPECT_TRUE(p->move) << c.name;
        }
        // In 180 more frames the 4 m left shrink by a tenth each time, far below the tolerance,
        // and `move` must have dropped by then. With zero speed it drops too, but at the start
        // position.
        w.seconds(3.0);
        const Vec3 settled = c.speed > 0.f ? c.end : c.start;
        EXPECT_LT(glm::length(p->transform().localPosition() - settled), 1e-3f) << c.name;
        EXPECT_FALSE(p->move) << c.name;
    }
}

TEST_F(Platforms, APlayerStandingOnAPlatformRidesAlong) {
    MovePlatform* lift = nullptr;
    {
        Scene::Batch batch(world.scene());
        GameObject& o = world.object("Lift", Vec3(0, 0, 0));
        // Half a metre thick, so the top is at 0.25 and the player, placed at 0.3, begins just
        // above it.
        o.transform().setLocalScale(Vec3(4, 0.5f, 4));
        o.addComponent<BoxCollider>();
        lift = &o.addComponent<MovePlatform>();
        // The end equals the present position, which keeps the lift still while the player settles
        // on it.
        lift->endPos = Vec3(0, 0, 0);
        lift->speed = 10.f;
    }
    GameObject& player = world.object("Player", Vec3(0, 0.3f, 0));
    auto& capsule = player.addComponent<CharacterController>();
    capsule.center = Vec3(0, 1, 0);
    world.frames(1);
    // Small downward moves with a physics step after each bring the capsule to rest; it has to be
    // grounded before the lift leaves, or there is nothing to ride.
    for (int i = 0; i < 10; ++i) {
        capsule.move(Vec3(0, -0.05f, 0));
        world.steps(1);
    }
    ASSERT_TRUE(capsule.isGrounded());
    const float feet = player.transform().position().y;
    lift->endPos = Vec3(2, 3, 0);
    lift->OpenClosePlatform();
    float halfway = 0.f;
    for (int f = 0; f < 120; ++f) {
        world.frames(1);
        // A slight downward push each frame keeps the capsule in contact with the platform as it
        // moves.
        capsule.move(Vec3(0, -0.01f, 0));
        // The fifth frame. At speed 10 a sixth of the rest goes per frame, so the lift has covered
        // 1 - (5/6)^5, about 0.6 of its 3 m, or 1.8 m.
        if (f == 4) halfway = player.transform().position().y - feet;
    }
    EXPECT_GT(halfway, 1.f);
    EXPECT_LT(halfway, 2.9f) << "on the way up after a few frames, not there at once";
    EXPECT_NEAR(player.transform().position().x, 2.f, 0.05f);
    EXPECT_NEAR(player.transform().position().y, feet + 3.f, 0.05f);
}

TEST_F(Platforms, AFloorButtonStartsItsPlatformAndSinksWhileHeld) {
    // Left disabled, the platform waits for its button instead of setting off at the start.
    auto& lift = world.object("Lift").addComponent<MovePlatform>();
    lift.speed = 10.f;
    lift.endPos = Vec3(0, 9, 0);
    lift.setEnabled(false);
    world.frames(1);
    auto& pad = volume<ButtonTrigger>("Pad", Vec3(0, 0, 0));
    GameObject& cap = world.object("Cap", Vec3(0, 1, 0));
    pad.button = &cap;
    pad.platform = &lift;
    pad.endPos = Vec3(0, 0.5f, 0);
    pad.speed = 0.5f;
    BoxCollider& player = mover("Player", Vec3(0, 0, -5));
    // A second with nobody on the pad shows that the disabled lift does not start on its own.
    world.seconds(1.0);
    EXPECT_EQ(lift.transform().position().y, 0.f);
    moveTo(player, Vec3(0.f));  // enter: the platform goes
    EXPECT_TRUE(lift.move);
    world.steps(1);
    const float firstStep = cap.transform().position().y;
    EXPECT_LT(firstStep, 1.f);
    EXPECT_GT(firstStep, 0.5f);
    // Twenty steps are 0.4 s, in which 0.5 m a second would cover just 0.2 m. The cap has to be
    // all the way down by now, so its speed is not in metres a second.
    world.steps(20);
    EXPECT_NEAR(cap.transform().position().y, 0.5f, 1e-3f);
    moveTo(player, Vec3(0, 0, -5));
    world.steps(5);
    EXPECT_NEAR(cap.transform().position().y, 0.5f, 1e-3f);  // it never comes back by itself
    // The lift finishes its climb with the player gone: entering sets it off, and staying on the
    // pad is not required.
    world.seconds(2.0);
    EXPECT_NEAR(lift.transform().position().y, 9.f, 1e-3f);
}

TEST_F(Platforms, TeleportHintsAndTheOneShotSoundTrigger) {
    auto& teleport = volume<TeleportToMario>("Teleport", Vec3(0, 0, 0));
    GameObject& entry = world.object("Entry", Vec3(0, 40, 100));
    teleport.marioLevel = &entry;
    BoxCollider& crate = mover("Crate", Vec3(0, 0, -5), /*player=*/false);
    world.frames(1);
    moveTo(crate, Vec3(0.f));
    EXPECT_EQ(crate.transform().position(), Vec3(0, 40, 100));  // not only the player

    auto& hint = volume<Tutorial>("Hint", Vec3(20, 0, 0));
    GameObject& oldTip = world.object("Old");
    GameObject& newTip = world.object("New");
    newTip.setActive(false);
    hint.toDeactive = &oldTip;
    hint.toActive = &newTip;
    volume<Tutorial>("EmptyHint", Vec3(30, 0, 0));
    BoxCollider& player = mover("Player", Vec3(20, 0, -5));
    world.frames(1);
    // The untagged crate enters the hint's volume first and must leave both tips as they were;
    // unlike the teleport, a hint answers to the player.
    moveTo(crate, Vec3(20, 0, 0));
    EXPECT_TRUE(oldTip.activeSelf());
    moveTo(player, Vec3(20, 0, 0));
    EXPECT_FALSE(oldTip.activeSelf());
    EXPECT_TRUE(newTip.activeSelf());
    moveTo(player, Vec3(30, 0, 0));  // both references empty: nothing at all

    auto& sound = volume<ac_TriggerAudio>("Sound", Vec3(40, 0, 0));
    auto& source = sound.gameObject().addComponent<AudioSource>();
    source.clip = "checkpoint";
    // Keeps the source silent at its start, so a sound line in the trace comes from the trigger.
    source.playOnAwake = false;
    sound.m_Audio = &source;
    GameObject& cake = world.object("Cake");
    cake.setActive(false);
    sound.cake = &cake;
    world.frames(1);
    TraceLog sounds(world.engine(), {"sound"});
    // Each pass begins 5 m outside the 2 m volume, which makes the second pass a true new entry
    // that `triggered` has to block.
    for (int i = 0; i < 2; ++i) {
        moveTo(player, Vec3(40, 0, -5));
        moveTo(player, Vec3(40, 0, 0));
    }
    EXPECT_EQ(sounds.count("\"clip\":\"checkpoint\""), 1);
    int cakes = 0;
    // Counts active copies at the trigger's place. The template is called plain "Cake" and stays
    // inactive, so it is not counted.
    for (auto& o : world.scene().objects())
        cakes += o->name == "Cake(Clone)" && o->activeSelf() && o->transform().position() == Vec3(40, 0, 0);
    EXPECT_EQ(cakes, 1);
    EXPECT_TRUE(sound.triggered);
}

TEST_F(Platforms, SpinnersTurnAboutXThenYThenZEachAsItStands) {
    auto& spinner = world.object("Spinner").addComponent<AutoRotate>();
    spinner.m_Speed = 90.f;
    spinner.isRotateX = spinner.isRotateY = spinner.isRotateZ = true;
    world.steps(1);  // 0.02 s: 1.8 degrees each
    Quat expected(1, 0, 0, 0);
    // Multiplying on the right turns about the object's own axes as the earlier turns left them,
    // so the order X, Y, Z matters to the result.
    expected = expected * angleAxis(1.8f, axis::right);
    expected = expected * angleAxis(1.8f, axis::up);
    expected = expected * angleAxis(1.8f, axis::forward);
    const Quat got = spinner.transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value: a dot product
    // of 1 or -1 both mean a match.
    EXPECT_NEAR(std::fabs(glm::dot(got, expected)), 1.f, 1e-6f);
    world.engine().time().setPaused(true);
    // Steps taken while paused must add no turn, so the same expected rotation still holds.
    world.steps(3);
    EXPECT_NEAR(std::fabs(glm::dot(spinner.transform().rotation(), expected)), 1.f, 1e-6f);
}

}  // namespace

/*
 * Checks which clips the player's moves play and how a skin swaps them, by reading the plays a
 * silent audio device records. The picking function is tried on a bare audio source with seeded
 * dice, and the event-driven part on the player body prefab, where parkour events draw from the
 * lists of ac_PlayerActivitySound. SoldierChangeAudio writes into those same lists when the
 * soldier model becomes active and restores them when it is deactivated, so the lists are shared
 * state. Plays pile up during a test, so checks look at the newest one or at those past a
 * remembered count.
 */
#include "player/player_activity_sound.hpp"

#include <map>
#include <set>

#include "platform/audio/sound_synth.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene_manager.hpp"
#include "player/change_player_skin.hpp"
#include "player/soldier_change_audio.hpp"
#include "player_fixture.hpp"

namespace {

using Plays = std::vector<eng::SilentAudioDevice::Play>;

// A lone audio source in its own world. The source is built from the world, so the world must stay
// declared first.
struct Speaker {
    test::World world;
    eng::AudioSource& source = world.object("Player").addComponent<eng::AudioSource>();
    const Plays& plays() { return world.engine().service<eng::Audio>().silentDevice()->plays(); }
    // Keeps the source from starting by itself, so the recorded plays come from the test's own
    // calls.
    Speaker() { source.playOnAwake = false; }
};

TEST(PlayRandomSound, PicksFromTheListAtAPitchInItsRangeTimesTheTimeScale) {
    Speaker s;
    // The fixed seed repeats the same draws on every run of a build, which keeps the statistical
    // checks below from failing now and then.
    std::mt19937 dice(7);
    // A one-clip list always plays that clip.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {"jump_1"}, {1.f, 1.5f}, 1.f, dice),
                  "jump_1");
    // An empty entry is a slot that plays nothing when it comes up; no other is tried.
    std::map<std::string, int> seen;
    for (int i = 0; i < 200; ++i)
        ++seen[ac_PlayerActivitySound::PlayRandomSound(&s.source, {"", "jump_2"}, {1.f, 1.f}, 1.f, dice)];
    // Two entries should share 200 draws at about 100 each, so a floor of 50 leaves wide room for
    // chance.
    EXPECT_GT(seen[""], 50);
    EXPECT_GT(seen["jump_2"], 50);
    // The 20 one-clip plays above are still in the list. If jump_2 came up 96 times, the total
    // must be 116, so a silent draw adds no play.
    EXPECT_EQ(s.plays().size(), std::size_t(20 + seen["jump_2"]));
    // The range, times the time scale; (1, 1) is the time scale exactly.
    struct Case {
        eng::Vec2 range;
        float timeScale, lo, hi;
    };
    // The expected limits are the range times the scale: (1, 1.5) at 0.5 gives 0.5 to 0.75, and
    // (0.8, 1.2) at 2 gives 1.6 to 2.4.
    for (const Case c : {Case{{1.f, 1.5f}, 1.f, 1.f, 1.5f}, Case{{1.f, 1.5f}, 0.5f, 0.5f, 0.75f},
                         Case{{0.8f, 1.2f}, 2.f, 1.6f, 2.4f}, Case{{1.f, 1.f}, 0.5f, 0.5f, 0.5f}}) {
        // Both start outside the pitches expected here, so the first play replaces them.
        float low = 10, high = 0;
        // The widest range spans 0.8, so the 0.02 margin is a fortieth of it. With evenly spread
        // pitches, 300 draws miss one given end about once in 2000 tries; far fewer draws would
        // make the end-to-end check unreliable.
        for (int i = 0; i < 300; ++i) {
            ac_PlayerActivitySound::PlayRandomSound(&s.source, {"dash_1"}, c.range, c.timeScale, dice);
            low = std::min(low, s.plays().back().pitch);
            high = std::max(high, s.plays().back().pitch);
        }
        EXPECT_GE(low, c.lo - 1e-5f);
        EXPECT_LE(high, c.hi + 1e-5f);
        EXPECT_NEAR(low, c.lo, 0.02f) << "the range is used end to end";
        EXPECT_NEAR(high, c.hi, 0.02f);
    }
}

TEST(PlayRandomSound, NothingPlaysWhilePausedOrWithoutASourceOrSounds) {
    Speaker s;
    std::mt19937 dice(1);
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {"jump_1"}, {1.f, 1.5f}, 0.f, dice), "");
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {"jump_1"}, {1.f, 1.f}, 0.f, dice), "");
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(nullptr, {"jump_1"}), "");
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {}), "");
    EXPECT_TRUE(s.plays().empty());
    // The engine's own time scale and dice serve the short form.
    s.world.engine().time().setTimeScale(0.f);
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {"jump_1"}), "");
    s.world.engine().time().setTimeScale(0.25f);
    EXPECT_EQ(ac_PlayerActivitySound::PlayRandomSound(&s.source, {"jump_1"}), "jump_1");
    // One draw equal to the time scale is what a (1, 1) range gives, the range the short form uses
    // when none is passed.
    EXPECT_FLOAT_EQ(s.plays().back().pitch, 0.25f);
}

// The player body's prefab, with its sounds, on a parkour player.
struct Rig {
    // Members initialise in this order: the player is made in the world, and the constructor then
    // hangs the body under the player's root, so both must exist by then.
    test::World world;
    pltest::Player p = pltest::makePlayer(world);
    eng::GameObject* body = nullptr;
    ac_PlayerActivitySound* sounds = nullptr;

    Rig() {
        body =
            world.scene().instantiatePrefab("PlayerBody", std::nullopt, std::nullopt, &p.root->transform());
        // The lookup can give null. The first test using the rig asserts it before going on, while
        // the later ones dereference it directly.
        sounds = body->getComponent<ac_PlayerActivitySound>();
    }
    const Plays& plays() { return world.engine().service<eng::Audio>().silentDevice()->plays(); }
};

TEST(ActivitySounds, EachMoveStartAndStopPlaysFromItsOwnListPlacedWhereThePlayerIs) {
    Rig r;
    ASSERT_NE(r.sounds, nullptr);
    r.world.frames(30);
    ac_FPParkourEventHandler& e = *r.p.events;
    ac_PlayerActivitySound& s = *r.sounds;
    // The list is held by pointer, so a case reads the component's live list when it runs and not
    // a copy taken here.
    struct Case {
        const char* what;
        std::function<void()> act;
        const std::vector<std::string>* list;
    };
    // The order matters: a stop comes after the start of the same move, so it ends something that
    // is running. The wall run stays on until its stop after the loop.
    const Case cases[] = {
        {"dash start", [&] { e.Dash.start(); }, &s.DashStartSounds},
        {"dash stop", [&] { e.Dash.stop(); }, &s.DashStopSounds},
        {"jump", [&] { e.Jump.start(); }, &s.JumpSounds},
        {"double jump", [&] { e.DoubleJump.start(); }, &s.DoubleJumpSounds},
        {"slide start", [&] { e.GroundSlide.start(); }, &s.GroundSlideStartSounds},
        {"slide stop", [&] { e.GroundSlide.stop(); }, &s.GroundSlideStopSounds},
        {"wall jump", [&] { e.WallJump.start(); }, &s.WallJumpSounds},
        {"wall hang start", [&] { e.WallHang.start(); }, &s.WallHangStartSounds},
        {"wall hang stop", [&] { e.WallHang.stop(); }, &s.WallHangStopSounds},
        {"ledge grab start", [&] { e.LedgeGrab.start(); }, &s.LedgeGrabStartSounds},
        {"ledge grab stop", [&] { e.LedgeGrab.stop(); }, &s.LedgeGrabStopSounds},
        {"wall run start", [&] { e.WallRun.start(); }, &s.WallRunStartSounds},
        {"climbing", [&] { e.ClimbingLedge.send(); }, &s.LedgeGrabUpSounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = r.plays().size();
        c.act();
        // At least one new play, since an event may cause more than one. An assert is used because
        // the checks below read the last entry.
        ASSERT_GE(r.plays().size(), before + 1);
        bool fromList = false;
        for (std::size_t i = before; i < r.plays().size(); ++i)
            fromList |= std::find(c.list->begin(), c.list->end(), r.plays()[i].clip) != c.list->end();
        EXPECT_TRUE(fromList);
        EXPECT_TRUE(r.plays().back().spatial) << "heard from the player, by the others too";
        EXPECT_NEAR(eng::distance(r.plays().back().position, r.body->transform().position()), 0.f, 1e-4f);
    }
    // Stopping a wall run plays nothing of its own.
    const std::size_t before = r.plays().size();
    // A single known name in the stop list makes a play from it easy to spot. Other plays may
    // still occur, and the loop also passes when there are none.
    s.WallRunStopSounds = {"wallrun_stop_1"};
    e.WallRun.stop();
    for (std::size_t i = before; i < r.plays().size(); ++i)
        EXPECT_NE(r.plays()[i].clip, "wallrun_stop_1");
}

TEST(ActivitySounds, EveryListHasTwoDistinctClipsAndTheSoldierHisOwn) {
    Rig r;
    ac_PlayerActivitySound& s = *r.sounds;
    std::set<std::string> defaults;
    for (const auto* list :
         {&s.DashStartSounds, &s.DashStopSounds, &s.GroundSlideStartSounds, &s.GroundSlideStopSounds,
          &s.LedgeGrabStartSounds, &s.LedgeGrabUpSounds, &s.LedgeGrabStopSounds, &s.WallHangStartSounds,
          &s.WallHangStopSounds, &s.WallRunStartSounds, &s.WallRunStopSounds, &s.JumpSounds,
          &s.DoubleJumpSounds, &s.WallJumpSounds}) {
        ASSERT_GE(list->size(), 2u);
        // The two clips are compared by their generated samples, so two different names that
        // produce the same sound still fail.
        auto a = eng::synthesizeSound((*list)[0]), b = eng::synthesizeSound((*list)[1]);
        ASSERT_TRUE(a && b) << (*list)[0] << ", " << (*list)[1];
        EXPECT_NE(a->samples(), b->samples()) << (*list)[0];
        // Collects the default names for the check further down that the soldier's clips are not
        // among them.
        defaults.insert(list->begin(), list->end());
    }
    auto* soldier = r.body->transform().find("Soldier");
    ASSERT_NE(soldier, nullptr);
    auto* swap = soldier->gameObject().getComponent<SoldierChangeAudio>();
    ASSERT_NE(swap, nullptr);
    for (const std::string* clip :
         {&swap->jump, &swap->jump2, &swap->dash, &swap->dash2, &swap->groundSlide, &swap->ledgeGrab}) {
        EXPECT_TRUE(eng::synthesizeSound(*clip)) << *clip;
        EXPECT_EQ(defaults.count(*clip), 0u) << *clip << " is the soldier's own";
    }
}

TEST(SoldierChangeAudio, WearingTheSoldierSwapsHisSoundsInAndTakingItOffPutsTheDefaultsBack) {
    Rig r;
    // Must be stored before the frames below, since the body picks its skin from the store while
    // they run.
    r.world.engine().service<eng::Preferences>().setInt("Skin", 3);
    ac_PlayerActivitySound& s = *r.sounds;
    // Copies by value, taken before the swap; references would change along with the lists. The
    // initialiser is positional, so its values must keep the order of these fields.
    struct Lists {
        std::vector<std::string> JumpSounds, DashStartSounds, GroundSlideStopSounds, LedgeGrabStopSounds,
            WallRunStartSounds, DoubleJumpSounds;
    } const defaults{s.JumpSounds,          s.DashStartSounds,    s.GroundSlideStopSounds,
                     s.LedgeGrabStopSounds, s.WallRunStartSounds, s.DoubleJumpSounds};
    r.world.frames(2);
    EXPECT_EQ(s.JumpSounds, (std::vector<std::string>{"soldier_jump_1", "soldier_jump_2"}));
    EXPECT_EQ(s.DashStartSounds, (std::vector<std::string>{"soldier_dash_1", "soldier_dash_2"}));
    EXPECT_EQ(s.GroundSlideStopSounds[0], "soldier_slide_stop");
    // The slide stop list gets one soldier clip in its first slot; the second slot keeps its
    // default.
    EXPECT_EQ(s.GroundSlideStopSounds[1], defaults.GroundSlideStopSounds[1]);
    EXPECT_EQ(s.LedgeGrabStopSounds[0], "soldier_ledge_drop");
    EXPECT_EQ(s.WallRunStartSounds, s.JumpSounds) << "his wall run starts with his jumps";
    EXPECT_EQ(s.DoubleJumpSounds, defaults.DoubleJumpSounds);
    // A wall run started now plays one of his jumps.
    r.p.events->WallRun.start();
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. Either jump clip may be drawn.
    EXPECT_EQ(r.plays().back().clip.rfind("soldier_jump_", 0), 0u);
    // Another skin: his sounds go with him.
    r.body->getComponent<ChangePlayerSkin>()->show(1);
    // No frame has run since the skin changed, so the defaults must be back as soon as show
    // returns.
    EXPECT_EQ(s.JumpSounds, defaults.JumpSounds);
    EXPECT_EQ(s.DashStartSounds, defaults.DashStartSounds);
    EXPECT_EQ(s.GroundSlideStopSounds, defaults.GroundSlideStopSounds);
    EXPECT_EQ(s.LedgeGrabStopSounds, defaults.LedgeGrabStopSounds);
    EXPECT_EQ(s.WallRunStartSounds, defaults.WallRunStartSounds);
}

TEST(SoldierChangeAudio, ShorterListsKeepTheirLengthAndOnlyTheSlotsTheyHave) {
    test::World world;
    auto& player = world.object("Player");
    auto& sounds = player.addComponent<ac_PlayerActivitySound>();
    sounds.JumpSounds = {"jump_1"};
    sounds.DashStartSounds = {};
    sounds.WallRunStartSounds = {"wallrun_start", "wallrun_start_2", "jump_2"};
    auto& soldier = world.object("Soldier", {}, &player.transform());
    // Kept inactive while the component is added and filled in, so that the swap happens at the
    // activation below, with clips and target already set.
    soldier.setActive(false);
    auto& swap = soldier.addComponent<SoldierChangeAudio>();
    swap.jump = "soldier_jump_1";
    swap.jump2 = "soldier_jump_2";
    swap.dash = "soldier_dash_1";
    swap.dash2 = "soldier_dash_2";
    swap.main.reset(&sounds);
    soldier.setActive(true);
    // With one slot only the first jump clip fits; the second is dropped and the list does not
    // grow.
    EXPECT_EQ(sounds.JumpSounds, (std::vector<std::string>{"soldier_jump_1"}));
    EXPECT_TRUE(sounds.DashStartSounds.empty());
    // The jump clips fill the first two slots and the third keeps its own clip.
    EXPECT_EQ(sounds.WallRunStartSounds,
              (std::vector<std::string>{"soldier_jump_1", "soldier_jump_2", "jump_2"}));
    // Deactivating alone must undo the swap, including the list that was only partly overwritten.
    soldier.setActive(false);
    EXPECT_EQ(sounds.JumpSounds, (std::vector<std::string>{"jump_1"}));
    EXPECT_EQ(sounds.WallRunStartSounds,
              (std::vector<std::string>{"wallrun_start", "wallrun_start_2", "jump_2"}));
}

}  // namespace

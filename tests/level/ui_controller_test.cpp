// The HUD controller: the clock and its labels, the penalty notice, the delivery countdown,
// the end windows and offers, the gamepad switch.

#include "level/level_time.hpp"
#include "level/start_game.hpp"
#include "level_fixture.hpp"
#include "platform/framework/damage_handler.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/touch_controls.hpp"
#include "services/ad_manager.hpp"

using namespace eng;
using namespace leveltest;

namespace {

// Drives the HUD controller by setting its fields or calling its methods, then reads back label
// texts, star colours and which objects are active. The fixture builds a new HUD before each test,
// while the kill-zone and level-end tables make a separate world for each row, so no clock, star
// or window state carries over. Tests that start a level through the manager run one frame before
// GameStart, and the clock then advances with the world's scaled time.
class Hud_ : public LevelFixture {
  protected:
    void SetUp() override { hud = makeHud(); }
    Hud hud;
};

TEST(LevelTime, LabelsShowWholeSecondsAndTheEndTimeRoundsAsOneValue) {
    struct Case {
        float time;
        const char* clock;
        const char* end;
    } cases[] = {
        {0.f, "00 : 00 : 000", "00 : 00"},     {75.25f, "01 : 15 : 250", "01 : 15"},
        {59.6f, "00 : 59 : 600", "01 : 00"},   {119.6f, "01 : 59 : 600", "02 : 00"},
        {3599.4f, "59 : 59 : 400", "59 : 59"},
    };
    // The clock splits the time without rounding, while the end time rounds the whole value before
    // splitting it. So 59.6 s reads 59 and 600 on the clock but 01 : 00 at the end, never 00 : 60,
    // and 3599.4 s rounds down to 59 : 59.
    for (const Case& c : cases) {
        const LevelTime t = LevelTime::fromSeconds(c.time);
        EXPECT_EQ(clockText(t.minutes, t.seconds, std::fmod(c.time * 1000.f, 1000.f)), c.clock) << c.time;
        EXPECT_EQ(endTimeText(t), c.end) << c.time;
    }
    EXPECT_EQ(countdownText(1, 29), "01 : 29 ");
}

TEST_F(Hud_, TimedClockRunsInScaledTimeAndItsLabelFollows) {
    hud.ui->StartGame();
    world.seconds(2.0);
    EXPECT_NEAR(hud.ui->time, 2.0, 0.02);
    EXPECT_EQ(hud.timer->getText().substr(0, 7), "00 : 01");  // refreshed every 0.1 s
    world.engine().time().setPaused(true);
    // Real time goes on here while scaled time stands still, so the clock must still read about 2
    // s.
    world.seconds(3.0);
    EXPECT_NEAR(hud.ui->time, 2.0, 0.02);
    world.engine().time().setPaused(false);
    hud.ui->stop = true;
    const float stoppedAt = hud.ui->time;
    world.seconds(1.0);
    // Exact equality is right here, because a stopped clock adds nothing at all.
    EXPECT_EQ(hud.ui->time, stoppedAt);
}

TEST_F(Hud_, KillZonePenaltyAddsTwentyFiveSecondsAndShowsItForTwo) {
    timedPlay();
    GameManager& m = makeManager();
    BoxCollider& player = mover("Player", Vec3(0, 0, -10));
    KillZone& zone = volume<KillZone>("KillZone", Vec3(0, 0, 0));
    m.killzone = {&zone};
    world.frames(1);
    m.GameStart();
    // One frame short of 40 s, so the frame below brings the clock to 40. The penalty then makes
    // it 65, which splits into 1 minute and 5 seconds, with a frame or so on top.
    hud.ui->time = 40.f - 1.f / 60.f;
    world.frames(1);
    moveTo(player, Vec3(0, 0, 0));
    EXPECT_EQ(player.transform().position(), m.spawnPosition);
    world.frames(1);
    EXPECT_NEAR(hud.ui->time, 65.05, 0.05);
    EXPECT_EQ(hud.ui->minutes, 1.f);
    EXPECT_NEAR(hud.ui->seconds, 5.05, 0.05);
    EXPECT_TRUE(hud.extra->gameObject().activeSelf());
    EXPECT_EQ(hud.extra->getText(), "+ 00:25");
    // 1.9 s and then 0.2 s more bracket the two-second life of the notice from both sides.
    world.seconds(1.9);
    EXPECT_TRUE(hud.extra->gameObject().activeSelf());
    world.seconds(0.2);
    EXPECT_FALSE(hud.extra->gameObject().activeSelf());
}

TEST_F(Hud_, ASecondPenaltyShowsItsOwnFullNotice) {
    hud.ui->AddExtraTime();
    world.seconds(1.5);
    hud.ui->AddExtraTime();
    world.seconds(1.0);  // the first notice's end
    EXPECT_TRUE(hud.extra->gameObject().activeSelf());
    // The clock was never started, so the time is exactly the two penalties, 25 + 25.
    EXPECT_EQ(hud.ui->time, 50.f);
    // Now 2.1 s after the second penalty, so its own two seconds are over too.
    world.seconds(1.1);
    EXPECT_FALSE(hud.extra->gameObject().activeSelf());
}

TEST_F(Hud_, KillZoneModes) {
    // The free-run flag wins over the penalty flag: with both set the player respawns and pays
    // nothing. With neither set the player is killed and not moved to the spawn point.
    struct Case {
        const char* name;
        bool addExtraTime, isFreeRun;
        bool respawned, penalty, died;
    } cases[] = {{"timed", true, false, true, true, false},
                 {"free run", true, true, true, false, false},
                 {"no penalty set: death", false, false, false, false, true}};
    for (const Case& c : cases) {
        test::World w;
        GameManager* m = nullptr;
        UIController* ui = nullptr;
        PlayerDamageHandler* handler = nullptr;
        KillZone* zone = nullptr;
        GameObject* player = nullptr;
        {
            Scene::Batch batch(w.scene());
            ui = &w.object("HUD").addComponent<UIController>();
            m = &w.object("GameManager").addComponent<GameManager>();
            m->spawnPosition = Vec3(1, 2, 3);
            player = &w.object("Player", Vec3(0, 0, -10));
            player->tag = "Player";
            player->addComponent<BoxCollider>().kinematic = true;
            player->addComponent<FPPlayerEventHandler>();
            handler = &player->addComponent<PlayerDamageHandler>();
            auto& z = w.object("Zone");
            auto& col = z.addComponent<BoxCollider>();
            col.isTrigger = true;
            // Two units wide, the zone reaches one unit to each side of its centre, so a player
            // waiting at z = -10 starts well outside it.
            col.size = Vec3(2.f);
            zone = &z.addComponent<KillZone>();
            zone->addExtraTime = c.addExtraTime;
            zone->isFreeRun = c.isFreeRun;
        }
        // The components get a frame with the player outside, so the move below is a real entry
        // into the trigger.
        w.frames(1);
        player->transform().setPosition(Vec3(0.f));
        w.steps(1);
        EXPECT_EQ(player->transform().position() == Vec3(1, 2, 3), c.respawned) << c.name;
        // No game was started, so the clock holds nothing but the penalty and can be compared
        // exactly.
        EXPECT_EQ(ui->time, c.penalty ? 25.f : 0.f) << c.name;
        EXPECT_EQ(handler->dead(), c.died) << c.name;
    }
}

TEST_F(Hud_, DeliveryCountdownLabelsEachSecondAndKillsOnceAtZero) {
    GameManager& m = makeManager([](GameManager& g) {
        g.delivery = true;
        g.time = 3;
    });
    GameObject& player = world.object("Player");
    player.tag = "Player";
    auto& events = player.addComponent<FPPlayerEventHandler>();
    auto& handler = player.addComponent<PlayerDamageHandler>();
    world.frames(1);
    m.GameStart();
    // The countdown starts from 3, so just over a second later the label reads 2. The 2.1 s that
    // follow bring the total to 3.15 s, past zero.
    world.seconds(1.05);
    EXPECT_EQ(hud.timer->getText(), "00 : 02 ");
    EXPECT_TRUE(hud.ui->stop);  // the timed clock stays off
    world.seconds(2.1);
    EXPECT_TRUE(events.Dead.active());
    EXPECT_FALSE(hud.ui->delStop);
    EXPECT_EQ(hud.ui->time, 0.f);
    const std::string last = hud.timer->getText();
    // Time goes on after the death, and the unchanged label shows that the countdown does not run
    // on below zero or start again.
    world.seconds(2.0);
    EXPECT_EQ(hud.timer->getText(), last);
    (void)handler;
}

TEST_F(Hud_, LevelEndWindowByStars) {
    // The Next button goes away for one star, for the last level and for a free run, even when all
    // three stars are earned. With no stars it stays as it was, which is shown.
    struct Case {
        const char* name;
        int stars;
        bool lastLevel, freerun;
        int red;
        bool next;
    } cases[] = {{"three stars", 3, false, false, 3, true},
                 {"two stars", 2, false, false, 2, true},
                 {"one star", 1, false, false, 1, false},
                 {"last level", 3, true, false, 3, false},
                 {"free run (finish reward)", 3, false, true, 3, false},
                 {"no stars", 0, false, false, 0, true}};
    for (const Case& c : cases) {
        test::World w;
        UIController* uiPtr = nullptr;
        GameObject *next = nullptr, *end = nullptr, *controls = nullptr;
        Label* endTime = nullptr;
        std::vector<Sprite*> sprites;
        {
            Scene::Batch batch(w.scene());
            auto& root = w.object("UI");
            uiPtr = &root.addComponent<UIController>();
            next = &w.object("Next", {}, &root.transform());
            end = &w.object("End", {}, &root.transform());
            // Closed beforehand, so finding it active later proves that LevelEnd opened it.
            end->setActive(false);
            controls = &w.object("Controls", {}, &root.transform());
            endTime = &w.object("EndTime", {}, &root.transform()).addComponent<Label>();
            for (int i = 0; i < 3; ++i) {
                auto& s = w.object("Star", {}, &root.transform()).addComponent<Sprite>();
                s.color = kGreyStar;
                sprites.push_back(&s);
                uiPtr->stars.emplace_back(&s);
            }
        }
        UIController& ui = *uiPtr;
        ui.nextButton = next;
        ui.endGameWindow = end;
        ui.controlWindow = controls;
        ui.endTime = endTime;
        ui.lastLevel = c.lastLevel;
        ui.freerun = c.freerun;
        ui.starsCount = c.stars;
        ui.minutes = 1;
        // Together with the minute this is 1:59.6, which must round up to 02 : 00 as one value.
        ui.seconds = 59.6f;
        // No frame is run before the checks, so everything LevelEnd does must happen within the
        // call.
        ui.LevelEnd();
        int red = 0;
        for (auto* s : sprites)
            red += s->color == UIController::kEarnedStar;
        EXPECT_EQ(red, c.red) << c.name;
        // The count alone would accept any stars, so this checks that they are filled from the
        // first one on.
        for (int i = 0; i < c.red; ++i)
            EXPECT_EQ(sprites[std::size_t(i)]->color, UIController::kEarnedStar) << c.name;
        EXPECT_EQ(next->activeSelf(), c.next) << c.name;
        EXPECT_TRUE(end->activeSelf()) << c.name;
        EXPECT_FALSE(controls->activeSelf()) << c.name;
        EXPECT_EQ(endTime->getText(), "02 : 00") << c.name;
        EXPECT_TRUE(ui.stop) << c.name;
    }
}

TEST_F(Hud_, OffersStayHiddenWithoutAnAdvertisingHook) {
    // Both offers are tested for the case of no advertising manager, so a leftover instance ends
    // the test here.
    ASSERT_FALSE(AdManager::instance);
    hud.ui->starsCount = 2;
    hud.ui->LevelEnd();
    EXPECT_FALSE(hud.extraStarOffer->activeSelf());
    hud.ui->ShowAdButton();
    EXPECT_FALSE(hud.skipOffer->activeSelf());
}

TEST_F(Hud_, ExtraStarColoursOneMoreAndBringsTheNextButtonBack) {
    timedPlay();
    GameManager& m = makeManager();
    world.frames(1);
    m.GameStart();
    hud.ui->time = 200.f;  // 3:20, one star
    world.frames(1);
    m.GameEnd();
    ASSERT_EQ(hud.ui->starsCount, 1);
    ASSERT_FALSE(hud.next->activeSelf());
    hud.ui->ShowRewardExtraStar();
    EXPECT_EQ(hud.stars[0]->color, UIController::kEarnedStar);
    EXPECT_EQ(hud.stars[1]->color, UIController::kEarnedStar);
    EXPECT_EQ(hud.stars[2]->color, kGreyStar);
    EXPECT_TRUE(hud.next->activeSelf());
    // The reward colours a star and improves the saved time but leaves the earned count alone.
    EXPECT_EQ(hud.ui->starsCount, 1);
    EXPECT_EQ(prefs().getFloat("level1time"), 3.f);  // the two-star limit, through the manager
}

TEST_F(Hud_, FreeRunEndShowsItsOwnWindowWithoutTimes) {
    hud.ui->FreeRunEnd();
    EXPECT_TRUE(hud.endWindow->activeSelf());
    // The end window is shared: a free run opens it with its own part shown and the timed level's
    // part hidden.
    EXPECT_FALSE(hud.levelEnd->activeSelf());
    EXPECT_TRUE(hud.freeRunEnd->activeSelf());
    EXPECT_FALSE(hud.controls->activeSelf());
    for (auto* s : hud.stars)
        EXPECT_EQ(s->color, kGreyStar);
    // Undoes the end state, with the controls back and the window closed.
    hud.ui->ShowUI();
    EXPECT_TRUE(hud.controls->activeSelf());
    EXPECT_FALSE(hud.endWindow->activeSelf());
}

TEST_F(Hud_, GamepadSchemeHidesTouchControlsAndSwitchesTheManagerOff) {
    auto& touch = hud.ui->gameObject().addComponent<TouchUIManager>();
    GameObject& support = world.object("GamepadSupport", {}, &hud.ui->transform());
    // The template is kept inactive, so the copy has to be switched on as well as made; the count
    // below accepts only active copies.
    support.setActive(false);
    hud.ui->gamepadSupport = &support;
    hud.ui->gamepadControls = {hud.controls};
    hud.ui->ChangeGamepadSettings();
    EXPECT_FALSE(hud.controls->activeSelf());
    EXPECT_FALSE(touch.enabled());
    int copies = 0;
    // Each comparison adds 0 or 1, so the sum is the number of active copies under the HUD, and a
    // second one would fail the test.
    for (Transform* t : hud.ui->transform().children())
        copies += t->gameObject().name == "GamepadSupport(Clone)" && t->gameObject().activeSelf();
    EXPECT_EQ(copies, 1);
    hud.ui->ResetSettings();
    EXPECT_TRUE(hud.controls->activeSelf());
    EXPECT_TRUE(touch.enabled());
    hud.ui->TurnOnOffCrosshair();
    EXPECT_FALSE(hud.crosshair->activeSelf());
}

}  // namespace

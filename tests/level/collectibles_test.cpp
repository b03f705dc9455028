// Collectibles, the finish, the bonus area's exit and the sinking flag.

#include "level/collect_manager.hpp"
#include "level/collect_trigger.hpp"
#include "level/end_mario.hpp"
#include "level/end_trigger.hpp"
#include "level/flag_trigger.hpp"
#include "level_fixture.hpp"
#include "platform/core/time.hpp"
#include "platform/services/game_services.hpp"

using namespace eng;
using namespace leveltest;

namespace {

class Pickups : public LevelFixture {};

TEST_F(Pickups, OnlyThePlayerCollectsAndEachCountsOnce) {
    auto& counter = world.object("Counter").addComponent<CollectManager>();
    GameObject& a = world.object("A");
    GameObject& b = world.object("B");
    // The level's total is taken from this list, which does not contain the gem. That keeps
    // levelCount at 2 while totalCount moves only through the trigger.
    counter.collectables = {&a, &b};
    auto& gem = volume<CollectTrigger>("Gem", Vec3(0, 0, 0));
    // As a child the burst would be destroyed along with the gem, so it has to be detached and
    // switched on before the gem is removed.
    GameObject& burst = world.object("Burst", {}, &gem.transform());
    burst.setActive(false);
    gem.particles = &burst;
    BoxCollider& crate = mover("Crate", Vec3(-5, 0, 0), /*player=*/false);
    BoxCollider& player = mover("Player", Vec3(5, 0, 0));
    world.frames(1);
    EXPECT_EQ(counter.levelCount, 2);
    moveTo(crate, Vec3(0.f));
    EXPECT_EQ(counter.totalCount, 0);
    moveTo(player, Vec3(0.f));
    EXPECT_EQ(counter.totalCount, 1);
    world.frames(1);
    EXPECT_EQ(world.scene().find("Gem"), nullptr);
    EXPECT_TRUE(burst.activeSelf());  // let loose before the gem went
    EXPECT_EQ(burst.transform().parent(), nullptr);
    // Out and back over the spot where the gem stood: the count must not move a second time.
    moveTo(player, Vec3(5, 0, 0));
    moveTo(player, Vec3(0.f));
    EXPECT_EQ(counter.totalCount, 1);
}

TEST_F(Pickups, TheFinishEndsTheRunForWhateverEntersOutsideNetworkedPlay) {
    for (const char* mode : {"single", "network"}) {
        test::World w;
        w.engine().service<eng::Preferences>().setString("Mode", mode);
        // This flag marks the free run of "Roof" as finished. Without it the manager would turn
        // "single" into a free run, whose finish does not store the "Roof" key checked below.
        w.engine().service<eng::Preferences>().setInt("ChRoof", 1);
        UIController* ui = nullptr;
        GameManager* m = nullptr;
        {
            Scene::Batch batch(w.scene());
            ui = &w.object("HUD").addComponent<UIController>();
            m = &w.object("GameManager").addComponent<GameManager>();
            m->levelName = "Roof";
            auto& o = w.object("Finish");
            auto& c = o.addComponent<BoxCollider>();
            c.isTrigger = true;
            c.size = Vec3(2.f);
            o.addComponent<EndTrigger>();
        }
        // A plain crate, not marked as a player: the finish does not ask what entered it.
        auto& crate = w.object("Crate", Vec3(0, 0, -5)).addComponent<BoxCollider>();
        crate.kinematic = true;
        w.frames(1);
        // The run has to be started first, since the manager ignores a finish that comes before
        // the start.
        m->GameStart();
        crate.transform().setPosition(Vec3(0.f));
        w.steps(1);
        const bool network = std::string(mode) == "network";
        // A timed finish stores the level's key and pauses the game. In networked play the same
        // contact does neither.
        EXPECT_EQ(w.engine().service<eng::Preferences>().hasKey("Roof"), !network) << mode;
        EXPECT_EQ(w.engine().time().paused(), !network) << mode;
        (void)ui;
    }
}

// Counts what the game reports, as a platform's services would receive it.
class RecordingServices final : public GameServices {
  public:
    bool signedInFlag = false;
    std::vector<std::string> progress;
    bool signedIn() const override { return signedInFlag; }
    // The callback is never called; later code learns of the sign-in by asking signedIn().
    void signIn(ServiceCallback) override { signedInFlag = true; }
    void reportProgress(std::string_view id, double percent, ServiceCallback) override {
        // One entry per report, as the id, a space and the percentage cut to a whole number, so
        // 100.0 for "x" becomes "x 100".
        progress.push_back(std::string(id) + " " + std::to_string(int(percent)));
    }
    void reportScore(std::int64_t, std::string_view, ServiceCallback) override {}
    void setScoreOrder(std::string_view, ScoreOrder) override {}
    void showAchievementsUI() override {}
};

TEST_F(Pickups, BonusExitPutsAnyoneBackAndReportsEveryPassage) {
    // The engine takes ownership of the recorder. The cast back to its own type is needed to read
    // the progress list, which the service interface does not offer.
    auto& services = world.engine().setService<GameServices>(std::make_unique<RecordingServices>());
    auto& recorded = static_cast<RecordingServices&>(services);
    auto& exit = volume<EndMario>("Exit", Vec3(0, 40, 0));
    GameObject& back = world.object("Back", Vec3(3, 20, 100));
    exit.pos = &back;
    BoxCollider& crate = mover("Crate", Vec3(0, 40, -5), /*player=*/false);
    world.frames(1);
    moveTo(crate, Vec3(0, 40, 0));
    // The crate was placed at the exit's centre and is already at the return point when the move
    // is over, so no extra frame is needed.
    EXPECT_EQ(crate.transform().position(), Vec3(3, 20, 100));
    EXPECT_TRUE(recorded.progress.empty());  // signed out: nothing sent, nothing kept for later
    services.signIn();
    for (int passage = 0; passage < 2; ++passage) {
        world.steps(1);  // out at the return point, where the volume sees it leave
        moveTo(crate, Vec3(0, 40, 0));
    }
    // Two passages after signing in give two equal entries. The passage made while signed out adds
    // no third, and repeats are not merged.
    const std::string report = std::string(EndMario::kBonusAchievement) + " 100";
    EXPECT_EQ(recorded.progress, (std::vector<std::string>{report, report}));
}

TEST_F(Pickups, TheFlagSinksUntilBelowMinusThirteen) {
    auto& zone = volume<FlagTrigger>("FlagZone", Vec3(0, 0, 0));
    GameObject& pole = world.object("Pole", Vec3(0, 20, 0));
    GameObject& flag = world.object("Flag", {}, &pole.transform());
    // The pole stands at y = 20, so local and world heights differ. The limit of -13 applies to
    // the local height; in the world the flag is then still at about 7.
    flag.transform().setLocalPosition(Vec3(0.f));
    zone.flag = &flag;
    BoxCollider& crate = mover("Crate", Vec3(-5, 0, 0), /*player=*/false);
    BoxCollider& player = mover("Player", Vec3(5, 0, 0));
    world.frames(1);
    // The crate enters the same volume first and a whole second passes, showing that only a player
    // starts the flag.
    moveTo(crate, Vec3(0.f));
    world.seconds(1.0);
    EXPECT_EQ(flag.transform().localPosition().y, 0.f);
    moveTo(player, Vec3(0.f));
    world.seconds(1.0);
    // The flag sinks three units per second of game time.
    EXPECT_NEAR(flag.transform().localPosition().y, -3.f, 0.1f);
    // Sinking follows the game clock, so a second spent paused leaves the flag where it was.
    world.engine().time().setPaused(true);
    world.seconds(1.0);
    EXPECT_NEAR(flag.transform().localPosition().y, -3.f, 0.1f);
    world.engine().time().setPaused(false);
    // Five more seconds at full speed would take it from -3 to -18. It must stop at the first
    // frame that finds it below -13, hence the narrow band down to -13.1.
    world.seconds(5.0);
    const float rest = flag.transform().localPosition().y;
    EXPECT_LT(rest, -13.f);
    EXPECT_GT(rest, -13.1f);
    EXPECT_FALSE(zone.moveFlag);
    // Touched again while resting below: one frame's sink, then it stops.
    moveTo(player, Vec3(5, 0, 0));
    moveTo(player, Vec3(0.f));
    // Three frames are run so that a flag which kept sinking would end three steps lower instead
    // of one.
    world.frames(3);
    EXPECT_NEAR(flag.transform().localPosition().y, rest - 3.f * Time::kFixedDeltaTime, 0.005f);
}

}  // namespace

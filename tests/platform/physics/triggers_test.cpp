/*
 * Checks which enter, stay and exit notifications a trigger volume and its visitor receive. Each
 * test starts with a volume at the origin and a crate outside it, both carrying a Recorder whose
 * list of events is compared after the world has stepped. Moving an object reports nothing by
 * itself: the steps find the overlaps, so a test places the crate first and steps afterwards. The
 * later tests change the pair from inside a handler, switch parts off, or send a character
 * through.
 */
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

class Triggers : public PhysicsFixture {
  protected:
    // A 2 m trigger cube at the origin and a 1 m kinematic box that code moves around.
    void SetUp() override {
        volume = &box("Volume", Vec3(0, 0, 0), Vec3(2, 2, 2), 0, true);
        volumeLog = &volume->gameObject().addComponent<Recorder>();
        mover = &box("Crate", Vec3(-5, 0, 0), Vec3(1, 1, 1));
        mover->kinematic = true;
        moverLog = &mover->gameObject().addComponent<Recorder>();
    }
    void placeMover(float x) {
        // One step per placement means one round of notifications, so the tests can match each
        // call with one event.
        mover->transform().setPosition(Vec3(x, 0, 0));
        world.steps(1);
    }
    eng::BoxCollider* volume = nullptr;
    eng::BoxCollider* mover = nullptr;
    Recorder* volumeLog = nullptr;
    Recorder* moverLog = nullptr;
};

TEST_F(Triggers, EnterOnceStayWhileInsideExitOnceToBothSides) {
    placeMover(-3);
    // The volume spans x -1 to 1 and the crate reaches 0.5 to each side, so at -1.4 its right face
    // is at -0.9, 0.1 inside. At 0.5 it is still inside, at 3 it is out, and the last placement
    // must not repeat the exit.
    placeMover(-1.4f);  // overlapping the volume's face
    placeMover(0);
    placeMover(0.5f);
    placeMover(3);
    placeMover(5);
    const std::vector<std::string> volumeSaw = {"enter Crate", "stay Crate", "stay Crate", "exit Crate"};
    const std::vector<std::string> crateSaw = {"enter Volume", "stay Volume", "stay Volume", "exit Volume"};
    EXPECT_EQ(volumeLog->events, volumeSaw);
    EXPECT_EQ(moverLog->events, crateSaw);
}

TEST_F(Triggers, StayIsReportedEveryStepWhileStill) {
    placeMover(0);
    // The step inside placeMover gave the enter and no stay, so four more steps give exactly four
    // stays.
    world.steps(4);
    EXPECT_EQ(volumeLog->count("enter Crate"), 1);
    EXPECT_EQ(volumeLog->count("stay Crate"), 4);
    EXPECT_EQ(volumeLog->count("exit Crate"), 0);
}

TEST_F(Triggers, StaticGeometryTouchingAVolumeReportsNothing) {
    // The wall spans x 0.7 to 1.7, so it overlaps the volume by 0.3. Unlike the crate, it is not
    // made kinematic.
    auto& wall = box("Wall", Vec3(1.2f, 0, 0), Vec3(1, 4, 4));  // cuts into the volume
    auto& wallLog = wall.gameObject().addComponent<Recorder>();
    world.steps(3);
    EXPECT_TRUE(volumeLog->events.empty());
    EXPECT_TRUE(wallLog.events.empty());
}

TEST_F(Triggers, DestroyedOrDeactivatedInsideGivesNoStaleNotification) {
    enum Leave { kDestroy, kDeactivate, kDisable };
    struct Case {
        const char* name;
        Leave leave;
    } cases[] = {{"destroyed", kDestroy}, {"deactivated", kDeactivate}, {"collider disabled", kDisable}};
    for (const auto& c : cases) {
        // Each round needs a new pair, because the last one destroyed its own. SetUp points the
        // fixture's members at the new objects, whose logs are empty.
        SetUp();
        placeMover(0);
        ASSERT_EQ(volumeLog->count("enter Crate"), 1) << c.name;
        // Dropping the enter leaves room for nothing but what is reported after the crate has
        // gone.
        volumeLog->events.clear();
        // Taken while the crate still exists: the raw pointer says nothing about a destroyed
        // object, while the handle can be tested in the cleanup below, which destroys the crate
        // just where the round left it alive.
        eng::Handle<eng::GameObject> moverObject(mover->gameObject());
        if (c.leave == kDestroy) world.scene().destroy(mover->gameObject());
        if (c.leave == kDeactivate) mover->gameObject().setActive(false);
        if (c.leave == kDisable) mover->setEnabled(false);
        world.steps(3);
        EXPECT_TRUE(volumeLog->events.empty()) << c.name << ": " << volumeLog->events.size();
        world.scene().destroy(volume->gameObject());
        if (moverObject) world.scene().destroy(*moverObject);
        world.steps(1);
    }
}

TEST_F(Triggers, ComingBackAfterADeactivationEntersAgain) {
    placeMover(0);
    mover->gameObject().setActive(false);
    world.steps(2);
    mover->gameObject().setActive(true);
    world.steps(1);
    // Deactivation ends the overlap without an exit, so the return counts as a new visit: two
    // enters and no exit.
    EXPECT_EQ(volumeLog->count("enter Crate"), 2);
    EXPECT_EQ(volumeLog->count("exit Crate"), 0);
}

TEST_F(Triggers, IgnoredPairsExchangeNothing) {
    physics().ignoreCollision(*volume, *mover);
    // Asked with the two swapped, since an ignored pair has no order.
    EXPECT_TRUE(physics().collisionIgnored(*mover, *volume));
    placeMover(0);
    placeMover(5);
    EXPECT_TRUE(volumeLog->events.empty());
    physics().ignoreCollision(*volume, *mover, false);
    // The crate was left outside at 5, so this is a plain entry with the pair no longer ignored.
    placeMover(0);
    EXPECT_EQ(volumeLog->count("enter Crate"), 1);
}

TEST_F(Triggers, HandlerThatTeleportsTheVisitorSeesItLeave) {
    struct Teleport : eng::Component {
        void onTriggerEnter(eng::Collider& other) override { other.transform().setPosition(Vec3(50, 0, 0)); }
    };
    volume->gameObject().addComponent<Teleport>();
    placeMover(0);
    // The handler ran during the step, and the step must not put the crate back where it was.
    EXPECT_NEAR(mover->transform().position().x, 50.f, 1e-6f);
    world.steps(1);
    EXPECT_EQ(volumeLog->count("exit Crate"), 1);
    // The collider has to follow the teleport as well: a ray from x = 40 finds it at its new
    // place.
    EXPECT_EQ(physics().raycast(Vec3(40, 0, 0), Vec3(1, 0, 0)).collider.get(), mover);
}

TEST_F(Triggers, AVolumeThatDestroysItselfStillTellsTheVisitorOnceThenNothing) {
    struct TakeOnce : eng::Component {
        void onTriggerEnter(eng::Collider&) override { scene().destroy(gameObject()); }
    };
    volume->gameObject().addComponent<TakeOnce>();
    // Two steps inside one frame: the second must not report a volume that is going away.
    mover->transform().setPosition(Vec3(0, 0, 0));
    // placeMover would run a single step, so the crate is placed directly and one longer frame is
    // run.
    world.engine().frame(0.04);
    EXPECT_EQ(moverLog->count("enter Volume"), 1);
    EXPECT_EQ(moverLog->count("stay Volume"), 0);
    world.steps(2);
    // The enter is still the sole entry, so the destroyed volume has not sent an exit either.
    EXPECT_EQ(moverLog->events.size(), 1u);
}

TEST_F(Triggers, DisabledComponentsAreNotCalled) {
    volumeLog->setEnabled(false);
    placeMover(0);
    EXPECT_TRUE(volumeLog->events.empty());
    EXPECT_EQ(moverLog->count("enter Volume"), 1);
}

TEST_F(Triggers, CharacterEnteringAVolumeReportsToBothSides) {
    floor(Vec3(0, -1, 0));
    auto& cc = character(Vec3(-4, -1, 0));
    auto& playerLog = cc.gameObject().addComponent<Recorder>();
    for (int i = 0; i < 40; ++i) {
        // Forty moves of 0.25 m lead from x = -4 to 6, right through the volume, while the small
        // downward part holds the character on the floor. Each move is followed by a step, which
        // is what reports the overlap.
        cc.move(Vec3(0.25f, -0.05f, 0));
        world.steps(1);
    }
    EXPECT_EQ(volumeLog->count("enter Player"), 1);
    EXPECT_EQ(volumeLog->count("exit Player"), 1);
    EXPECT_EQ(playerLog.count("enter Volume"), 1);
    EXPECT_EQ(playerLog.count("exit Volume"), 1);
    EXPECT_GT(playerLog.count("stay Volume"), 0);
    // The character went straight through: triggers never block it.
    EXPECT_GT(cc.transform().position().x, 5.f);
}

TEST_F(Triggers, EntersAreTraced) {
    std::vector<std::string> lines;
    const int id = world.engine().trace().addListener([&](const std::string& l) { lines.push_back(l); });
    placeMover(0);
    // The listener writes to a local vector, so it has to go before that vector does.
    world.engine().trace().removeListener(id);
    int enters = 0;
    for (auto& l : lines)
        if (l.find("trigger_enter") != std::string::npos && l.find("/Volume") != std::string::npos &&
            l.find("/Crate") != std::string::npos)
            ++enters;
    EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace physics_test

/*
 * Exercises a player's event handler: activities that start and stop under conditions and time
 * limits, messages, values with a single provider, and named states that lay presets over
 * component fields. A listener component names the events it wants in bindEvents, and the handler
 * connects the two when both sit on one object, whichever was added first. The tests drive the
 * handler's public events and then read what the listener recorded or how its fields changed.
 * Where timing or a removal matters, the world is advanced by seconds or frames before the result
 * is checked.
 */
#include "platform/framework/event_handler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/fp_component.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/field_values.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Records what the handler asked of it; its rules are switchable.
class Listener : public FPComponent {
  public:
    std::vector<std::string> calls;
    bool allowRun = true;
    bool allowStopRun = true;
    // Starts at a value that none of the tests sends, so a message that never arrived can be told
    // from one that did.
    float lastImpact = -1;
    Vec3 velocity{1, 2, 3};
    float speed = 1;  // a tuning field for the state tests
    float height = 2;

    void bindEvents(EventBinder& b) override {
        b.canStart("Run", &Listener::CanStart_Run);
        b.canStop("Run", &Listener::CanStop_Run);
        b.onStart("Run", &Listener::OnStart_Run);
        b.onStop("Run", &Listener::OnStop_Run);
        b.onMessage("FallImpact", &Listener::OnMessage_FallImpact);
        b.value("Velocity", &Listener::OnValue_Velocity, &Listener::OnValue_SetVelocity);
        // A second binding of the same callback under a different name. If it ended up on Run, one
        // Run.start() would record "start" twice and the exact comparisons of calls would fail.
        b.onStart("NoSuchActivity", &Listener::OnStart_Run);
    }
    virtual bool CanStart_Run() { return allowRun; }
    bool CanStop_Run() { return allowStopRun; }
    // Virtual because bindEvents passes &Listener::OnStart_Run: a call through a pointer to a
    // virtual member reaches the override, so a subclass changes the effect without binding
    // anything itself.
    virtual void OnStart_Run() { calls.push_back("start"); }
    void OnStop_Run() { calls.push_back("stop"); }
    void OnMessage_FallImpact(float f) { lastImpact = f; }
    Vec3 OnValue_Velocity() const { return velocity; }
    void OnValue_SetVelocity(Vec3 v) { velocity = v; }

    // The names given here are the keys the JSON presets use, so a preset can change only what is
    // listed. The starting values, speed 1 and height 2, are what the state tests expect to get
    // back once every preset is off.
    void fields(Fields& f) override {
        FPComponent::fields(f);
        f("speed", speed);
        f("height", height);
    }
};

class DerivedListener : public Listener {
  public:
    void OnStart_Run() override { calls.push_back("derived start"); }
};

// Borrowed pointers into the world that made the objects; nothing here owns them. The listener is
// held by its base type so that a DerivedListener fits as well.
struct Player {
    GameObject* root;
    FPPlayerEventHandler* handler;
    Listener* listener;
};

class EventHandlerTest : public ::testing::Test {
  protected:
    test::World world;

    // Adds the handler before the listener, so the listener binds as it arrives. A separate test
    // covers the opposite order.
    template <class L = Listener>
    Player makePlayer() {
        GameObject& go = world.object("Player");
        auto& h = go.addComponent<FPPlayerEventHandler>();
        auto& l = go.addComponent<L>();
        return {&go, &h, &l};
    }
};

TEST_F(EventHandlerTest, TryStartHonoursEveryConditionAndTheActiveFlag) {
    Player p = makePlayer();
    p.listener->allowRun = false;
    EXPECT_FALSE(p.handler->Run.tryStart());
    EXPECT_FALSE(p.handler->Run.active());

    // A second condition bound from code: both must hold.
    bool second = false;
    p.handler->Run.addStartCondition({}, [&] { return second; });
    p.listener->allowRun = true;
    EXPECT_FALSE(p.handler->Run.tryStart());
    // The bound lambda holds a reference, so changing the variable changes the condition's answer
    // at the next attempt without binding again.
    second = true;
    EXPECT_TRUE(p.handler->Run.tryStart());
    EXPECT_TRUE(p.handler->Run.active());

    // Already active: neither the try form nor the plain one starts it again.
    EXPECT_FALSE(p.handler->Run.tryStart());
    p.handler->Run.start();
    // Five attempts were made and one got through, so a refused attempt must not run the start
    // effects either.
    EXPECT_EQ(p.listener->calls, (std::vector<std::string>{"start"}));
}

TEST_F(EventHandlerTest, UnconditionalFormsIgnoreConditions) {
    Player p = makePlayer();
    p.listener->allowRun = false;
    p.listener->allowStopRun = false;
    p.handler->Run.start();
    EXPECT_TRUE(p.handler->Run.active());
    // tryStop asks allowStopRun and is refused, which shows that the condition is really bound;
    // the setActive(false) that follows gets past the same condition.
    EXPECT_FALSE(p.handler->Run.tryStop());
    EXPECT_TRUE(p.handler->Run.active());
    p.handler->Run.setActive(false);  // same as stop
    EXPECT_FALSE(p.handler->Run.active());
    p.handler->Run.stop();  // stopping an idle activity runs nothing
    EXPECT_EQ(p.listener->calls, (std::vector<std::string>{"start", "stop"}));
}

// One row of the timing table. The second wait counts from the stop that took effect, which is the
// plain stop() when tryStop was refused.
struct TimingCase {
    const char* name;
    float minDuration, minPause;
    double waitAfterStart;  // seconds before tryStop
    bool stopSucceeds;
    double waitAfterStop;  // seconds before tryStart again
    bool restartSucceeds;
};

TEST_F(EventHandlerTest, MinimumDurationAndPause) {
    const TimingCase cases[] = {
        {"no limits", 0, 0, 0, true, 0, true},
        {"stop too early", 0.5f, 0, 0.2, false, 0, true},
        {"stop after duration", 0.5f, 0, 0.6, true, 0, true},
        {"restart inside pause", 0, 1.0f, 0, true, 0.5, false},
        {"restart after pause", 0, 1.0f, 0, true, 1.1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own world and handler, so the start and stop times of one row cannot
        // affect the limits checked in the next.
        test::World w;
        GameObject& go = w.object("Player");
        auto& h = go.addComponent<FPPlayerEventHandler>();
        h.Jump.MinDuration = c.minDuration;
        h.Jump.MinPause = c.minPause;
        ASSERT_TRUE(h.Jump.tryStart());
        w.seconds(c.waitAfterStart);
        EXPECT_EQ(h.Jump.tryStop(), c.stopSucceeds);
        // A refused row must still end the activity, or the tryStart below would fail because Jump
        // is active and say nothing about MinPause. With a pause of 1.0, for example, a wait of
        // 0.5 s refuses the restart and 1.1 s allows it.
        if (!c.stopSucceeds) {
            h.Jump.stop();  // the plain stop is never refused
            EXPECT_FALSE(h.Jump.active());
        }
        w.seconds(c.waitAfterStop);
        EXPECT_EQ(h.Jump.tryStart(), c.restartSucceeds);
    }
}

// A stop refused only for the minimum duration is tried again once the duration has passed;
// one refused by a stop condition is not, and a plain stop forgets it.
TEST(ActivityTiming, AStopRefusedForTheMinimumDurationIsRetriedWhenItHasPassed) {
    test::World w;
    GameObject& go = w.object("Player");
    auto& h = go.addComponent<FPPlayerEventHandler>();
    w.frames(1);
    h.Jump.MinDuration = 0.1f;
    ASSERT_TRUE(h.Jump.tryStart());
    EXPECT_FALSE(h.Jump.tryStop());
    EXPECT_TRUE(h.Jump.stopPending());
    w.seconds(0.05);
    EXPECT_TRUE(h.Jump.active());
    // The first wait of 0.05 s lies inside the 0.1 s limit; this one brings the total to 0.12 s,
    // so the pending stop is carried out without another call to tryStop.
    w.seconds(0.07);
    EXPECT_FALSE(h.Jump.active());

    bool canStop = false;
    h.Jump.addStopCondition({}, [&] { return canStop; });
    ASSERT_TRUE(h.Jump.tryStart());
    // Refused for the duration, as it comes straight after the start, so a retry is left pending.
    // When that retry comes, the stop condition answers no.
    EXPECT_FALSE(h.Jump.tryStop());
    w.seconds(0.2);
    EXPECT_TRUE(h.Jump.active());  // retried once, and the condition still refuses
    EXPECT_FALSE(h.Jump.stopPending());
    canStop = true;
    // Letting the condition pass now has no effect: the single retry is used up, so the activity
    // runs on until stop() ends it.
    w.seconds(0.2);
    EXPECT_TRUE(h.Jump.active());
    h.Jump.stop();

    // The condition allows stopping by now, so the refusal below comes from the duration alone and
    // leaves a retry pending for the plain stop to cancel.
    ASSERT_TRUE(h.Jump.tryStart());
    EXPECT_FALSE(h.Jump.tryStop());
    h.Jump.stop();
    EXPECT_FALSE(h.Jump.stopPending());
}

TEST_F(EventHandlerTest, DisablingUnbindsAndEnablingBindsAgain) {
    Player p = makePlayer();
    p.listener->allowRun = false;
    EXPECT_EQ(p.handler->Run.startConditionCount(), 1u);
    p.listener->setEnabled(false);
    EXPECT_EQ(p.handler->Run.startConditionCount(), 0u);
    EXPECT_FALSE(p.handler->Velocity.hasProvider());
    EXPECT_TRUE(p.handler->Run.tryStart());  // its refusing rule is gone
    EXPECT_TRUE(p.listener->calls.empty());  // and so is its start effect
    // Clears the active flag, so the refusal after enabling again can only come from the
    // listener's own condition. The stop effect is unbound at this point and adds nothing to
    // calls.
    p.handler->Run.stop();

    p.listener->setEnabled(true);
    EXPECT_FALSE(p.handler->Run.tryStart());
    p.listener->allowRun = true;
    EXPECT_TRUE(p.handler->Run.tryStart());
    EXPECT_EQ(p.listener->calls, (std::vector<std::string>{"start"}));
    EXPECT_EQ(p.handler->Run.startCallbackCount(), 1u);  // bound once, not twice
}

TEST_F(EventHandlerTest, ComponentsAddedBeforeTheHandlerBindWhenItArrives) {
    GameObject& go = world.object("Player");
    auto& l = go.addComponent<Listener>();
    auto& h = go.addComponent<FPPlayerEventHandler>();
    // The handler has to look for components already on its object when it arrives, since this
    // listener had no handler to bind to when it was added.
    EXPECT_TRUE(h.isRegistered(l));
    h.Run.start();
    EXPECT_EQ(l.calls, (std::vector<std::string>{"start"}));
}

TEST_F(EventHandlerTest, OverriddenHandlersRun) {
    Player p = makePlayer<DerivedListener>();
    p.handler->Run.start();
    EXPECT_EQ(p.listener->calls, (std::vector<std::string>{"derived start"}));
}

TEST_F(EventHandlerTest, DestroyedComponentsAreNeverCalled) {
    Player p = makePlayer();
    world.scene().destroy(*p.listener);
    // Lets a frame pass so that a removal put off to the end of the frame is done before the
    // checks. The listener pointer must not be used after this.
    world.frames(1);
    EXPECT_TRUE(p.handler->Run.tryStart());
    p.handler->FallImpact.send(0.3f);
    // The provider went with its component, so the read gives zero and not the listener's {1, 2,
    // 3}.
    EXPECT_EQ(p.handler->Velocity.get(), Vec3(0));
}

TEST_F(EventHandlerTest, ValuesHaveOneProvider) {
    Player p = makePlayer();
    EXPECT_EQ(p.handler->Velocity.get(), Vec3(1, 2, 3));
    p.handler->Velocity.set({4, 5, 6});
    EXPECT_EQ(p.listener->velocity, Vec3(4, 5, 6));

    // Without a provider: zero on read, writes dropped.
    EXPECT_FALSE(p.handler->Position.hasProvider());
    p.handler->Position.set({1, 1, 1});
    EXPECT_EQ(p.handler->Position.get(), Vec3(0));

    // A later provider replaces the first.
    p.handler->Velocity.provide({}, [] { return Vec3(9); });
    EXPECT_EQ(p.handler->Velocity.get(), Vec3(9));
    // The new provider has a getter only, and the listener's setter was dropped along with its
    // getter. Keeping it would send writes to one component and take reads from another.
    EXPECT_FALSE(p.handler->Velocity.writable());
}

TEST_F(EventHandlerTest, MessagesCarryTheirArguments) {
    Player p = makePlayer();
    p.handler->FallImpact.send(0.25f);
    EXPECT_FLOAT_EQ(p.listener->lastImpact, 0.25f);

    int stops = 0;
    p.handler->Stop.add({}, [&] { ++stops; });
    p.handler->Stop.send();
    p.handler->Stop.send();
    EXPECT_EQ(stops, 2);

    std::optional<DamageInfo> flash;
    bool flashed = false;
    p.handler->HUDDamageFlash.add({}, [&](const std::optional<DamageInfo>& d) {
        flash = d;
        flashed = true;
    });
    p.handler->HUDDamageFlash.send(DamageInfo{0.4f, {}});
    ASSERT_TRUE(flash.has_value());
    EXPECT_FLOAT_EQ(flash->damage, 0.4f);
    // An empty optional is a message in its own right: the callback must run and overwrite the
    // stored damage, or flash would still hold 0.4.
    p.handler->HUDDamageFlash.send(std::nullopt);
    EXPECT_TRUE(flashed);
    EXPECT_FALSE(flash.has_value());
}

// A texture value (the name of the wall's texture) with a setter taking a reference.
class TextureProvider : public FPComponent {
  public:
    std::string texture = "brick";
    void bindEvents(EventBinder& b) override {
        // This setter takes a const reference where Listener's takes its Vec3 by value; the binder
        // has to accept both forms.
        b.value("WallTexture", &TextureProvider::OnValue_WallTexture, &TextureProvider::set);
    }
    std::string OnValue_WallTexture() const { return texture; }
    void set(const std::string& t) { texture = t; }
};

// Adds one event of each kind to those of the base handler. Each member is declared in the
// constructor, so its name can already be looked up when components bind to it.
class ParkourishHandler : public FPPlayerEventHandler {
  public:
    Activity WallRun{"WallRun"};
    Message<> ClimbingLedge{"ClimbingLedge"};
    Value<std::string> WallTexture{"WallTexture"};
    ParkourishHandler() {
        declare(WallRun);
        declare(ClimbingLedge);
        declare(WallTexture);
        // Ties the state named "WallRun" to the activity, so the listener's preset of that name
        // goes on at start and comes off at stop.
        bindStateToActivity(WallRun);
    }
};

TEST_F(EventHandlerTest, DerivedHandlersDeclareMoreEvents) {
    GameObject& go = world.object("Player");
    auto& h = go.addComponent<ParkourishHandler>();
    auto& t = go.addComponent<TextureProvider>();
    auto& l = go.addComponent<Listener>();
    l.addState("WallRun", FieldValues::fromJson(R"({"speed": 9})"));
    EXPECT_EQ(h.WallTexture.get(), "brick");
    h.WallTexture.set("metal");
    EXPECT_EQ(t.texture, "metal");
    // The lookup returns the address of the member itself, so code that knows only the name works
    // on the same activity as code that uses the field.
    EXPECT_EQ(h.activity("WallRun"), &h.WallRun);
    EXPECT_EQ(h.message<>("ClimbingLedge"), &h.ClimbingLedge);
    EXPECT_EQ(h.value<float>("WallTexture"), nullptr);  // asked with the wrong type
    h.WallRun.start();
    EXPECT_FLOAT_EQ(l.speed, 9);
    h.setState("Default");  // the running activity keeps its state
    EXPECT_FLOAT_EQ(l.speed, 9);
    h.WallRun.stop();
    EXPECT_FLOAT_EQ(l.speed, 1);
}

// Binds to real event names with the wrong types: FallImpact carries a float and Velocity is a
// Vec3. This still compiles because events are matched by name, which leaves the mismatch to be
// found at run time.
class WrongTypes : public FPComponent {
  public:
    void bindEvents(EventBinder& b) override {
        b.onMessage("FallImpact", &WrongTypes::OnMessage_FallImpact);
        b.value("Velocity", &WrongTypes::OnValue_Velocity);
    }
    void OnMessage_FallImpact(int) {}
    float OnValue_Velocity() { return 1; }
};

TEST_F(EventHandlerTest, MismatchedHandlerTypesAreReportedAndSkipped) {
    // Has to exist before the components are added, because binding, and with it the report,
    // happens while they are being added.
    LogCapture log;
    GameObject& go = world.object("Player");
    auto& h = go.addComponent<FPPlayerEventHandler>();
    go.addComponent<WrongTypes>();
    EXPECT_TRUE(log.contains("FallImpact"));
    EXPECT_TRUE(log.contains("Velocity"));
    EXPECT_EQ(h.FallImpact.listenerCount(), 0u);
    EXPECT_FALSE(h.Velocity.hasProvider());
}

TEST_F(EventHandlerTest, SetWeaponCarriesItsIndexAndEndsAtOnce) {
    Player p = makePlayer();
    int seen = -1;
    // Start callbacks take no parameters, so the index is read from the activity, where it must be
    // set before the callbacks run.
    p.handler->SetWeapon.addStartCallback({}, [&] { seen = p.handler->SetWeapon.argumentInt(); });
    EXPECT_TRUE(p.handler->SetWeapon.tryStart(2));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(p.handler->CurrentWeaponIndex.get(), 2);
    EXPECT_FALSE(p.handler->SetWeapon.active());
    // Works without a stop in between because the activity ended itself. Index 0 must be stored
    // like any other and not be taken for a missing argument.
    EXPECT_TRUE(p.handler->SetWeapon.tryStart(0));
    EXPECT_EQ(p.handler->CurrentWeaponIndex.get(), 0);
}

TEST_F(EventHandlerTest, CallbacksMayUnbindWhileTheyRun) {
    Player p = makePlayer();
    int after = 0;
    // Run has three start callbacks, and this one removes the listener's while start() is still
    // going through them. The third must run all the same, and two remain afterwards.
    p.handler->Run.addStartCallback({}, [&] { p.listener->setEnabled(false); });
    p.handler->Run.addStartCallback({}, [&] { ++after; });
    p.handler->Run.start();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(p.handler->Run.startCallbackCount(), 2u);
}

TEST_F(EventHandlerTest, TraceReportsActivitiesAndMessages) {
    std::vector<std::string> lines;
    const int listener =
        world.engine().trace().addListener([&](const std::string& l) { lines.push_back(l); });
    Player p = makePlayer();
    p.handler->Jump.start();
    p.handler->Jump.stop();
    p.handler->FallImpact.send(0.5f);
    // Both fragments must be in the same trace line, which ties the kind of entry to its name
    // without fixing the rest of the format.
    auto has = [&](const std::string& a, const std::string& b) {
        for (auto& l : lines)
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("activity_start", "\"Jump\""));
    EXPECT_TRUE(has("activity_stop", "\"Jump\""));
    EXPECT_TRUE(has("\"message\"", "\"FallImpact\""));
    // The callback refers to the local vector, while the fixture's world outlives this function,
    // so it must be removed before the vector goes.
    world.engine().trace().removeListener(listener);
}

// --- states ---

FieldValues values(const char* json) {
    return FieldValues::fromJson(json);
}

TEST_F(EventHandlerTest, ActivityStateAppliesWhileItRuns) {
    Player p = makePlayer();
    p.listener->addState("Run", values(R"({"speed": 3})"));
    p.handler->Run.start();
    EXPECT_FLOAT_EQ(p.listener->speed, 3);
    p.handler->Run.stop();
    EXPECT_FLOAT_EQ(p.listener->speed, 1);
}

// Fixes the order inside start(): the state is applied first and the callbacks run second. The
// other way round, seen would be 1.
TEST_F(EventHandlerTest, StartEffectsSeeTheStateAlreadyApplied) {
    Player p = makePlayer();
    p.listener->addState("Run", values(R"({"speed": 3})"));
    float seen = 0;
    p.handler->Run.addStartCallback({}, [&] { seen = p.listener->speed; });
    p.handler->Run.start();
    EXPECT_FLOAT_EQ(seen, 3);
}

// Crouch is listed first but started last, which shows that the place in the list decides and not
// the order of starting. With both on, speed is 3 and height 1; without Run, speed falls back to
// Crouch's 0.5; without both, the fields return to 1 and 2.
TEST_F(EventHandlerTest, PresetsStackInListOrderAndUndoCleanly) {
    Player p = makePlayer();
    p.listener->addState("Crouch", values(R"({"speed": 0.5, "height": 1})"));
    p.listener->addState("Run", values(R"({"speed": 3})"));
    p.handler->Run.start();
    p.handler->Crouch.start();
    EXPECT_FLOAT_EQ(p.listener->speed, 3);  // Run comes later in the list, so it wins
    EXPECT_FLOAT_EQ(p.listener->height, 1);
    p.handler->Run.stop();
    EXPECT_FLOAT_EQ(p.listener->speed, 0.5f);
    p.handler->Crouch.stop();
    EXPECT_FLOAT_EQ(p.listener->speed, 1);
    EXPECT_FLOAT_EQ(p.listener->height, 2);
}

TEST_F(EventHandlerTest, DefaultDropsStatesNoActivityHolds) {
    Player p = makePlayer();
    p.listener->addState("Fall", values(R"({"height": 0.5})"));
    p.listener->addState("Run", values(R"({"speed": 3})"));
    p.handler->Run.start();
    // Turns the state on directly, without starting an activity, so nothing holds it when
    // "Default" is set. Run's state is held by its running activity and stays.
    p.handler->setState("Fall", true);
    p.listener->speed = 7;  // written by game code meanwhile
    EXPECT_FLOAT_EQ(p.listener->height, 0.5f);
    p.handler->setState("Default");
    EXPECT_FLOAT_EQ(p.listener->height, 2);
    EXPECT_FALSE(p.listener->stateEnabled("Fall"));
    EXPECT_TRUE(p.listener->stateEnabled("Run"));
    // The state change applies the remaining preset again, so the 7 written directly gives way to
    // Run's 3. Code should not expect a direct write to last in a field that an active preset
    // covers.
    EXPECT_FLOAT_EQ(p.listener->speed, 3);
}

TEST_F(EventHandlerTest, StatesReachChildrenButNotDisabledComponents) {
    Player p = makePlayer();
    GameObject& child = world.object("Camera", {}, &p.root->transform());
    auto& childListener = child.addComponent<Listener>();
    auto& off = child.addComponent<Listener>();
    off.setEnabled(false);
    // The disabled listener gets the preset too, so its unchanged speed is due to being disabled
    // and not to having nothing to apply.
    for (Listener* l : {p.listener, &childListener, &off})
        l->addState("Zoom", values(R"({"speed": 5})"));
    p.handler->setState("Zoom", true);
    EXPECT_FLOAT_EQ(p.listener->speed, 5);
    EXPECT_FLOAT_EQ(childListener.speed, 5);
    EXPECT_FLOAT_EQ(off.speed, 1);
    // Without recursion only the player's own object is switched, so the child keeps its preset
    // and its speed of 5.
    p.handler->setState("Zoom", false, /*recursive=*/false);
    EXPECT_FLOAT_EQ(p.listener->speed, 1);
    EXPECT_FLOAT_EQ(childListener.speed, 5);
}

TEST_F(EventHandlerTest, ABrokenPresetIsReportedAndLeavesTheFieldAlone) {
    LogCapture log;
    Player p = makePlayer();
    // Only the speed entry has a type its float field cannot take. It is skipped by itself, and
    // the height entry must still be applied and later undone.
    p.listener->addState("Run", values(R"({"speed": "fast", "height": 3})"));
    p.handler->Run.start();
    EXPECT_FLOAT_EQ(p.listener->speed, 1);
    EXPECT_FLOAT_EQ(p.listener->height, 3);  // the rest of the preset still applies
    EXPECT_TRUE(log.contains("speed"));
    p.handler->Run.stop();
    EXPECT_FLOAT_EQ(p.listener->height, 2);
}

}  // namespace

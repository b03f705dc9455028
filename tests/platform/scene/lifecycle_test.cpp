/*
 * Pins down the order in which the engine calls a component's steps and the moment at which
 * destroyed things vanish. Recorder components append to one shared list while test::World drives
 * the frames, and the tests compare that list with the expected sequence. Tests that measure one
 * stretch clear the list first, so the awake and enable calls of the set-up stay out of it. The
 * last tests turn to handles, lookup by tag or path, and transforms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.hpp"
#include "platform/scene/registry.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Shared by the recorders of a test, so the entries show the order across objects. It is global
// because handlers still write to it while their component is being destroyed.
std::vector<std::string> g_calls;

// Records every step it receives as "name:step".
class Recorder : public Component {
  public:
    // Entries made before a test assigns its own label read "r:awake" and "r:enable".
    std::string label = "r";
    void awake() override { g_calls.push_back(label + ":awake"); }
    void onEnable() override { g_calls.push_back(label + ":enable"); }
    void start() override { g_calls.push_back(label + ":start"); }
    void fixedUpdate() override { g_calls.push_back(label + ":fixed"); }
    void update() override { g_calls.push_back(label + ":update"); }
    void lateUpdate() override { g_calls.push_back(label + ":late"); }
    void onDisable() override { g_calls.push_back(label + ":disable"); }
    void onDestroy() override { g_calls.push_back(label + ":destroy"); }
    void fields(Fields& f) override { f("label", label); }
};

class LifecycleTest : public testing::Test {
  protected:
    // Being global, the list would otherwise carry entries over from the test before.
    void SetUp() override { g_calls.clear(); }
    Recorder& add(GameObject& o, std::string label) {
        auto& r = o.addComponent<Recorder>();
        r.label = std::move(label);
        return r;
    }
    test::World world;
};

}  // namespace

TEST_F(LifecycleTest, OneFrameRunsTheStepsInOrder) {
    auto& a = world.object("A");
    auto& b = world.object("B");
    // The label is set after addComponent, so awake and enable record the default label.
    add(a, "a");
    add(b, "b");
    g_calls.clear();
    world.engine().frame(0.02);  // exactly one fixed step
    // A step finishes for both components before the next step begins, so both starts come before
    // the first fixed update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:start", "b:start", "a:fixed", "b:fixed", "a:update",
                                                 "b:update", "a:late", "b:late"}));
    g_calls.clear();
    world.engine().frame(0.0);  // a frame that owes no fixed step
    // No start entries here: a component starts once, in its first frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, ActivationFollowsParents) {
    auto& parent = world.object("Parent");
    auto& child = world.object("Child", {}, &parent.transform());
    auto& r = add(child, "c");
    world.frames(1);
    g_calls.clear();

    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag stays true; it is inactive through its parent alone, and that is enough
    // to disable its component.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(r.isActiveAndEnabled());
    world.frames(1);
    // The disable came from setActive itself, and the frame after it added no update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));

    g_calls.clear();
    // Switching the child off under an inactive parent changes nothing in effect, so no second
    // disable is sent. The parent's return then brings no enable, because the child now holds
    // itself back.
    child.setActive(false);
    parent.setActive(true);  // child still inactive by itself
    EXPECT_TRUE(g_calls.empty());
    child.setActive(true);
    // The enable arrives inside setActive, with no frame run in between.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:enable"}));

    g_calls.clear();
    r.setEnabled(false);
    world.frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:disable"}));
}

TEST_F(LifecycleTest, AwakeWaitsForTheFirstActivationAndStartForTheFirstFrame) {
    auto& o = world.object("O");
    // The object must be inactive before the component is added, or awake would run inside
    // addComponent.
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    r.setEnabled(false);
    o.setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:awake"}));  // awake runs even when disabled
    world.frames(2);
    // Two frames add neither start nor update while the component is disabled.
    EXPECT_EQ(g_calls.size(), 1u);
    // Enabling records "r:enable" at once, but start waits for the next frame and comes just
    // before that frame's update.
    r.setEnabled(true);
    world.engine().frame(0.0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update", "r:late"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto& o = world.object("Doomed");
    auto& child = world.object("Child", {}, &o.transform());
    add(o, "o");
    add(child, "c");
    // Two handles, because destroying the parent has to empty the child's as well.
    Handle<GameObject> handle(o), childHandle(child);
    world.frames(1);
    g_calls.clear();

    world.scene().destroy(o);
    EXPECT_TRUE(handle);  // still there until the frame ends
    world.engine().frame(0.0);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    // The doomed objects still get their update and late update in this frame. Afterwards the
    // whole subtree is disabled, parent first, before the first destroy handler runs.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"o:update", "c:update", "o:late", "c:late", "o:disable",
                                                 "c:disable", "o:destroy", "c:destroy"}));
    EXPECT_EQ(world.scene().find("/Doomed"), nullptr);
    EXPECT_EQ(world.scene().componentCount(), 0u);
}

// Components that take part in one step only, among ones that take part in all: the scene
// stops asking them about the others, which must not change who runs when, nor leave a
// component destroyed on its own (or one added later) out of step.
class UpdateOnly : public Component {
  public:
    std::string label;
    void update() override { g_calls.push_back(label + ":update"); }
};
class LateOnly : public Component {
  public:
    std::string label;
    void lateUpdate() override { g_calls.push_back(label + ":late"); }
};

TEST_F(LifecycleTest, ComponentsLeavingStepsAloneKeepTheOrderOfTheRest) {
    auto& o = world.object("O");
    add(o, "a");
    o.addComponent<UpdateOnly>().label = "u";
    auto& late = o.addComponent<LateOnly>();
    late.label = "l";
    add(o, "b");
    // Uses up the start calls, so the frames compared below hold just the repeating steps.
    world.engine().frame(0.02);
    const std::vector<std::string> every{"a:fixed",  "b:fixed", "a:update", "u:update",
                                         "b:update", "a:late",  "l:late",   "b:late"};
    // The second round shows that the order does not drift from one frame to the next.
    for (int frame = 0; frame < 2; ++frame) {
        g_calls.clear();
        world.engine().frame(0.02);
        EXPECT_EQ(g_calls, every);
    }
    // Destroys one component and leaves its object alive. It leaves at the end of the next frame,
    // and "c" is added after that, so the final list has no "l" entry and has "c" last in each
    // step.
    world.scene().destroy(late);
    world.engine().frame(0.02);
    add(o, "c");
    g_calls.clear();
    world.engine().frame(0.02);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"c:start", "a:fixed", "b:fixed", "c:fixed", "a:update", "u:update",
                                        "b:update", "c:update", "a:late", "b:late", "c:late"}));
}

// Components destroyed on their own leave the scene's lists together at the end of the
// frame; one added meanwhile (by a handler) takes part from the next frame, even when it is
// given the memory of one just destroyed.
class SpawnsOnDestroy : public Component {
  public:
    // Adds a component in the middle of the destroy pass, to an object that is not being
    // destroyed. The label is set after awake and enable have run.
    void onDestroy() override {
        auto& r = scene().find("/Other")->addComponent<Recorder>();
        r.label = "new";
    }
};

TEST_F(LifecycleTest, AComponentAddedWhileOthersAreDestroyedTakesPart) {
    auto& o = world.object("O");
    world.object("Other");
    auto& first = add(o, "first");
    auto& spawner = o.addComponent<SpawnsOnDestroy>();
    add(o, "kept");
    world.frames(1);
    // Both neighbours ahead of "kept" leave in the same frame, so "kept" has to move up in the
    // scene's lists without missing a step.
    world.scene().destroy(first);
    world.scene().destroy(spawner);
    world.engine().frame(0.0);
    g_calls.clear();
    world.engine().frame(0.0);
    // "new" came into being at the end of the previous frame, so this is its first one: it starts,
    // then updates after the older "kept".
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"new:start", "kept:update", "new:update", "kept:late", "new:late"}));
    // What remains is "kept" on one object and "new" on the other.
    EXPECT_EQ(world.scene().componentCount(), 2u);
}

// A scene change tears every object down at once; each root's handlers run in turn, and what
// went before reads as gone to the handlers that follow.
class Watcher : public Component {
  public:
    // Set to the first root, so the handler can compare two ways of asking for it: through a
    // handle and by path.
    Handle<GameObject> earlier;
    void onDestroy() override {
        g_calls.push_back(std::string("watcher sees earlier: ") + (earlier ? "yes" : "no"));
        g_calls.push_back(std::string("find earlier: ") + (scene().find("/First") ? "yes" : "no"));
    }
};

TEST_F(LifecycleTest, ClearingTheSceneDestroysRootsInOrderDepthFirst) {
    auto& first = world.object("First");
    add(first, "1");
    add(world.object("Inner", {}, &first.transform()), "1a");
    auto& second = world.object("Second");
    add(second, "2");
    auto& watcher = world.object("Third").addComponent<Watcher>();
    watcher.earlier = Handle<GameObject>(first);
    world.frames(1);
    g_calls.clear();
    // Takes effect during the call; no frame has to end first.
    world.scene().clear();
    // Within a root the disables of the subtree come before its destroys, and the next root begins
    // after that. The third root shows no disable entry because Watcher does not override
    // onDisable.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"1:disable", "1a:disable", "1:destroy", "1a:destroy", "2:disable",
                                        "2:destroy", "watcher sees earlier: no", "find earlier: no"}));
    EXPECT_TRUE(world.scene().objects().empty());
    EXPECT_TRUE(world.scene().rootTransforms().empty());
    EXPECT_EQ(world.scene().componentCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledTime) {
    auto& o = world.object("Later");
    Handle<GameObject> h(o);
    // The delay counts scaled time: two seconds at scale 0 add nothing to it, and 0.6 seconds at
    // scale 1 then pass the 0.5.
    world.scene().destroy(o, 0.5);
    world.engine().time().setTimeScale(0.f);
    world.seconds(2);
    EXPECT_TRUE(h);
    world.engine().time().setTimeScale(1.f);
    world.seconds(0.6);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, HandlesAndStaticInstancesEmptyThemselves) {
    static Handle<Recorder> instance;  // how a current-instance field is kept
    auto& o = world.object("Manager");
    instance = add(o, "m");
    // A handle converted to the base type follows the same component and empties together with it.
    Handle<Component> asBase = instance;
    EXPECT_EQ(instance.get(), o.getComponent<Recorder>());
    // Destroys the component alone; the object lives on, which is why it can still be asked for a
    // Recorder at the end.
    world.scene().destroy(*o.getComponent<Recorder>());
    world.frames(1);
    EXPECT_FALSE(instance);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, FindByTagAndPath) {
    auto& p = world.object("Player");
    p.tag = "Player";
    auto& cam = world.object("Camera", {}, &p.transform());
    auto& hidden = world.object("Hidden");
    hidden.tag = "Player";
    hidden.setActive(false);
    EXPECT_EQ(world.scene().findWithTag("Player"), &p);
    // Two objects carry the tag, but the inactive one is skipped, so the count is 1.
    EXPECT_EQ(world.scene().findAllWithTag("Player").size(), 1u);
    EXPECT_EQ(world.scene().find("/Player/Camera"), &cam);
    // A bare name matches at depth, while a leading slash starts from the roots. That is why
    // "/Camera" below finds nothing: the camera sits under Player.
    EXPECT_EQ(world.scene().find("Camera"), &cam);
    EXPECT_EQ(world.scene().find("/Camera"), nullptr);
    EXPECT_EQ(cam.path(), "/Player/Camera");
}

TEST_F(LifecycleTest, TransformsComposeThroughParents) {
    auto& parent = world.object("P", {10, 0, 0});
    parent.transform().setRotation(euler(0, 90, 0));
    auto& child = world.object("C", {}, &parent.transform());
    child.transform().setLocalPosition({0, 0, 2});
    // A turn of 90 degrees about y carries the child's local +z onto world +x, so its offset of 2
    // gives x = 10 + 2 = 12 and z = 0.
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // Re-parenting keeps the world pose.
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().x, 12, 1e-4);
    EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);
}

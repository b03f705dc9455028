/*
 * Runs two kinds of UI animation and checks where they end up: a tween whose progress goes between
 * a closed end at 0 and an open end at 1, and named clips that move a rectangle between keys. The
 * tests set the component's fields, start it with toggle or play, step the world by frames or
 * seconds, then read back progress, scale, position and listener calls. Values half way through a
 * run are compared with a tolerance, because time moves in steps. The easing cases at the end need
 * no world and call the curve function directly.
 */
#include "platform/core/log.hpp"
#include "platform/ui/clip_animation.hpp"
#include "platform/ui/tween.hpp"
#include "ui_fixture.hpp"

namespace {

using AnimationTest = uitest::UiTest;

TEST_F(AnimationTest, ATweenTogglesOpenAndClosedEvenWhilePaused) {
    auto& o = box("Window", 100, 100, 400, 300);
    auto& tween = o.addComponent<eng::Tween>();
    // Half a second for the whole way makes the numbers below: 0.25 s gives progress 0.5, and 0.1
    // s of going back takes off 0.2, which leaves 0.3.
    tween.duration = 0.5f;
    tween.curve = "linear";
    world.frames(1);
    // Closed flattens x and y only; z stays 1.
    EXPECT_EQ(o.transform().localScale(), eng::Vec3(0.f, 0.f, 1.f));
    // The tween has to keep moving on time that a pause does not stop, or progress would stay at 0
    // below.
    world.engine().time().setPaused(true);
    tween.toggle();
    EXPECT_TRUE(tween.isOpen());
    world.seconds(0.25);
    EXPECT_NEAR(tween.progress(), 0.5f, 0.05f);
    // Turning round half way goes back from there.
    tween.toggle();
    world.seconds(0.1);
    EXPECT_NEAR(tween.progress(), 0.3f, 0.05f);
    tween.toggle();
    // From 0.3 about 0.35 s are left, so a full second also shows that progress stops at 1.
    world.seconds(1.0);
    EXPECT_FLOAT_EQ(tween.progress(), 1.f);
    EXPECT_EQ(o.transform().localScale(), eng::Vec3(1.f));
}

TEST_F(AnimationTest, ADisabledTweenJumpsToTheOtherEnd) {
    auto& o = box("Button", 100, 100, 100, 100);
    eng::Tween* made = nullptr;
    {
        // As scene loading does: the fields are set before the tween wakes up.
        eng::Scene::Batch batch(world.scene());
        made = &o.addComponent<eng::Tween>();
        made->startOpen = true;
        made->animateScale = false;
        made->animateAlpha = true;
    }
    auto& tween = *made;
    EXPECT_TRUE(tween.isOpen());
    int finished = 0;
    tween.onFinished.addListener([&](const eng::MethodArg&) { ++finished; });
    world.frames(1);
    // No frame runs between the toggle and the checks, so a disabled tween must reach its end and
    // raise onFinished inside toggle itself.
    tween.setEnabled(false);
    tween.toggle();
    EXPECT_FALSE(tween.isOpen());
    // The alpha is read from a CanvasGroup on the tween's own object; the pointer is used
    // unchecked, so the group must exist by now.
    EXPECT_FLOAT_EQ(o.getComponent<eng::CanvasGroup>()->alpha, 0.f);
    EXPECT_EQ(finished, 1);
}

// A tip or a text box that the scene starts hidden: the toggle comes before the tween has
// ever woken up, and must not be undone when it does.
TEST_F(AnimationTest, ATweenToggledBeforeItsObjectWasEverShownStillOpens) {
    for (bool hideWhenClosed : {true, false}) {
        SCOPED_TRACE(hideWhenClosed ? "shown by the tween" : "shown by the game");
        auto& o = box("Tip", 100, 100, 300, 100);
        o.setActive(false);
        auto& tween = o.addComponent<eng::Tween>();
        tween.hideWhenClosed = hideWhenClosed;
        tween.duration = 0.2f;
        EXPECT_FALSE(tween.isOpen());
        tween.toggle();
        // With hideWhenClosed the toggle must activate the object itself; without it the tween
        // leaves that to the caller, played here by the test.
        if (!hideWhenClosed) o.setActive(true);
        EXPECT_TRUE(o.activeSelf());
        EXPECT_TRUE(tween.isOpen());
        world.seconds(0.5);
        EXPECT_FLOAT_EQ(tween.progress(), 1.f);
        EXPECT_EQ(o.transform().localScale(), eng::Vec3(1.f));
    }
}

// A page that changes while it is closed: the closed end is raised once, when the closing half
// is over (not when it starts, not at the open end), and a listener may open it again from there.
TEST_F(AnimationTest, TheClosedEndIsRaisedWhenClosingEndsAndMayOpenItAgain) {
    auto& o = box("Page", 100, 100, 400, 300);
    eng::Tween* made = nullptr;
    {
        eng::Scene::Batch batch(world.scene());
        made = &o.addComponent<eng::Tween>();
        made->startOpen = true;
        made->duration = 0.2f;
    }
    auto& tween = *made;
    std::vector<std::string> seen;
    tween.onClosed.addListener([&](const eng::MethodArg&) {
        // The progress goes into the text so that the check also proves where the tween stood when
        // the event came; to_string writes six decimals.
        seen.push_back("closed at " + std::to_string(tween.progress()));
        tween.open();
    });
    tween.onOpened.addListener([&](const eng::MethodArg&) { seen.push_back("opened"); });
    world.frames(1);
    tween.toggle();
    world.seconds(0.1);
    EXPECT_TRUE(seen.empty()) << "half way through closing";
    // This makes 0.25 s in all: past the 0.2 s of closing, but only about 0.05 s into the
    // reopening, so "opened" must not be there yet.
    world.seconds(0.15);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "closed at 0.000000");
    EXPECT_TRUE(tween.isOpen()) << "opened again by the listener";
    world.seconds(0.3);
    EXPECT_EQ(seen, (std::vector<std::string>{"closed at 0.000000", "opened"}));
    EXPECT_FLOAT_EQ(tween.progress(), 1.f);
    // Disabled, it jumps: both ends are still raised, in order.
    seen.clear();
    tween.setEnabled(false);
    // The whole chain runs inside this call: it jumps closed, the listener calls open, and that
    // jumps to the open end.
    tween.toggle();
    EXPECT_EQ(seen, (std::vector<std::string>{"closed at 0.000000", "opened"}));
}

TEST_F(AnimationTest, NamedClipsMoveTheBoxBetweenKeys) {
    auto& o = box("Box", 0, 0, 200, 200);
    auto& anim = o.addComponent<eng::ClipAnimation>();
    eng::Clip left;
    left.name = "backleft";
    left.scale = true;
    // Half way between the keys, at 0.25 s, x is (600 + 300) / 2 = 450.
    left.keys = {{0.f, {600, 200}, eng::Vec3(1.f), 1.f}, {0.5f, {300, 200}, eng::Vec3(0.5f, 0.5f, 1.f), 1.f}};
    anim.clips.push_back(left);
    int events = 0;
    // push_back copied the clip, so the event has to be added to the stored one; a change to left
    // would no longer reach the component.
    anim.clips[0].events.push_back({0.25f, {}});
    anim.clips[0].events[0].event.addListener([&](const eng::MethodArg&) { ++events; });

    EXPECT_TRUE(anim.play("backleft"));
    auto* rt = o.getComponent<eng::RectTransform>();
    // The first key is applied by play itself, before any frame has run.
    EXPECT_EQ(rt->anchoredPosition, eng::Vec2(600, 200));
    world.seconds(0.25);
    EXPECT_NEAR(rt->anchoredPosition.x, 450.f, 10.f);
    EXPECT_TRUE(anim.isPlaying("backleft"));
    // 0.75 s in all is past the last key: the clip stops, its final pose stays, and the event at
    // 0.25 s has been raised once.
    world.seconds(0.5);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(rt->anchoredPosition, eng::Vec2(300, 200));
    EXPECT_EQ(o.transform().localScale(), eng::Vec3(0.5f, 0.5f, 1.f));
    EXPECT_EQ(events, 1);
}

TEST_F(AnimationTest, AnUnknownClipIsReportedOnceAndChangesNothing) {
    auto& o = box("Box", 10, 20, 200, 200);
    auto& anim = o.addComponent<eng::ClipAnimation>();
    eng::LogCapture log;
    EXPECT_FALSE(anim.play("righthide"));
    EXPECT_FALSE(anim.play("righthide"));
    int mentions = 0;
    // Other messages may be in the log, so only lines naming the clip count, each as 0 or 1.
    for (auto& l : log.lines())
        mentions += l.message.find("righthide") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_EQ(o.getComponent<eng::RectTransform>()->anchoredPosition, eng::Vec2(10, 20));
}

struct EaseCase {
    const char* curve;
    float at0, atHalf, at1;
};

class Easing : public testing::TestWithParam<EaseCase> {};

TEST_P(Easing, RunsFromZeroToOne) {
    EXPECT_NEAR(eng::ease(GetParam().curve, 0.f), GetParam().at0, 1e-4);
    EXPECT_NEAR(eng::ease(GetParam().curve, 0.5f), GetParam().atHalf, 1e-3);
    EXPECT_NEAR(eng::ease(GetParam().curve, 1.f), GetParam().at1, 1e-4);
    EXPECT_NEAR(eng::ease(GetParam().curve, 2.f), GetParam().at1, 1e-4);  // clamped
}

// At one half easeIn gives 0.5 * 0.5 = 0.25 and easeOut 1 - 0.25 = 0.75. The back curve goes past
// 1 before it settles there, and an unknown name gives the same values as easeOut. Curve names
// double as test names, so each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Easing,
                         testing::Values(EaseCase{"linear", 0, 0.5f, 1}, EaseCase{"easeOut", 0, 0.75f, 1},
                                         EaseCase{"easeIn", 0, 0.25f, 1}, EaseCase{"easeInOut", 0, 0.5f, 1},
                                         EaseCase{"back", 0, 1.0877f, 1}, EaseCase{"unknown", 0, 0.75f, 1}),
                         [](const auto& info) { return std::string(info.param.curve); });

}  // namespace

// Props made in code: every kind builds parts, copies differ by seed, what blocks has colliders,
// and a headless run builds only what the player can touch.

#include <gtest/gtest.h>

#include <cmath>

#include "courses/prop.hpp"
#include "courses/prop_kit.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/game_object.hpp"
#include "support/world.hpp"

using namespace courses;
using eng::Vec3;

TEST(Prop, EveryKindBuildsAndSeedsMakeCopiesDiffer) {
    // Far scenery and flat dressing have nothing to stand in the way.
    const std::vector<std::string> flat = {"building",      "tower_block", "crane",  "patch",
                                           "ceiling_light", "window",      "helipad"};
    int varied = 0;
    for (const std::string& kind : Prop::kinds()) {
        SCOPED_TRACE(kind);
        const auto a = propParts(kind, {1});
        ASSERT_FALSE(a.empty());
        int visible = 0, colliders = 0;
        for (const PropPart& p : a) {
            visible += p.visible;
            colliders += p.collider;
            EXPECT_GT(p.scale.x * p.scale.y * p.scale.z, 0.f);
        }
        EXPECT_GT(visible, 0);
        if (std::find(flat.begin(), flat.end(), kind) == flat.end()) {
            EXPECT_GT(colliders, 0) << "nothing to bump into";
        }
        const auto b = propParts(kind, {2});
        bool same = a.size() == b.size();
        for (std::size_t i = 0; same && i < a.size(); ++i)
            same = a[i].position == b[i].position && a[i].scale == b[i].scale && a[i].color == b[i].color;
        varied += !same;
    }
    // Most kinds come in variants; a few (a lift, a lamp of one design) need not.
    EXPECT_GT(varied, int(Prop::kinds().size()) / 2);
    EXPECT_TRUE(propParts("spaceship", {1}).empty());
}

TEST(Prop, ARodLiesAlongItsTwoEnds) {
    PropRequest request;
    Kit k(request);
    const PropPart& p = k.rod({0, 1, 0}, {0, 1, 2}, 0.1f, looks::kMetal);
    const Vec3 axis = eng::euler(p.rotation.x, p.rotation.y, p.rotation.z) * Vec3(0, 1, 0);
    EXPECT_NEAR(std::abs(axis.z), 1.f, 1e-4f);
    EXPECT_NEAR(p.scale.y, 1.f, 1e-4f);  // the unit cylinder is 2 high
    EXPECT_NEAR(p.position.z, 1.f, 1e-4f);
}

TEST(Prop, HeadlessItBuildsOnlyWhatCanBeTouched) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "drawn");
        test::World world(eng::EngineOptions{.memoryPrefs = true, .headless = headless});
        auto& o = world.object("Desk", {3, 0, 4});
        {
            // Its kind is set before it wakes, as scene loading does.
            eng::Scene::Batch batch(world.scene());
            auto& prop = o.addComponent<Prop>();
            prop.kind = "desk";
            prop.seed = 7;
        }
        world.frames(1);
        int renderers = 0, colliders = 0;
        for (eng::Transform* c : o.transform().children()) {
            renderers += c->gameObject().getComponent<eng::MeshRenderer>() != nullptr;
            colliders += c->gameObject().getComponent<eng::BoxCollider>() != nullptr;
        }
        EXPECT_EQ(colliders, 1);
        if (headless) {
            EXPECT_EQ(renderers, 0);
        } else {
            EXPECT_GT(renderers, 5);
        }
    }
    // A prop that is far scenery gets no colliders at all.
    test::World world;
    auto& o = world.object("Tank");
    {
        eng::Scene::Batch batch(world.scene());
        auto& prop = o.addComponent<Prop>();
        prop.kind = "water_tank";
        prop.solid = false;
    }
    world.frames(1);
    EXPECT_TRUE(o.transform().children().empty());
}

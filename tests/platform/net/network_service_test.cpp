// The network service's scene side, in offline mode: one client alone in a room.

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/registry.hpp"
#include "support/world.hpp"

namespace net = eng::net;

namespace {

// Writes down each call it runs as text, so tests can compare names, arguments and order in one
// list. Ping, Skin and Say are found through methods(); Place is not listed there and arrives
// through onRemoteCall.
class CallProbe : public eng::Component, public net::RemoteCallReceiver {
  public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Skin(int i) { calls.push_back("Skin " + std::to_string(i)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void methods(eng::Methods& m) override {
        m("Ping", &CallProbe::Ping);
        m("Skin", &CallProbe::Skin);
        m("Say", &CallProbe::Say);
    }
    // Gets the whole argument array and the sender's number, where a listed method gets at most
    // one typed argument. The result tells whether the name was taken: true for Place, false for
    // other names.
    bool onRemoteCall(std::string_view method, const net::ValueArray& args, int sender) override {
        if (method != "Place") return false;
        calls.push_back("Place " + std::to_string(args.size()) + " from " + std::to_string(sender));
        return true;
    }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kCallProbeRegistered =
    eng::ComponentRegistry::instance().add<CallProbe>("CallProbe");

// Gives each test its own asset directory, an engine on top of it and an offline client already
// inside a room. Tests that need networked objects create them from the Probe prefab, which has
// one view on its root and one on its child.
class OfflineService : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.file("prefabs"));
        std::filesystem::create_directories(dir.file("scenes"));
        dir.write("scenes/build.json", R"(["Menu", "Level"])");
        dir.write("scenes/Level.json", R"({"objects": [{"name": "Hidden", "active": false,
            "components": [{"type": "NetworkView", "viewId": 5}, {"type": "CallProbe"}]}]})");
        dir.write("scenes/Menu.json", R"({"objects": []})");
        dir.write("prefabs/Probe.json",
                  R"({"name": "Probe", "components": [{"type": "NetworkView"}, {"type": "CallProbe"}],
            "children": [{"name": "Chat", "components": [{"type": "NetworkView"}]}]})");
        world =
            std::make_unique<test::World>(eng::EngineOptions{.assetsDir = dir.path(), .memoryPrefs = true});
        // Offline mode comes before the room is created, and a frame runs after each of the two
        // steps before the result is checked.
        service().client().setOfflineMode(true);
        world->frames(1);
        ASSERT_TRUE(service().client().createRoom("Solo"));
        world->frames(1);
        ASSERT_TRUE(service().client().inRoom());
    }
    net::NetworkService& service() { return world->engine().service<net::NetworkService>(); }

    // Declared before the world because members are destroyed in reverse order: the engine is gone
    // before its asset directory is.
    test::TempDir dir;
    std::unique_ptr<test::World> world;
};

}  // namespace

TEST_F(OfflineService, CreationGivesEveryViewOfTheCopyAnOwnedId) {
    auto* obj = service().instantiate("Probe", {1, 2, 3}, eng::kIdentity, 4);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform().position(), eng::Vec3(1, 2, 3));
    auto views = obj->getComponentsInChildren<net::NetworkView>(true);
    ASSERT_EQ(views.size(), 2u);
    // An id is the owner's number times 1000 plus an index. This client is actor 1, so the root's
    // view gets 1001 and the child's 1002.
    EXPECT_EQ(views[0]->viewId, 1001);
    EXPECT_EQ(views[1]->viewId, 1002);
    for (auto* v : views) {
        EXPECT_TRUE(v->isMine());
        EXPECT_EQ(v->group(), 4);
        EXPECT_EQ(service().findView(v->viewId), v);
    }
    EXPECT_EQ(service().instantiate("NoSuchPrefab", {}, eng::kIdentity), nullptr);
}

TEST_F(OfflineService, CallsRunTheNamedMethodWithTheirArgument) {
    auto* obj = service().instantiate("Probe", {}, eng::kIdentity);
    auto* view = obj->getComponent<net::NetworkView>();
    auto* probe = obj->getComponent<CallProbe>();
    eng::LogCapture log;
    struct Case {
        const char* method;
        net::ValueArray args;
    };
    // 2.9 reaches the int parameter as 2, cut off and not rounded. Place keeps its three arguments
    // together as one array, and Missing has no receiver at all.
    const Case cases[] = {{"Ping", {}},    {"Skin", {2}},        {"Skin", {2.9}},
                          {"Say", {"hi"}}, {"Place", {1, 2, 3}}, {"Missing", {}}};
    // The result is true even for Missing: it does not tell whether a method was found. That shows
    // only in the log, checked below.
    for (auto& c : cases)
        EXPECT_TRUE(view->rpc(c.method, net::RpcTarget::All, c.args, true)) << c.method;
    // Six calls leave five entries, in the order they were made. The list is complete without
    // running a frame, so offline calls to All run at once.
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"Ping", "Skin 2", "Skin 2", "Say hi", "Place 3 from 1"}));
    EXPECT_TRUE(log.contains("Missing"));
    // Others only: nobody here to run it.
    EXPECT_TRUE(view->rpc("Ping", net::RpcTarget::Others));
    EXPECT_EQ(probe->calls.size(), 5u);
}

TEST_F(OfflineService, LeavingTheRoomRemovesNetworkedObjects) {
    // A handle turns false once its object is destroyed; a raw pointer could not be tested after
    // the room is left.
    eng::Handle<eng::GameObject> obj(service().instantiate("Probe", {}, eng::kIdentity));
    ASSERT_TRUE(obj);
    ASSERT_TRUE(service().client().leaveRoom());
    world->frames(2);
    EXPECT_FALSE(obj);
    EXPECT_EQ(service().instantiate("Probe", {}, eng::kIdentity), nullptr) << "no creations outside a room";
}

TEST_F(OfflineService, SceneViewsAreTheMastersAndAViewWithoutIdIsReported) {
    eng::LogCapture log;
    // The view is added from code and never given a viewId, unlike those from a prefab or a scene
    // file.
    auto& o = world->object("Manager");
    auto& v = o.addComponent<net::NetworkView>();
    EXPECT_TRUE(v.isMine()) << "alone in the room, this client is the master";
    EXPECT_TRUE(log.contains("has no id"));
    // Without an id the call has no view to name, so it is refused.
    EXPECT_FALSE(v.rpc("Ping", net::RpcTarget::All));
}

TEST_F(OfflineService, ViewsOnInactiveSceneObjectsStillTakeCalls) {
    world->engine().scenes().loadNow("Level");
    world->frames(1);
    // The true argument includes inactive objects; the scene's only object has active set to
    // false, so a plain search would miss it.
    auto* probe = world->scene().findComponent<CallProbe>(true);
    ASSERT_NE(probe, nullptr);
    auto* view = probe->getComponent<net::NetworkView>();
    // 5 is the viewId written in Level.json: the view is registered under it although its object
    // is inactive.
    EXPECT_EQ(service().findView(5), view);
    EXPECT_TRUE(view->rpc("Skin", net::RpcTarget::All, {1}));
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Skin 1"});
}

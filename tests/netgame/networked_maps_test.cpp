// Every map the room-creation panel offers, played in a networked room: two engines with their
// network services and a loopback server in this process, frames stepped back to back. A room
// made from the panel's map list loads that map (not the stand-in for a missing one) on both
// clients, both runners appear on both sides, and after ten seconds of game time of running and
// standing neither fell and was put back, both are still in the room, and each side shows the
// other's runner where it is.

#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "loopback_game.hpp"
#include "netgame/change_sprite.hpp"
#include "netgame/create_room.hpp"
#include "netgame/map_picker.hpp"
#include "netgame/network_maps.hpp"
#include "netgame/network_player.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "support/loopback_frames.hpp"
#include "support/world.hpp"

namespace fs = std::filesystem;
namespace net = eng::net;

namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kPlayFrames = 10 * kFramesPerSecond;  // ten seconds of game time
constexpr int kRunFrames = kFramesPerSecond / 2;    // each runner runs ahead for half a second
constexpr int kSetUpFrames = 20 * kFramesPerSecond;

class NetworkedMap : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game);
        // The game's own assets and maps; only the menu (a bare room-creation panel) and the
        // service's address are this test's.
        const test::TempDir& dir = game.dir();
        for (const auto& e : fs::directory_iterator(fs::path(PARKOUR_ASSETS_DIR) / "scenes"))
            if (e.path().filename() != "Menu.json")
                fs::create_symlink(e.path(), dir.file("scenes/" + e.path().filename().string()));
        dir.write("scenes/Menu.json",
                  R"({"objects": [{"name": "CreateGame", "components": [{"type": "CreateRoom"},
                     {"type": "ChangeSprite", "createRoom": "/CreateGame"}]}]})");
        for (int i = 0; i < 2; ++i) {
            worlds[i] = std::make_unique<test::World>(
                eng::EngineOptions{.assetsDir = game.assets(), .memoryPrefs = true});
            loop.add(*worlds[i]);
            worlds[i]->engine().service<eng::Preferences>().setString("Mode", "network");
            worlds[i]->engine().scenes().loadNow("Menu");
            client(i).setAutomaticallySyncScene(true);
            client(i).setNickName(i == 0 ? "Ana" : "Bo");
            ASSERT_TRUE(client(i).connectUsingSettings("1.20"));
        }
        ASSERT_TRUE(loop.forFrames(
            [&] {
                return client(0).state() == net::ClientState::ConnectedToMaster &&
                       client(1).state() == net::ClientState::ConnectedToMaster;
            },
            kSetUpFrames));
    }

    net::Client& client(int i) { return worlds[i]->engine().service<net::NetworkService>().client(); }
    std::vector<NetworkPlayer*> players(int i) { return worlds[i]->scene().findComponents<NetworkPlayer>(); }
    NetworkPlayer* playerOf(int world, int actor) {
        for (auto* p : players(world))
            if (p->netView && p->netView->ownerActor() == actor) return p;
        return nullptr;
    }
    NetworkPlayer* own(int i) { return playerOf(i, client(i).localActor()); }
    NetworkPlayer* remote(int i) { return playerOf(i, client(1 - i).localActor()); }
    std::string sceneOf(int i) { return worlds[i]->engine().scenes().currentName(); }
    eng::ScriptedInput& input(int i) { return worlds[i]->engine().service<eng::Input>().scripted(); }

    // The frames run many times faster than real time, and the server's per-peer limits count
    // real time: raised so that a second of game time is not refused as a flood.
    static server::ServerOptions floodLimitsRaised() {
        server::ServerOptions o;
        for (double* rate :
             {&o.service.controlRate, &o.service.controlBurst, &o.service.streamRate, &o.service.streamBurst})
            *rate *= 1000;
        return o;
    }
    test::LoopbackGame game{{"scenes"}, R"(, "sendRate": 20)", floodLimitsRaised()};
    std::unique_ptr<test::World> worlds[2];
    test::LoopbackFrames loop{[this](int waitMs) { game.server().service(waitMs); }, 0};
};

TEST_P(NetworkedMap, TwoPlayersPlayTenSecondsAndSeeEachOther) {
    const std::string map = pickerScene(GetParam());
    // A picks the map on the room-creation panel and creates the room; B joins it by name.
    auto* panel = worlds[0]->scene().findComponent<CreateRoom>();
    auto* picker = worlds[0]->scene().findComponent<ChangeSprite>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(picker, nullptr);
    picker->ChangeSpr(GetParam());
    panel->OnClick_CreateRoom();
    ASSERT_TRUE(loop.forFrames([&] { return client(0).inRoom() && own(0) != nullptr; }, kSetUpFrames))
        << map << ": A has no runner in the room";
    ASSERT_EQ(sceneOf(0), map) << "the room plays the stand-in '" << kPlaceholderMap << "' for " << map;
    ASSERT_TRUE(client(1).joinRoom(client(0).currentRoom()->name));
    ASSERT_TRUE(loop.forFrames([&] { return own(1) && remote(1) && remote(0); }, kSetUpFrames))
        << map << ": the two runners did not both appear on both sides";
    EXPECT_EQ(sceneOf(1), map);

    // Both run ahead along the course for half a second, then stand; a runner that moves
    // further than a run could in one frame was put back after a fall.
    eng::Vec3 spawn[2], last[2];
    int putBack[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        spawn[i] = last[i] = own(i)->transform().position();
    for (int f = 0; f < kPlayFrames; ++f) {
        for (int i = 0; i < 2; ++i)
            input(i).setAxis("Vertical", f < kRunFrames ? 1.f : 0.f);
        loop.frames(1);
        for (int i = 0; i < 2; ++i) {
            NetworkPlayer* p = own(i);
            ASSERT_NE(p, nullptr) << map << ": a runner vanished at frame " << f;
            const eng::Vec3 at = p->transform().position();
            putBack[i] += eng::distance(at, last[i]) > 1.f;
            last[i] = at;
        }
    }

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(map + (i == 0 ? ", A" : ", B"));
        EXPECT_TRUE(client(i).inRoom());
        EXPECT_EQ(sceneOf(i), map);
        EXPECT_EQ(players(i).size(), 2u);
        EXPECT_EQ(putBack[i], 0) << "fell and was put back";
        const eng::Vec3 moved = last[i] - spawn[i];
        EXPECT_GT(std::hypot(moved.x, moved.z), 1.f) << "the runner did not run";
        EXPECT_LT(std::abs(moved.y), 1.f) << "the runner is not on the floor it started on";
        // The other side shows this runner where its owner has it.
        NetworkPlayer* copy = remote(1 - i);
        ASSERT_NE(copy, nullptr);
        EXPECT_LT(eng::distance(copy->transform().position(), last[i]), 0.3f);
    }
}

INSTANTIATE_TEST_SUITE_P(RoomMap, NetworkedMap, testing::Range(0, kPickerMaps),
                         [](const testing::TestParamInfo<int>& i) {
                             return std::string(pickerScene(i.param));
                         });

}  // namespace

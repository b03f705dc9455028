// The multiplayer menu's smaller parts: the canvas access points, the player row, the object
// lifted to the scene root, the achievements button and the options' sign-in, the signed-in
// user's picture, and the stand-alone test lobby on a loopback service.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "loopback_game.hpp"
#include "netgame/lobby_canvas.hpp"
#include "netgame/main_canvas_manage.hpp"
#include "netgame/menu_network.hpp"
#include "netgame/network_menu_logic.hpp"
#include "netgame/plain_text.hpp"
#include "netgame/player_listing.hpp"
#include "netgame/room_layout_group.hpp"
#include "netgame/room_players_panel.hpp"
#include "netgame/ui_remove.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/sprite.hpp"
#include "support/world.hpp"

namespace fs = std::filesystem;
namespace net = eng::net;
using namespace eng;

namespace {

// A provider whose sign-in answers as told, counting what it was asked.
class ScriptedServices final : public GameServices {
  public:
    // Set by the test: the current state and the answer the next sign-in gives. The two counters
    // record what the code under test asked for.
    bool signedInNow = false;
    bool signInSucceeds = true;
    int signIns = 0, screens = 0;

    bool signedIn() const override { return signedInNow; }
    // Answers before it returns, so a test can check the result right after the button press
    // without running frames. The callback may be empty.
    void signIn(ServiceCallback done) override {
        ++signIns;
        signedInNow = signInSucceeds;
        if (done) done(signInSucceeds);
    }
    // These three do nothing and leave their callbacks uncalled.
    void reportProgress(std::string_view, double, ServiceCallback) override {}
    void reportScore(std::int64_t, std::string_view, ServiceCallback) override {}
    void setScoreOrder(std::string_view, ScoreOrder) override {}
    void showAchievementsUI() override { ++screens; }
};

// The game's assets with the multiplayer service at a loopback server of this test.
class LobbyParts : public ::testing::Test {
  protected:
    // A loopback server that did not start ends the test here; after a failed ASSERT in SetUp the
    // test body is not run.
    void SetUp() override { ASSERT_TRUE(game); }

    // Each call builds a separate engine with its own client and preferences, so one test can hold
    // a host and a guest side by side.
    std::unique_ptr<test::World> world() {
        return std::make_unique<test::World>(EngineOptions{.assetsDir = game.assets(), .memoryPrefs = true});
    }
    // A world in the main menu, past the language screen and the privacy notice. The load is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<test::World> menu() {
        auto w = world();
        auto& prefs = w->engine().service<Preferences>();
        prefs.setInt("firstStart", 1);
        prefs.setInt("GDPR", 1);
        EXPECT_TRUE(w->engine().scenes().loadNow("Menu"));
        w->frames(1);
        return w;
    }
    // A world in the networked menu (the test lobby), connecting; null when the scene does not load.
    std::unique_ptr<test::World> inNetworkMenu() {
        auto w = world();
        // The move is written out because a local inside a conditional expression is not moved by
        // itself, and a unique_ptr cannot be copied.
        return w->engine().scenes().loadNow("MenuNetwork") ? std::move(w) : nullptr;
    }
    static net::Client& client(test::World& w) { return w.engine().service<net::NetworkService>().client(); }
    // Runs the server and one frame of each given world in turn until the condition holds or the
    // real time runs out. Everything happens on this thread, so a world left out of the list
    // stands still and its client neither sends nor receives meanwhile.
    bool until(std::vector<test::World*> worlds, const std::function<bool()>& done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            game.server().service(0);
            for (auto* w : worlds)
                w->frames(1);
            if (done()) return true;
            game.server().service(1);
        }
        // One last look after the deadline, so a condition met in the final round still counts.
        return done();
    }

    // The server outlives the worlds: they are locals of the test body and are gone before the
    // fixture's members are destroyed.
    test::LoopbackGame game;
};

}  // namespace

TEST_F(LobbyParts, TheMenuCanvasLeadsToTheLobbyCanvasAndItsRoomList) {
    auto w = menu();
    MainCanvasManage* canvas = MainCanvasManage::Instance.get();
    ASSERT_NE(canvas, nullptr) << "registered when created";
    // The instance is shared by the whole process, so this makes sure it is the canvas of this
    // world and not one left by an earlier test.
    EXPECT_EQ(&canvas->engine(), &w->engine());
    ASSERT_NE(canvas->LobbyCanvas(), nullptr);
    // The argument true includes inactive objects, which matters because the lobby is not open
    // yet.
    EXPECT_EQ(canvas->LobbyCanvas()->RoomLayoutGroup(), w->scene().findComponent<RoomLayoutGroup>(true));
    ASSERT_TRUE(w->engine().scenes().loadNow("MenuNetwork"));
    w->frames(1);
    EXPECT_EQ(MainCanvasManage::Instance.get(), nullptr) << "gone with its scene";
}

TEST_F(LobbyParts, APlayerRowShowsThePlayersNameCleaned) {
    auto w = world();
    auto& row = w->object("Row").addComponent<PlayerListing>();
    auto& label = w->object("Name").addComponent<Label>();
    row.playerName = &label;
    net::Player player;
    player.actorNumber = 3;
    // The name starts with the UTF-8 bytes of U+202E, the right-to-left override, followed by bold
    // tags around the name and a line break. Only "Ana" may reach the label.
    player.nickName = "\xe2\x80\xae[b]Ana[/b]\n";
    row.ApplyPlayer(player);
    EXPECT_EQ(row.player.actorNumber, 3);
    EXPECT_EQ(label.getText(), "Ana") << "markup, controls and direction overrides stripped";
    // Each x is a single byte, so the label's byte length equals its number of characters and can
    // be compared with the limit.
    player.nickName = std::string(500, 'x');
    row.ApplyPlayer(player);
    EXPECT_EQ(label.getText().size(), kMaxNameCharacters);
}

TEST_F(LobbyParts, UIRemoveLiftsItsObjectToTheRootWhereItStays) {
    auto w = world();
    GameObject& parent = w->object("Player", {4, 1, 2});
    // The notice starts at x = 5, one to the right of its parent at 4. If it were still attached,
    // moving the parent to 40 would carry it to 41.
    GameObject& ui = w->object("Notice", {5, 2, 2}, &parent.transform());
    ui.addComponent<UIRemove>();
    w->frames(1);
    EXPECT_EQ(ui.transform().parent(), nullptr);
    EXPECT_NEAR(ui.transform().position().x, 5.f, 1e-5f) << "its world position kept";
    // The parent is first moved and then destroyed, which tests both ways in which a child would
    // be affected.
    parent.transform().setPosition({40, 1, 2});
    w->scene().destroy(parent);
    w->frames(1);
    EXPECT_NEAR(ui.transform().position().x, 5.f, 1e-5f) << "no longer follows";
    EXPECT_NE(w->scene().find("/Notice"), nullptr) << "nor goes with it";
}

TEST_F(LobbyParts, TheAchievementsButtonSignsInFirstAndTheOptionsButtonOnlyAsks) {
    // Each row gives the provider's state, its answer to a sign-in, and how many sign-ins and
    // screens one press must cause.
    const struct {
        bool signedIn, signInSucceeds;
        int signIns, screens;
        const char* why;
    } cases[] = {{true, true, 0, 1, "signed in: the screen at once"},
                 {false, true, 1, 1, "signed out: a sign-in, then the screen"},
                 {false, false, 1, 0, "a failed sign-in shows nothing"}};
    for (const auto& c : cases) {
        auto w = menu();
        // The reference is taken before the engine takes ownership, so the test can still set the
        // answers and read the counters. It stays valid as long as this world keeps the service.
        auto owned = std::make_unique<ScriptedServices>();
        ScriptedServices& services = *owned;
        w->engine().setService<GameServices>(std::move(owned));
        services.signedInNow = c.signedIn;
        services.signInSucceeds = c.signInSucceeds;
        // The achievements button sits inside the multiplayer panel, so the panel is opened first.
        w->scene().find("/Canvas/Multiplayer")->getComponent<NetworkMenuLogic>()->OpenMultiplayer();
        GameObject* button = w->scene().find("/Canvas/Multiplayer/Panel/Achievements");
        ASSERT_NE(button, nullptr);
        button->getComponent<Button>()->press();
        EXPECT_EQ(services.signIns, c.signIns) << c.why;
        EXPECT_EQ(services.screens, c.screens) << c.why;
    }

    // A new world for the options' button, so the counters start from zero again.
    auto w = menu();
    auto owned = std::make_unique<ScriptedServices>();
    ScriptedServices& services = *owned;
    w->engine().setService<GameServices>(std::move(owned));
    auto* entry = w->scene().find("/Canvas/Multiplayer")->getComponent<NetworkMenuLogic>();
    entry->SignOut(true);
    EXPECT_EQ(services.signIns, 0) << "SignOut(true) does nothing";
    // The options' game-services button goes through the entry with the screen's flag (false).
    w->scene().find("/Canvas/Options")->setActive(true);
    // The sign-in succeeds here, yet no achievements screen may follow, unlike with the
    // achievements button.
    w->scene().find("/Canvas/Options/Panel/SignIn")->getComponent<Button>()->press();
    EXPECT_EQ(services.signIns, 1);
    EXPECT_EQ(services.screens, 0) << "the result is not used";
}

TEST_F(LobbyParts, TheEntryShowsTheSignedInUsersPictureOrKeepsItsOwn) {
    // The stored picture is used only when the user is signed in and the key names a picture that
    // exists. An absent key or a signed-out user keeps the circle silently; a key that gives no
    // picture keeps it too, but leaves a message in the log.
    const struct {
        bool signedIn;
        const char* stored;  // the local provider's picture key; nullptr: absent
        const char* shown;
        bool logged;
    } cases[] = {{true, "previews/level1", "previews/level1", false},
                 {true, nullptr, "circle", false},
                 {false, "previews/level1", "circle", false},
                 {true, "../../etc/passwd", "circle", true},
                 {true, "previews/NoSuchMap", "circle", true}};
    for (const auto& c : cases) {
        auto w = menu();
        // Created after the menu has loaded, so only messages from opening the entry are looked
        // at.
        LogCapture log;
        auto& prefs = w->engine().service<Preferences>();
        // The provider's state is written before OpenMultiplayer(), which is where the picture is
        // chosen.
        prefs.setInt(std::string(LocalGameServices::kSignedInKey), c.signedIn ? 1 : 0);
        if (c.stored) prefs.setString(std::string(LocalGameServices::kPictureKey), c.stored);
        auto* entry = w->scene().find("/Canvas/Multiplayer")->getComponent<NetworkMenuLogic>();
        ASSERT_TRUE(entry->playerIcon);
        entry->OpenMultiplayer();
        EXPECT_EQ(entry->playerIcon->sprite, c.shown) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(log.contains("profile picture"), c.logged) << (c.stored ? c.stored : "absent");
    }
    // The whole picture (480x176) in the 48x48 box, keeping its shape.
    auto w = menu();
    auto& prefs = w->engine().service<Preferences>();
    prefs.setInt(std::string(LocalGameServices::kSignedInKey), 1);
    prefs.setString(std::string(LocalGameServices::kPictureKey), "previews/level1");
    auto picture = GameServices::of(w->engine()).profilePicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 480);
    EXPECT_EQ(picture->height, 176);
    auto* entry = w->scene().find("/Canvas/Multiplayer")->getComponent<NetworkMenuLogic>();
    entry->OpenMultiplayer();
    entry->OpenMultiplayer();  // opening again keeps the fitted size
    // The wider side sets the scale: 48 / 480 = 0.1, so the height becomes 176 * 0.1 = 17.6 and
    // the picture is not stretched to the square.
    const Vec2 size = entry->playerIcon->getComponent<RectTransform>()->sizeDelta;
    EXPECT_NEAR(size.x, 48.f, 1e-3f);
    EXPECT_NEAR(size.y, 48.f * 176.f / 480.f, 1e-3f);
}

TEST_F(LobbyParts, TheTestLobbyHostsAndJoinsTestRoomAndShowsItsLineOnceARoomIsListed) {
    auto host = inNetworkMenu();
    auto guest = inNetworkMenu();
    ASSERT_TRUE(host && guest);
    auto line = [](test::World& w) { return w.scene().find("/Canvas/Line1")->activeSelf(); };
    // Both clients must be in the lobby before a room is made, because the guest learns of the
    // room through the lobby's list.
    ASSERT_TRUE(until({host.get(), guest.get()},
                      [&] { return client(*host).inLobby() && client(*guest).inLobby(); }));
    EXPECT_TRUE(client(*host).automaticallySyncScene());
    for (auto* w : {host.get(), guest.get()}) {
        const std::string name = client(*w).nickName();
        // "Player " is seven characters long, so the number starts at index 7; it may run from 1
        // to 99998.
        ASSERT_EQ(name.rfind("Player ", 0), 0u) << name;
        const int n = std::stoi(name.substr(7));
        EXPECT_TRUE(n >= 1 && n < 99999) << name;
    }
    // The condition is never true, so this simply runs both worlds for 0.2 seconds, giving a line
    // that appears too early the time to show. The result is false by design and is not checked.
    until(
        {host.get(), guest.get()}, [] { return false; }, 0.2);
    EXPECT_FALSE(line(*guest)) << "no room listed yet";

    host->scene().findComponent<MenuNetwork>()->HostGame();
    // Waits for both ends: the host inside its room, and the guest's line, which appears once the
    // room list has reached it through the server.
    ASSERT_TRUE(until({host.get(), guest.get()}, [&] { return client(*host).inRoom() && line(*guest); }));
    ASSERT_EQ(client(*guest).roomList().size(), 1u);
    EXPECT_EQ(client(*guest).roomList().front().name, "Test Room");
    EXPECT_EQ(client(*guest).roomList().front().maxPlayers, 4);
    // No name is passed: the guest joins the room that the host's button created.
    guest->scene().findComponent<MenuNetwork>()->JoinRoom();
    ASSERT_TRUE(until({host.get(), guest.get()}, [&] { return client(*guest).inRoom(); }));
}

// The in-level players panel of the host of "Test Room": a row per player in join order (the
// host's own in the accent colour, a peer's name cleaned), the count against the limit,
// updated as the guest enters and leaves; shown while the menu is open or Tab is held.
TEST_F(LobbyParts, ThePlayersPanelListsTheRoomsPlayersAsTheyEnterAndLeave) {
    auto host = inNetworkMenu();
    auto guest = inNetworkMenu();
    ASSERT_TRUE(host && guest);
    ASSERT_TRUE(until({host.get(), guest.get()},
                      [&] { return client(*host).inLobby() && client(*guest).inLobby(); }));
    // The names are set before the room is created or joined, so that the players enter with them.
    // The guest's carries markup and a line break to show that the panel cleans it.
    client(*host).setNickName("Bo");
    client(*guest).setNickName("[b]Ana[/b]\n");
    host->scene().findComponent<MenuNetwork>()->HostGame();
    // Only the host is run here; the guest stands still until it joins.
    ASSERT_TRUE(until({host.get()}, [&] { return client(*host).inRoom(); }));

    RoomPlayersPanel* players = nullptr;
    GameObject *panel = nullptr, *menu = nullptr;
    {
        // The panel is built by hand in the host's scene. The block ends the batch before the next
        // frame, so the component meets its first frame with all its fields set.
        Scene::Batch batch(host->scene());
        GameObject& root = host->object("Players");
        panel = &host->object("Panel", {}, &root.transform());
        panel->setActive(false);
        menu = &host->object("Menu", {}, &root.transform());
        menu->setActive(false);
        // This row is the pattern for the others. It stays inactive and is not itself counted in
        // players->rows, which holds one entry for each player in the room.
        GameObject& row = host->object("Row", {}, &panel->transform());
        row.setActive(false);
        row.addComponent<RectTransform>();
        auto& name = host->object("Name", {}, &row.transform()).addComponent<Label>();
        row.addComponent<PlayerListing>().playerName = &name;
        players = &root.addComponent<RoomPlayersPanel>();
        players->panel = panel;
        players->menu = menu;
        players->row = &row;
        players->count = &host->object("Count", {}, &panel->transform()).addComponent<Label>();
    }
    host->frames(1);
    // Marks the local player's row, so one comparison checks names, order and ownership together.
    auto shownRows = [&] {
        std::vector<std::string> names;
        for (auto& r : players->rows)
            names.push_back(r->playerName->getText() + (r->player.isLocal ? " (local)" : ""));
        return names;
    };
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bo (local)"}));
    EXPECT_EQ(players->count->getText(), "1 / 4");
    // The accent colour is told by its green part: 0.56 for the local row, 1 for a peer's.
    EXPECT_EQ(players->rows[0]->playerName->color.g, 0.56f) << "the local row in the accent colour";

    guest->scene().findComponent<MenuNetwork>()->JoinRoom();
    // Waits for the rows and not for the guest's own state, because the guest can be in the room
    // before the host has heard of it.
    ASSERT_TRUE(until({host.get(), guest.get()}, [&] { return players->rows.size() == 2; }));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bo (local)", "Ana"}));
    EXPECT_EQ(players->count->getText(), "2 / 4");
    EXPECT_EQ(players->rows[1]->playerName->color.g, 1.f);
    // In the panel's coordinates y grows upwards, so the lower row has the smaller value.
    EXPECT_LT(players->rows[1]->getComponent<RectTransform>()->anchoredPosition.y,
              players->rows[0]->getComponent<RectTransform>()->anchoredPosition.y)
        << "the second row below the first";

    // Both worlds keep running: the guest to send its leave, the host to be told of it and drop
    // the row.
    client(*guest).leaveRoom(false);
    ASSERT_TRUE(until({host.get(), guest.get()}, [&] { return players->rows.size() == 1; }));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Bo (local)"}));
    EXPECT_EQ(players->count->getText(), "1 / 4");

    // Shown with the menu, or while Tab is held.
    EXPECT_FALSE(panel->activeSelf());
    // Up to here the panel was hidden while its rows and count were kept current. The component
    // sits on the root object, which stays active; on the panel itself it would stop with it.
    menu->setActive(true);
    host->frames(1);
    EXPECT_TRUE(panel->activeSelf());
    menu->setActive(false);
    host->frames(1);
    EXPECT_FALSE(panel->activeSelf());
    // From here the menu stays closed, so the held key alone must bring the panel up.
    auto& keys = host->engine().service<Input>().scripted();
    keys.pressKey(Key::Tab);
    // Two frames here where the menu's switch had one, leaving a frame for the key change to pass
    // through the input.
    host->frames(2);
    EXPECT_TRUE(panel->activeSelf());
    keys.releaseKey(Key::Tab);
    host->frames(2);
    EXPECT_FALSE(panel->activeSelf());
}

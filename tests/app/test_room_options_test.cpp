// Rooms made by the headless test player are listed like the menu's: by the map's shown name,
// with the password, both listed for the lobby.

#include <gtest/gtest.h>

#include "app/net_run.hpp"
#include "netgame/change_sprite.hpp"
#include "netgame/map_picker.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/label.hpp"
#include "support/world.hpp"

TEST(TestPlayerRooms, CarryTheMapNameTheMenusRoomsCarryForEveryMap) {
    test::World world;
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    world.frames(1);
    ChangeSprite* picker = world.scene().findComponent<ChangeSprite>(true);
    ASSERT_TRUE(picker && picker->createRoom && picker->createRoom->_mapName);
    CreateRoom& panel = *picker->createRoom;
    for (int i = 0; i < kPickerMaps; ++i) {
        picker->ChangeSpr(i);
        app::NetRunOptions o;
        o.map = panel.SceneNameGame;  // --scene
        o.password = "pw";
        const auto options = app::testRoomOptions(o);
        // The menu's room takes its "Map" from the panel's map name (CreateRoom::OnClick_CreateRoom).
        EXPECT_EQ(options.customRoomProperties.at("Map").asString(), panel._mapName->getText()) << o.map;
        EXPECT_EQ(options.customRoomProperties.at("Password").asString(), "pw");
        EXPECT_EQ(options.customRoomPropertiesForLobby, (std::vector<std::string>{"Map", "Password"}));
    }
    app::NetRunOptions offList;
    offList.map = "Training";
    EXPECT_EQ(app::testRoomOptions(offList).customRoomProperties.at("Map").asString(), "Training")
        << "a map the picker does not offer is listed by its scene name";
}

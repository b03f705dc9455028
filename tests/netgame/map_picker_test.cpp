// The room-creation panel's map picker: the list index chooses the room's scene, the map name it
// lists and the map's picture.

#include <filesystem>

#include <gtest/gtest.h>

#include "menu/map_preview.hpp"
#include "netgame/change_sprite.hpp"
#include "netgame/map_picker.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/list_chooser.hpp"
#include "support/world.hpp"

using namespace eng;

TEST(MapPicker, TheMenusMapListSetsTheScenePictureAndNameOfEveryMap) {
    test::World world;
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    world.frames(1);
    ChangeSprite* picker = world.scene().findComponent<ChangeSprite>(true);
    ASSERT_NE(picker, nullptr);
    CreateRoom* room = picker->createRoom.get();
    ASSERT_TRUE(room && picker->source && room->_mapName);
    // The list on the panel is the one that drives the picker.
    Dropdown* list = nullptr;
    // The panel may hold other dropdowns, so the list is told apart by its option count; with
    // several matches the last one wins.
    for (Dropdown* d : world.scene().findComponents<Dropdown>(true))
        if (d->options.size() == std::size_t(kPickerMaps)) list = d;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(room->SceneNameGame, "level1");
    EXPECT_EQ(picker->source->sprite, MapPreview::pictureName("level1")) << "the first map shows at start";

    // Rows follow the list's own order. The scene and the listed name are separate texts and often
    // differ: index 5 loads NightRoof but is listed as Sunset.
    const struct {
        int index;
        const char* scene;
        const char* name;
    } maps[] = {{0, "level1", "Roofs"},
                {1, "area", "Area"},
                {2, "area2", "Zone"},
                {3, "Towers", "Towers"},
                {4, "Office", "Office"},
                {5, "NightRoof", "Sunset"},
                {6, "Street", "Streets"},
                {7, "Chamber", "Chamber"},
                {8, "Storage", "Storage"},
                {9, "MainStreet", "Streets_2"},
                {10, "Parking", "Parking"},
                {11, "Roofs_2", "Skyscrapper"},
                {12, "Constraction", "Constraction"},
                {13, "Escape", "Escape"}};
    for (const auto& m : maps) {
        // Row 0 goes to 1 and back to 0, row 5 goes to 0 and then 5. Setting 0 straight away on a
        // list already at 0 would fire nothing, and the checks would only see the starting state.
        list->setValue(m.index == 0 ? 1 : 0);  // the change event fires only on a change
        list->setValue(m.index);
        EXPECT_EQ(room->SceneNameGame, m.scene) << m.index;
        EXPECT_EQ(room->_mapName->getText(), m.name) << m.index;
        EXPECT_EQ(list->optionText(m.index), m.name) << "the list shows the name the room lists";
        EXPECT_EQ(picker->source->sprite, MapPreview::pictureName(m.scene)) << m.index;
        // The sprite name alone would match even with no image behind it, so the file itself is
        // looked for in the assets.
        EXPECT_TRUE(std::filesystem::exists(MapPreview::picturePath(world.engine().assetsDir(), m.scene)))
            << m.scene << ": run parkour --render-previews";
    }

    // Starts from a map other than the first, so that falling back to index 0 would show up as a
    // change.
    picker->ChangeSpr(5);
    // One below the first index, one past the last, and one far outside.
    for (int outside : {-1, kPickerMaps, 99}) {
        picker->ChangeSpr(outside);
        EXPECT_EQ(room->SceneNameGame, "NightRoof") << outside << " changes nothing";
        EXPECT_EQ(room->_mapName->getText(), "Sunset");
        EXPECT_EQ(picker->source->sprite, MapPreview::pictureName("NightRoof"));
    }
}

TEST(MapPicker, AMapWithoutPictureStillChoosesTheSceneAndKeepsTheLastPicture) {
    // Declared before the world, so the folder outlives the engine that reads from it.
    test::TempDir assets;  // no textures at all
    test::World world(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    LogCapture log;
    GameObject& panel = world.object("Create");
    auto& room = panel.addComponent<CreateRoom>();
    auto& picture = world.object("Preview").addComponent<Sprite>();
    // A known earlier picture, so the check below can tell a kept sprite from a cleared or
    // replaced one.
    picture.sprite = "previews/level1";
    auto& picker = panel.addComponent<ChangeSprite>();
    picker.createRoom = &room;
    picker.source = &picture;
    // The second call picks the same map again, which would add a second log line if the missing
    // picture were reported every time.
    for (int twice = 0; twice < 2; ++twice)
        picker.ChangeSpr(3);
    EXPECT_EQ(room.SceneNameGame, "Towers");
    EXPECT_EQ(picture.sprite, "previews/level1");
    int lines = 0;
    // Each line naming the scene adds one; unrelated log lines add nothing.
    for (auto& l : log.lines())
        lines += l.message.find("Towers") != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once";
}

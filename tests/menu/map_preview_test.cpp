// The carousel's map pictures: every box of a real map shows the picture rendered from that map,
// a missing picture keeps the drawn placeholder and says so once, and the preview tool's crop.

#include "menu/map_preview.hpp"

#include <gtest/gtest.h>

#include "app/preview_tool.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/sprite.hpp"
#include "support/world.hpp"

using namespace eng;

TEST(MapPreview, EveryBoxOfTheMenuShowsItsMapsOwnPicture) {
    test::World world;
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    world.frames(2);
    auto previews = world.scene().findComponents<MapPreview>(true);
    ASSERT_EQ(previews.size(), 17u);  // every box leads to a map
    for (auto* p : previews) {
        EXPECT_TRUE(p->showsPicture()) << p->scene << ": run parkour --render-previews";
        auto* sprite = p->gameObject().getComponent<Sprite>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->sprite, MapPreview::pictureName(p->scene));
        EXPECT_FALSE(p->placeholder.front()->activeSelf()) << p->scene;
    }
}

TEST(MapPreview, AMissingPictureKeepsThePlaceholderAndLogsOnce) {
    test::World world;
    LogCapture log;
    for (int run = 0; run < 2; ++run) {
        GameObject& box = world.object("Picture" + std::to_string(run));
        auto& sprite = box.addComponent<Sprite>();
        sprite.sprite = "rounded";
        GameObject& skyline = world.object("Skyline", {}, &box.transform());
        auto& preview = box.addComponent<MapPreview>();
        preview.scene = "NoSuchMap";
        preview.placeholder.push_back(&skyline);
        world.frames(1);
        EXPECT_FALSE(preview.showsPicture());
        EXPECT_EQ(sprite.sprite, "rounded");
        EXPECT_TRUE(skyline.activeSelf());
    }
    int lines = 0;
    for (auto& l : log.lines())
        lines += l.message.find("NoSuchMap") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(MapPreview, TheCropKeepsTheMiddleBandAndAveragesItsPixels) {
    // 4 x 4: the top and bottom rows black, the middle two rows white and grey.
    Image frame;
    frame.width = frame.height = 4;
    frame.pixels.assign(64, 0);
    for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 3; ++c) {
            frame.pixels[std::size_t((1 * 4 + x) * 4 + c)] = 255;
            frame.pixels[std::size_t((2 * 4 + x) * 4 + c)] = 55;
        }
    }
    Image out = app::previewCrop(frame, 2, 1);  // twice as wide as high: rows 1 and 2
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.pixels[0], 155);  // (255 + 255 + 55 + 55) / 4
    EXPECT_EQ(out.pixels[3], 255);
    EXPECT_TRUE(app::previewCrop(Image{}, 2, 1).empty());
}

// Every map with a route, played by the route bot on both players in timed play: it must
// finish, on the level's clock, make every move its route asks for, and a campaign map must be
// rated three stars by the level itself (the bot plays well; the limits are for people). A map
// that can no longer be finished fails here with the map and the route point where the bot
// stopped. The maps' star limits must be the menu's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "courses/course.hpp"
#include "courses/course_route.hpp"
#include "courses/map_loader.hpp"
#include "courses/route_bot.hpp"
#include "level/button_trigger.hpp"
#include "level/move_platform.hpp"
#include "platform/core/json_value.hpp"
#include "platform/core/paths.hpp"
#include "platform/scene/engine.hpp"
#include "support/world.hpp"

using namespace courses;

namespace {

// The maps that carry a route: every scene built from a course, and any other scene given one.
std::vector<std::string> routedMaps() {
    namespace fs = std::filesystem;
    std::vector<std::string> maps;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(eng::defaultAssetsDir()) / "scenes", ec)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("\"CourseRoute\"") != std::string::npos) maps.push_back(e.path().stem().string());
    }
    std::sort(maps.begin(), maps.end());
    return maps;
}

struct Played {
    RouteBot::Outcome outcome = RouteBot::Outcome::Waiting;
    std::string where, why;
    double time = 0;
    int stars = 0;
    std::string threeStars;
    bool tutorial = false;
    bool timed = false;
    std::vector<int> missed;
};

Played play(const std::string& map, PlayerVariant player) {
    test::World world;
    Played p;
    if (!loadMap(world.engine(), map, player)) {
        p.why = "the map did not load";
        return p;
    }
    RouteBot* bot = RouteBot::attach(world.engine());
    if (!bot) {
        p.why = "the map has no route or no player";
        return p;
    }
    for (int i = 0; i < 60 * 300 && !bot->done(); ++i)
        world.frames(1);
    p.outcome = bot->outcome();
    p.where = bot->stoppedPoint();
    p.why = bot->why();
    p.time = bot->runTime();
    p.missed = bot->movesMissed();
    p.timed = bot->timed();
    if (const auto* route = world.scene().findComponent<CourseRoute>()) {
        // The level's own rating of a timed run; a scene without a level manager has only the
        // route's limits.
        p.stars = p.timed ? bot->levelStars() : route->stars(p.time);
        p.threeStars = route->threeStars;
        p.tutorial = route->tutorial;
    }
    return p;
}

class Map : public testing::TestWithParam<std::string> {};

TEST_P(Map, TheBotFinishesItOnBothPlayersWithinItsThreeStarLimit) {
    const std::string map = GetParam();
    for (PlayerVariant player : {PlayerVariant::Touch, PlayerVariant::Keyboard}) {
        const char* name = player == PlayerVariant::Touch ? "touch" : "keyboard";
        SCOPED_TRACE(map + " (" + name + ")");
        const Played p = play(map, player);
        ASSERT_EQ(p.outcome, RouteBot::Outcome::Finished)
            << map << " (" << name << ") cannot be finished: the bot stopped at " << p.where << ": " << p.why;
        // A real level: the countdown held the bot back and the level's clock timed the run.
        EXPECT_TRUE(p.timed) << map << " has no level manager and clock";
        std::string missed;
        for (int i : p.missed)
            missed += " " + std::to_string(i + 1);
        EXPECT_TRUE(p.missed.empty())
            << map << " (" << name << "): moves asked for but not made at route points" << missed;
        if (!p.tutorial) {
            EXPECT_EQ(p.stars, 3) << map << " (" << name << "): " << p.time
                                  << " s is outside its three-star limit " << p.threeStars;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routed, Map, testing::ValuesIn(routedMaps()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// The menu's star table (three-star and two-star limits of the campaign levels), against which
// each level scene's own limits are checked: the end window and the menu must never disagree.
struct MenuLimits {
    const char* levelName;
    double three;  // seconds (the delivery level's: seconds left)
    bool threeStrict;
    double two;
    bool twoStrict;
    bool timeLeft = false;  // the delivery level: more time left is better
};
const MenuLimits kMenu[] = {
    {"Roof", 90, false, 180, false},     {"Office", 120, true, 180, true},
    {"SunSet", 110, false, 160, false},  {"Streets", 100, false, 120, true},
    {"Chamber", 80, false, 100, false},  {"Storage", 180, false, 220, false},
    {"Streets2", 120, true, 150, false}, {"Parking", 105, false, 165, false},
    {"Sky", 80, false, 120, true},       {"Constract", 60, true, 95, false},
    {"Escape", 60, true, 180, true},     {"Delivery", 120, false, 30, false, true},
};

// The level manager's rule: fewer minutes, or the same minutes and seconds at most the limit.
int sceneStars(double t, const eng::JsonValue& gm) {
    const double minutes = std::floor(t / 60.0), seconds = t - minutes * 60.0;
    for (int i = 0; i < 2; ++i) {
        const double m = gm.find("levelMinute")->items()[std::size_t(i)].asNumber();
        const double s = gm.find("levelSecond")->items()[std::size_t(i)].asNumber();
        if (minutes < m || (minutes == m && seconds <= s)) return 3 - i;
    }
    return 1;
}

// The level manager's rule for a delivery level: more minutes left, or the same minutes and
// seconds at least the limit.
int sceneStarsLeft(double t, const eng::JsonValue& gm) {
    const double minutes = std::floor(t / 60.0), seconds = t - minutes * 60.0;
    for (int i = 0; i < 2; ++i) {
        const double m = gm.find("levelMinute")->items()[std::size_t(i)].asNumber();
        const double s = gm.find("levelSecond")->items()[std::size_t(i)].asNumber();
        if (minutes > m || (minutes == m && seconds >= s)) return 3 - i;
    }
    return 1;
}

int menuStars(double t, const MenuLimits& l) {
    if (l.timeLeft) return t >= l.three ? 3 : t >= l.two ? 2 : 1;
    if (l.threeStrict ? t < l.three : t <= l.three) return 3;
    if (l.twoStrict ? t < l.two : t <= l.two) return 2;
    return 1;
}

// The campaign's maps by scene, with the completion flag the menu names them by.
const std::pair<const char*, const char*> kCampaign[] = {
    {"level1", "Roof"},         {"Office", "Office"},
    {"NightRoof", "SunSet"},    {"Street", "Streets"},
    {"Chamber", "Chamber"},     {"Storage", "Storage"},
    {"MainStreet", "Streets2"}, {"Parking", "Parking"},
    {"Roofs_2", "Sky"},         {"Constraction", "Constract"},
    {"Escape", "Escape"},       {"Delivery", "Delivery"},
};

TEST(Maps, EachLevelsStarLimitsAreTheMenus) {
    int checked = 0;
    for (const std::string& map : routedMaps()) {
        const char* level = nullptr;
        for (const auto& [scene, flag] : kCampaign)
            if (map == scene) level = flag;
        if (!level) continue;
        SCOPED_TRACE(map);
        const MenuLimits* limits = nullptr;
        for (const MenuLimits& l : kMenu)
            if (std::string(level) == l.levelName) limits = &l;
        ASSERT_NE(limits, nullptr);
        std::ifstream in(std::filesystem::path(eng::defaultAssetsDir()) / "scenes" / (map + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        auto doc = eng::parseJson(text.str());
        ASSERT_TRUE(doc.value) << doc.error;
        const eng::JsonValue *gm = nullptr, *route = nullptr;
        for (const eng::JsonValue& o : doc.value->find("objects")->items())
            if (const eng::JsonValue* list = o.find("components"))
                for (const eng::JsonValue& c : list->items()) {
                    if (c.find("type")->asString() == "GameManager") gm = &c;
                    if (c.find("type")->asString() == "CourseRoute") route = &c;
                }
        ASSERT_NE(route, nullptr);
        auto three = parseStarLimit(route->find("threeStars") ? route->find("threeStars")->asString() : "");
        auto two = parseStarLimit(route->find("twoStars") ? route->find("twoStars")->asString() : "");
        ASSERT_TRUE(three && two) << "the route states no star limits";
        if (limits->timeLeft) {
            // The delivery level counts down: its route rates the time left, from the same start
            // the level manager counts down from.
            const eng::JsonValue* delivery = route->find("delivery");
            EXPECT_TRUE(delivery && delivery->asBool()) << "the route does not rate the time left";
            if (gm) {
                EXPECT_TRUE(gm->find("delivery")->asBool());
            }
            for (double t : {limits->three - 0.02, limits->three, limits->three + 0.02, limits->two - 0.02,
                             limits->two, limits->two + 0.02, 0.0, 170.0}) {
                const int menu = menuStars(t, *limits);
                EXPECT_EQ(three->holds(t) ? 3
                          : two->holds(t) ? 2
                                          : 1,
                          menu)
                    << "route limits at " << t << " s left";
                if (gm) {
                    EXPECT_EQ(sceneStarsLeft(t, *gm), menu) << "level manager's limits at " << t << " s left";
                }
            }
            ++checked;
            continue;
        }
        // Every time either side of every limit, to the frame: the route's limits, and the level
        // manager's when the scene has one, rate it as the menu does.
        for (double t : {limits->three - 0.02, limits->three, limits->three + 0.02, limits->two - 0.02,
                         limits->two, limits->two + 0.02, 30.0, 400.0}) {
            const int menu = menuStars(t, *limits);
            EXPECT_EQ(three->holds(t) ? 3 : two->holds(t) ? 2 : 1, menu) << "route limits at " << t << " s";
            if (gm) {
                EXPECT_EQ(gm->find("levelName")->asString(), level);
                EXPECT_EQ(sceneStars(t, *gm), menu) << "level manager's limits at " << t << " s";
            }
        }
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

}  // namespace

namespace {

// Roofs_2's hidden doorway: stepping in puts the player on the bonus floor high above; running to
// its far end puts them back on the course beside the doorway.
TEST(Maps, Roofs2sHiddenDoorwayLeadsToTheBonusAreaAndItsEndBackOntoTheCourse) {
    test::World world;
    ASSERT_TRUE(loadMap(world.engine(), "Roofs_2", PlayerVariant::Touch));
    world.frames(2);
    eng::GameObject* player = world.scene().find("/Player");
    eng::GameObject* door = world.scene().find("/Triggers/BonusDoor_01");
    eng::GameObject* arrival = world.scene().find("/Triggers/BonusDoor_01_To");
    eng::GameObject* exit = world.scene().find("/Triggers/BonusExit_01");
    eng::GameObject* back = world.scene().find("/Triggers/BonusExit_01_To");
    ASSERT_TRUE(player && door && arrival && exit && back);
    const eng::Vec3 start = player->transform().position();
    // The doorway is well off the route's line and the bonus floor far above the course.
    EXPECT_GT(arrival->transform().position().y, start.y + 50.f);
    auto stepInto = [&](eng::GameObject* volume) {
        player->transform().setPosition(volume->transform().position() + eng::Vec3(0.f, 0.1f, 0.f));
        world.frames(3);
        return player->transform().position();
    };
    const eng::Vec3 inBonus = stepInto(door);
    EXPECT_LT(eng::distance(inBonus, arrival->transform().position()), 1.5f)
        << "the doorway did not lead to the bonus floor";
    const eng::Vec3 onCourse = stepInto(exit);
    EXPECT_LT(eng::distance(onCourse, back->transform().position()), 1.5f)
        << "the bonus exit did not bring the player back";
    EXPECT_LT(std::abs(onCourse.y - start.y), 1.f);
}

// Escape's platforms wait out of place (below the roofs, off to the side) until a runner steps
// on their floor buttons, then come into place over a second or two, where the runner sees them.
TEST(Maps, EscapesPlatformsComeIntoPlaceWhenTheirButtonsArePressedAndNotBefore) {
    test::World world;
    ASSERT_TRUE(loadMap(world.engine(), "Escape", PlayerVariant::Touch));
    world.seconds(3.0);
    eng::GameObject* player = world.scene().find("/Player");
    ASSERT_NE(player, nullptr);
    const auto buttons = world.scene().findComponents<ButtonTrigger>();
    ASSERT_EQ(buttons.size(), 2u);
    for (ButtonTrigger* button : buttons) {
        MovePlatform* platform = button->platform.get();
        ASSERT_NE(platform, nullptr);
        auto away = [&] { return eng::distance(platform->transform().localPosition(), platform->endPos); };
        const float before = away();
        EXPECT_GT(before, 3.f) << "the platform came before its button was pressed";
        player->transform().setPosition(button->transform().position() + eng::Vec3(0.f, 0.1f, 0.f));
        world.frames(15);
        EXPECT_LT(away(), before - 0.5f) << "the button did not start its platform";
        EXPECT_GT(away(), 0.3f) << "the platform jumped into place instead of coming";
        world.seconds(3.0);
        EXPECT_LT(away(), 0.05f) << "the platform did not settle in place";
    }
}

}  // namespace

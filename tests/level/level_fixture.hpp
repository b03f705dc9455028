#pragma once

// A level built in code: a manager, a HUD controller with its labels, stars and windows, and
// movers (kinematic boxes, tagged like the player when asked) to push into trigger volumes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/game_manager.hpp"
#include "level/kill_zone.hpp"
#include "level/ui_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/trace.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
#include "support/world.hpp"

namespace leveltest {

// The trace lines of some kinds, as they come.
class TraceLog {
  public:
    TraceLog(eng::Engine& engine, std::vector<std::string> kinds)
        : m_engine(engine), m_kinds(std::move(kinds)) {
        m_id = engine.trace().addListener([this](const std::string& line) {
            for (auto& k : m_kinds)
                if (line.find("\"event\":\"" + k + "\"") != std::string::npos) lines.push_back(line);
        });
    }
    ~TraceLog() { m_engine.trace().removeListener(m_id); }
    int count(const std::string& text) const {
        int n = 0;
        for (auto& l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

  private:
    eng::Engine& m_engine;
    std::vector<std::string> m_kinds;
    int m_id = 0;
};

struct Hud {
    UIController* ui = nullptr;
    eng::Label* timer = nullptr;
    eng::Label* extra = nullptr;
    eng::Label* endTime = nullptr;
    std::vector<eng::Sprite*> stars;
    eng::GameObject* endWindow = nullptr;
    eng::GameObject* controls = nullptr;
    eng::GameObject* next = nullptr;
    eng::GameObject* extraStarOffer = nullptr;
    eng::GameObject* skipOffer = nullptr;
    eng::GameObject* crosshair = nullptr;
    eng::GameObject* levelEnd = nullptr;
    eng::GameObject* freeRunEnd = nullptr;
};

inline constexpr eng::Color kGreyStar{1.f, 1.f, 1.f, 0.2f};

class LevelFixture : public ::testing::Test {
  protected:
    test::World world;

    eng::PreferenceStore& prefs() { return world.engine().service<eng::Preferences>(); }
    eng::PhysicsWorld& physics() { return world.engine().service<eng::PhysicsWorld>(); }

    // Timed play of a level whose free run was finished: the usual case of these tests.
    void timedPlay(const std::string& level = "Roof") {
        prefs().setString("Mode", "single");
        prefs().setInt("Ch" + level, 1);
    }

    Hud makeHud() {
        eng::Scene::Batch batch(world.scene());
        Hud h;
        eng::GameObject& root = world.object("LevelUI");
        auto child = [&](const char* name, eng::GameObject& parent, bool active = true) -> eng::GameObject& {
            eng::GameObject& o = world.object(name, {}, &parent.transform());
            o.setActive(active);
            return o;
        };
        eng::GameObject& hudObject = child("HUD", root);
        h.controls = &hudObject;
        h.timer = &child("Clock", hudObject).addComponent<eng::Label>();
        h.extra = &child("ExtraTime", hudObject, false).addComponent<eng::Label>();
        h.crosshair = &child("Crosshair", hudObject);
        h.endWindow = &child("EndWindows", root, false);
        h.levelEnd = &child("LevelEnd", *h.endWindow);
        h.freeRunEnd = &child("FreeRunEnd", *h.endWindow, false);
        h.endTime = &child("EndTime", *h.levelEnd).addComponent<eng::Label>();
        for (const char* name : {"Star1", "Star2", "Star3"}) {
            auto& s = child(name, *h.levelEnd).addComponent<eng::Sprite>();
            s.color = kGreyStar;
            h.stars.push_back(&s);
        }
        h.next = &child("Next", *h.levelEnd);
        h.extraStarOffer = &child("ExtraStar", *h.levelEnd, false);
        h.skipOffer = &child("SkipLevel", root, false);
        h.ui = &root.addComponent<UIController>();
        UIController& ui = *h.ui;
        ui.timerText = h.timer;
        ui.extraTimeText = h.extra;
        ui.endTime = h.endTime;
        for (auto* s : h.stars)
            ui.stars.emplace_back(s);
        ui.endGameWindow = h.endWindow;
        ui.controlWindow = h.controls;
        ui.nextButton = h.next;
        ui.crosshair = h.crosshair;
        ui.getExtraStarAd = h.extraStarOffer;
        ui.skipLevelAd = h.skipOffer;
        ui.timersText = {h.levelEnd};
        ui.freeRunStraff = {h.freeRunEnd};
        return h;
    }

    // Level 1's keys and limits: three stars at 1:30 or less, two at 3:00 or less.
    GameManager& makeManager(const std::function<void(GameManager&)>& configure = {}) {
        eng::Scene::Batch batch(world.scene());
        auto& m = world.object("GameManager").addComponent<GameManager>();
        m.levelName = "Roof";
        m.leveltime = "level1time";
        m.leveltimes = "level1time_s";
        m.levelMinute = {1, 3, 1};
        m.levelSecond = {30, 0, 30};
        m.spawnPosition = eng::Vec3(0, 20, 50);
        if (configure) configure(m);
        return m;
    }

    // A kinematic 1 m box that enters trigger volumes, tagged "Player" when asked.
    eng::BoxCollider& mover(const std::string& name, eng::Vec3 at, bool player = true) {
        auto& o = world.object(name, at);
        if (player) o.tag = "Player";
        auto& c = o.addComponent<eng::BoxCollider>();
        c.kinematic = true;
        return c;
    }
    // A trigger volume of `size` at `at`, with its component.
    template <class T>
    T& volume(const std::string& name, eng::Vec3 at, eng::Vec3 size = eng::Vec3(2.f)) {
        eng::Scene::Batch batch(world.scene());
        auto& o = world.object(name, at);
        auto& c = o.addComponent<eng::BoxCollider>();
        c.isTrigger = true;
        c.size = size;
        return o.addComponent<T>();
    }
    // Moves a mover and runs one physics step, so what it entered hears of it.
    void moveTo(eng::Collider& c, eng::Vec3 at) {
        c.transform().setPosition(at);
        world.steps(1);
    }

    // Runs the clock to `seconds` from a started timed level.
    void runClockTo(UIController& ui, float seconds) {
        ui.time = seconds;
        world.frames(1);
    }
};

}  // namespace leveltest

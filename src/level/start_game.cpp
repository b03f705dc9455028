#include "level/start_game.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/label.hpp"

using namespace eng;

Handle<StartGame> StartGame::Instance;

void StartGame::fields(Fields& f) {
    f("controls", controls);
}

void StartGame::start() {
    Instance.reset(this);
    for (auto& c : controls)
        if (GameObject* o = c.get()) o->setActive(false);
    holdPlayer(true);
    m_started = true;
    Starts();
}

// Back from being hidden (the pause menu hides the HUD it sits in): the count goes on.
void StartGame::onEnable() {
    if (m_started) Starts();
}

void StartGame::Starts() {
    if (counting() || !isActiveAndEnabled()) return;
    m_routine = startRoutine(countdown());
}

Routine StartGame::countdown() {
    Label* label = getComponent<Label>();
    while (m_index < 4) {
        if (label) label->setText(kCounts[m_index]);
        engine().trace().event("countdown", {{"text", std::string(kCounts[m_index])}});
        co_await seconds(1);
        ++m_index;
    }
    finish();
}

void StartGame::finish() {
    for (auto& c : controls)
        if (GameObject* o = c.get()) o->setActive(true);
    holdPlayer(false);
    if (GameManager* manager = GameManager::instance.get())
        manager->GameStart();
    else
        Log::warn("level", "countdown '" + gameObject().path() + "': no GameManager in the scene to start");
    scene().destroy(gameObject());
}

// The keyboard and gamepad would move the player during the count, where the hidden touch
// controls cannot: gameplay input waits for the GO too.
void StartGame::holdPlayer(bool hold) {
    GameObject* player = scene().findWithTag("Player");
    auto* events = player ? player->getComponent<FPPlayerEventHandler>() : nullptr;
    if (events) events->InputAllowGameplay.set(!hold);
}

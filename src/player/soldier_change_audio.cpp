/*
 * Swaps some of the player's sounds for the soldier's while this component is enabled. onEnable
 * overwrites entries in the lists of main and saves each old name with a pointer to its list;
 * onDisable writes them back, provided the owner of the lists still exists.
 */
#include "player/soldier_change_audio.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/game_object.hpp"

void SoldierChangeAudio::fields(eng::Fields& f) {
    f("jump", jump);
    f("jump2", jump2);
    f("dash", dash);
    f("dash2", dash2);
    f("groundSlide", groundSlide);
    f("ledgeGrab", ledgeGrab);
    f("main", main);
}

void SoldierChangeAudio::replace(std::vector<std::string>& list, std::size_t slot, const std::string& sound) {
    if (slot >= list.size()) {
        eng::Log::warn("player", gameObject().name + ": a list of the player's sounds has no slot " +
                                     std::to_string(slot) + " for the soldier's " + sound +
                                     "; it keeps its sounds");
        return;
    }
    m_saved.push_back({&list, slot, list[slot]});
    list[slot] = sound;
}

void SoldierChangeAudio::onEnable() {
    ac_PlayerActivitySound* s = main.get();
    if (!s || m_applied) return;
    m_saved.clear();
    replace(s->JumpSounds, 0, jump);
    replace(s->JumpSounds, 1, jump2);
    replace(s->DashStartSounds, 0, dash);
    replace(s->DashStartSounds, 1, dash2);
    replace(s->GroundSlideStopSounds, 0, groundSlide);
    replace(s->LedgeGrabStopSounds, 0, ledgeGrab);
    replace(s->WallRunStartSounds, 0, jump);
    replace(s->WallRunStartSounds, 1, jump2);
    // Kept apart from main, so that onDisable checks the object whose lists m_saved points into,
    // even if main has changed since.
    m_appliedTo.reset(s);
    m_applied = true;
}

void SoldierChangeAudio::onDisable() {
    if (!m_applied) return;
    m_applied = false;
    // Only while the sounds' owner is still there: the lists live in it.
    if (!m_appliedTo) return;
    // Newest first, so that a slot replaced twice would end up with the sound saved first.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        if (it->slot < it->list->size()) (*it->list)[it->slot] = it->previous;
    m_saved.clear();
}

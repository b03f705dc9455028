#include "race/ghost.hpp"

#include <algorithm>
#include <optional>

#include "platform/framework/animator.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/button.hpp"
#include "race/race_service.hpp"

namespace race {

namespace {

// What the player's body does that a ghost must not: make sounds, switch the camera, hide its
// head for a first-person camera, and read its moves from a player (the ghost's come from the
// track).
constexpr const char* kNotOnAGhost[] = {"AudioSource", "ac_PlayerActivitySound", "PlayerViewToggle",
                                        "HideHeadMaterial", "ac_FPParkourBodyAnimator"};

}  // namespace

bool ghostEnabled(eng::Engine& engine) {
    auto& prefs = engine.service<eng::Preferences>();
    return !prefs.hasKey(kGhostPref) || prefs.getInt(kGhostPref) != 0;
}

void setGhostEnabled(eng::Engine& engine, bool on) {
    engine.service<eng::Preferences>().setInt(kGhostPref, on ? 1 : 0);
}

TrackPoint trackAt(const std::vector<TrackPoint>& track, float time) {
    if (track.empty()) return {};
    if (time <= track.front().time) return track.front();
    if (time >= track.back().time) return track.back();
    auto after = std::upper_bound(track.begin(), track.end(), time,
                                  [](float t, const TrackPoint& p) { return t < p.time; });
    const TrackPoint& b = *after;
    const TrackPoint& a = *(after - 1);
    const float span = b.time - a.time;
    const float f = span > 0.f ? (time - a.time) / span : 1.f;
    TrackPoint p;
    p.time = time;
    p.position = eng::lerp(a.position, b.position, f);
    // The shorter way round, so a turn through 0/360 degrees does not spin the ghost.
    float turn = b.yaw - a.yaw;
    while (turn > 180.f)
        turn -= 360.f;
    while (turn < -180.f)
        turn += 360.f;
    p.yaw = a.yaw + turn * f;
    p.move = blendMoveStates(a.move, b.move, f);
    return p;
}

float GhostRunner::visibilityAt(float distanceToPlayer) {
    return std::clamp((distanceToPlayer - kHiddenWithin) / (kClearBeyond - kHiddenWithin), 0.f, 1.f);
}

void GhostRunner::update() {
    const RaceService* race = engine().findService<RaceService>();
    std::optional<TrackPoint> p;
    if (race && !m_track.empty()) {
        p = trackAt(m_track, float(race->runTime()));
        transform().setPosition(p->position);
        transform().setRotation(eng::euler(0.f, p->yaw, 0.f));
    }
    if (!m_player) m_player.reset(scene().findWithTag("Player"));
    const float visibility =
        m_player ? visibilityAt(eng::distance(transform().position(), m_player->transform().position()))
                 : 1.f;
    // Every frame: the body sets its skin's materials when it starts, and again when the skin
    // changes.
    makeGhostly(gameObject(), visibility);
    if (!p) return;
    // The body plays the recorded moves: its animator gets them before it advances (by itself,
    // in the late step, now that no body animator advances it).
    for (eng::Animator* a : gameObject().getComponentsInChildren<eng::Animator>(true)) {
        a->autoUpdate = true;
        applyMoveState(p->move, *a);
    }
}

void GhostRunner::makeGhostly(eng::GameObject& body, float visibility) {
    eng::Color color = kGhostColor;
    color.a *= visibility;
    for (eng::SkinnedMeshRenderer* r : body.getComponentsInChildren<eng::SkinnedMeshRenderer>(true)) {
        std::vector<eng::Material> list = r->materials();
        for (eng::Material& m : list) {
            if (m.drawsNothing) continue;
            m.color = color;
            m.texture.clear();
            m.emission = 0.35f;
        }
        r->setMaterials(std::move(list));
        r->castShadows = false;
        r->setEnabled(visibility > 0.f);
    }
}

void GhostSwitch::methods(eng::Methods& m) {
    m("SetGhost", &GhostSwitch::SetGhost);
}

void GhostSwitch::onEnable() {
    if (auto* t = gameObject().getComponent<eng::Toggle>()) t->isOn = ghostEnabled(engine());
}

void GhostSwitch::SetGhost(bool on) {
    setGhostEnabled(engine(), on);
    if (on) return;
    if (RaceService* race = engine().findService<RaceService>())
        if (eng::GameObject* ghost = race->ghost()) engine().scene().destroy(*ghost);
}

eng::GameObject* spawnGhost(eng::Engine& engine, const Replay& run) {
    const TrackPoint start = trackAt(run.track, 0.f);
    eng::GameObject* ghost = engine.scene().instantiatePrefab("PlayerBody", start.position);
    if (!ghost) return nullptr;
    ghost->name = "Ghost";
    std::vector<eng::GameObject*> parts{ghost};
    for (eng::Transform* child : ghost->transform().children())
        parts.push_back(&child->gameObject());
    for (eng::GameObject* o : parts)
        for (const char* type : kNotOnAGhost)
            if (eng::Component* c = o->getComponent(type)) {
                c->setEnabled(false);
                engine.scene().destroy(*c);
            }
    GhostRunner::makeGhostly(*ghost);
    ghost->addComponent<GhostRunner>().setRun(run);
    return ghost;
}

}  // namespace race

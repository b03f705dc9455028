/*
 * Keeps the player's named activities, messages and values, and connects components to them. The
 * constructor declares member objects into pointer lists, registerComponent lets a component bind
 * its handlers by name through an EventBinder, and unregisterComponent removes them again. When an
 * activity starts or stops, the observer installed by declare writes a trace event and passes the
 * activity's state name to setState, which hands it on to the framework components. Declaring
 * happens before awake, so m_awake guards the clock and the tracing until then.
 */
#include "platform/framework/event_handler.hpp"

#include <algorithm>

#include "platform/framework/fp_component.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

PlayerEventHandler::~PlayerEventHandler() = default;

// Activities receive this clock during construction, so it has to answer before awake has run;
// until then it reads 0.
double PlayerEventHandler::now() const {
    return m_awake ? time().time() : 0.0;
}

void PlayerEventHandler::awake() {
    m_awake = true;
}

void PlayerEventHandler::onEnable() {
    // Components enabled before this handler existed or was enabled bind now.
    for (FPComponent* c : transform().root().gameObject().getComponentsInChildren<FPComponent>())
        if (c->isActiveAndEnabled() && !isRegistered(*c)) c->registerWithPlayer();
}

void PlayerEventHandler::update() {
    for (Activity* a : m_activities)
        a->retryPendingStop();
}

void PlayerEventHandler::declare(Activity& a) {
    // Only the pointer is kept, so the activity must live as long as this handler.
    m_activities.push_back(&a);
    a.setClock([this] { return now(); });
    a.setObserver([this](Activity& act, bool started) {
        if (m_awake && engine().trace().enabled())
            engine().trace().event(started ? "activity_start" : "activity_stop",
                                   {{"name", act.name()}, {"object", gameObject().name}});
        // stateName is read at each change instead of being captured, so bindStateToActivity may
        // be called after declare. Unlike the trace, the state switch does not wait for awake.
        if (!act.stateName.empty()) setState(act.stateName, started);
    });
}

void PlayerEventHandler::declare(MessageBase& m) {
    m_messages.push_back(&m);
    m.setObserver([this](const MessageBase& msg, std::vector<Trace::Field> described) {
        if (!m_awake || !engine().trace().enabled()) return;
        // The message's name comes first, followed by the argument fields in the order they were
        // described.
        std::vector<Trace::Field> fields{{"name", msg.name()}};
        for (auto& d : described)
            fields.push_back(std::move(d));
        engine().trace().event("message", std::move(fields));
    });
}

void PlayerEventHandler::declare(ValueBase& v) {
    m_values.push_back(&v);
}

Activity* PlayerEventHandler::activity(std::string_view name) const {
    // Names are not checked for duplicates when declared; the one declared first is found.
    for (Activity* a : m_activities)
        if (a->name() == name) return a;
    return nullptr;
}

MessageBase* PlayerEventHandler::messageBase(std::string_view name) const {
    for (MessageBase* m : m_messages)
        if (m->name() == name) return m;
    return nullptr;
}

ValueBase* PlayerEventHandler::valueBase(std::string_view name) const {
    for (ValueBase* v : m_values)
        if (v->name() == name) return v;
    return nullptr;
}

void PlayerEventHandler::registerComponent(Component& c, const std::function<void(EventBinder&)>& bind) {
    // Clearing old bindings first makes a repeated call replace them. Without it, a component
    // bound twice would have its message handlers run twice for one send.
    unregisterComponent(c);
    EventBinder binder(*this, c);
    bind(binder);
    m_registered.emplace_back(&c);
}

void PlayerEventHandler::unregisterComponent(const Component& c) {
    for (Activity* a : m_activities)
        a->removeOwner(&c);
    for (MessageBase* m : m_messages)
        m->removeOwner(&c);
    for (ValueBase* v : m_values)
        v->removeOwner(&c);
    // Handles whose component no longer exists are swept out together with c.
    std::erase_if(m_registered, [&](const Handle<Component>& h) { return !h || h.get() == &c; });
}

bool PlayerEventHandler::isRegistered(const Component& c) const {
    return std::any_of(m_registered.begin(), m_registered.end(),
                       [&](const Handle<Component>& h) { return h.get() == &c; });
}

std::vector<FPComponent*> PlayerEventHandler::stateTargets(bool recursive, bool includeDisabled) const {
    std::vector<FPComponent*> out =
        recursive ? transform().root().gameObject().getComponentsInChildren<FPComponent>(includeDisabled)
                  : gameObject().getComponents<FPComponent>();
    // getComponents takes no filter, so the non-recursive list is filtered here by the component's
    // own enabled flag.
    if (!includeDisabled) std::erase_if(out, [](FPComponent* c) { return !c->enabled(); });
    return out;
}

std::vector<std::string> PlayerEventHandler::heldStates() const {
    std::vector<std::string> held;
    // With Run and Crouch active this gives "Run" and "Crouch"; activities without a state name
    // add nothing.
    for (Activity* a : m_activities)
        if (a->active() && !a->stateName.empty()) held.push_back(a->stateName);
    return held;
}

void PlayerEventHandler::setState(std::string_view state, bool enabled, bool recursive,
                                  bool includeDisabled) {
    if (m_awake && engine().trace().enabled())
        engine().trace().event("state", {{"name", std::string(state)}, {"enabled", enabled}});
    // Default is a reset, not a state to switch. Enabling it while Crouch is active passes
    // "Crouch" to each target as a state to keep; disabling it changes no component.
    if (state == "Default") {
        if (enabled) {
            auto held = heldStates();
            for (FPComponent* c : stateTargets(recursive, includeDisabled))
                c->resetState(held);
        }
        return;
    }
    for (FPComponent* c : stateTargets(recursive, includeDisabled))
        c->setState(state, enabled);
}

void PlayerEventHandler::resetState() {
    setState("Default", true);
}

FPPlayerEventHandler::FPPlayerEventHandler() {
    for (Activity* a : {&Run, &Crouch, &Jump, &Dead, &SetWeapon})
        declare(*a);
    for (MessageBase* m :
         std::initializer_list<MessageBase*>{&Stop, &FallImpact, &HeadImpact, &HUDDamageFlash})
        declare(*m);
    for (ValueBase* v : std::initializer_list<ValueBase*>{
             &Velocity, &InputMoveVector, &InputRawLook, &Rotation, &Position, &MotorThrottle, &FallSpeed,
             &MotorJumpDone, &IsFirstPerson, &InputAllowGameplay, &InputAllowLook, &CurrentWeaponIndex})
        declare(*v);
    // SetWeapon is left out, so this loop ties no component state to a weapon switch.
    for (Activity* a : {&Run, &Crouch, &Jump, &Dead})
        bindStateToActivity(*a);

    // Without a weapon handler the switch is immediate and only remembers the index.
    SetWeapon.instant = true;
    // The index is stored here and read back through CurrentWeaponIndex when the fallback provider
    // from onEnable is in place. The empty owner ties the callback to no component.
    SetWeapon.addStartCallback({}, [this] { m_weaponIndex = SetWeapon.argumentInt(); });
}

void FPPlayerEventHandler::onEnable() {
    // The fallback goes in before the base call, because that call binds waiting components and a
    // provider bound there replaces this one. An existing live provider is left alone.
    if (!CurrentWeaponIndex.hasProvider())
        CurrentWeaponIndex.provide(
            {}, [this] { return m_weaponIndex; }, [this](const int& i) { m_weaponIndex = i; });
    PlayerEventHandler::onEnable();
}

void FPPlayerEventHandler::fields(Fields& f) {
    f("Run", Run);
    f("Crouch", Crouch);
    f("Jump", Jump);
    f("Dead", Dead);
}

}  // namespace eng

#pragma once

#include <cassert>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/framework/activity.hpp"
#include "platform/framework/damage_info.hpp"
#include "platform/framework/events.hpp"
#include "platform/scene/component.hpp"

namespace eng {

class PlayerEventHandler;
class FPComponent;

// Binds a component's handlers to the handler's activities, messages and values by name:
//
//     void bindEvents(EventBinder& b) override {
//         b.canStart("WallRun", &ac_FPParkour::CanStart_WallRun);
//         b.onMessage("FallImpact", &ac_FPParkour::OnMessage_FallImpact);
//         b.value("WallTexture", &ac_FPParkour::OnValue_WallTexture);
//     }
//
// Handlers are called through member pointers, so a derived class's override is the one that
// runs. A name the handler does not declare is skipped (with a debug line): the same
// component may sit on players whose handlers declare fewer events.
class EventBinder {
  public:
    EventBinder(PlayerEventHandler& handler, Component& owner) : m_handler(handler), m_owner(owner) {}

    PlayerEventHandler& handler() const { return m_handler; }

    template <class C>
    void canStart(std::string_view activity, bool (C::*fn)()) {
        if (Activity* a = findActivity(activity))
            a->addStartCondition(owner(), [c = self<C>(), fn] { return (c->*fn)(); });
    }
    template <class C>
    void canStop(std::string_view activity, bool (C::*fn)()) {
        if (Activity* a = findActivity(activity))
            a->addStopCondition(owner(), [c = self<C>(), fn] { return (c->*fn)(); });
    }
    template <class C>
    void onStart(std::string_view activity, void (C::*fn)()) {
        if (Activity* a = findActivity(activity))
            a->addStartCallback(owner(), [c = self<C>(), fn] { (c->*fn)(); });
    }
    template <class C>
    void onStop(std::string_view activity, void (C::*fn)()) {
        if (Activity* a = findActivity(activity))
            a->addStopCallback(owner(), [c = self<C>(), fn] { (c->*fn)(); });
    }
    template <class C, class... A>
    void onMessage(std::string_view message, void (C::*fn)(A...)) {
        using M = Message<std::decay_t<A>...>;
        if (M* m = findMessage<M>(message))
            m->add(owner(), [c = self<C>(), fn](const std::decay_t<A>&... args) { (c->*fn)(args...); });
    }
    // A value provider: a getter, and a setter for values others may write.
    template <class C, class T>
    void value(std::string_view name, T (C::*get)(), void (C::*set)(T) = nullptr) {
        provide<T>(
            name, [c = self<C>(), get] { return (c->*get)(); },
            set ? typename Value<T>::Setter([c = self<C>(), set](const T& v) { (c->*set)(v); }) : nullptr);
    }
    template <class C, class T>
    void value(std::string_view name, T (C::*get)() const, void (C::*set)(T) = nullptr) {
        provide<T>(
            name, [c = self<C>(), get] { return (c->*get)(); },
            set ? typename Value<T>::Setter([c = self<C>(), set](const T& v) { (c->*set)(v); }) : nullptr);
    }

    template <class C, class T>
    void value(std::string_view name, T (C::*get)() const, void (C::*set)(const T&)) {
        provide<T>(
            name, [c = self<C>(), get] { return (c->*get)(); },
            [c = self<C>(), set](const T& v) { (c->*set)(v); });
    }
    template <class C, class T>
    void value(std::string_view name, T (C::*get)(), void (C::*set)(const T&)) {
        provide<T>(
            name, [c = self<C>(), get] { return (c->*get)(); },
            [c = self<C>(), set](const T& v) { (c->*set)(v); });
    }

    // The same with plain functions, for handlers that are not member functions.
    void canStart(std::string_view activity, Activity::Condition c) {
        if (Activity* a = findActivity(activity)) a->addStartCondition(owner(), std::move(c));
    }
    void canStop(std::string_view activity, Activity::Condition c) {
        if (Activity* a = findActivity(activity)) a->addStopCondition(owner(), std::move(c));
    }
    void onStart(std::string_view activity, Activity::Callback c) {
        if (Activity* a = findActivity(activity)) a->addStartCallback(owner(), std::move(c));
    }
    void onStop(std::string_view activity, Activity::Callback c) {
        if (Activity* a = findActivity(activity)) a->addStopCallback(owner(), std::move(c));
    }
    template <class... A>
    void onMessage(std::string_view message, typename Message<A...>::Listener l) {
        if (auto* m = findMessage<Message<A...>>(message)) m->add(owner(), std::move(l));
    }
    template <class T>
    void provide(std::string_view name, typename Value<T>::Getter get,
                 typename Value<T>::Setter set = nullptr) {
        if (auto* v = findValue<Value<T>>(name)) v->provide(owner(), std::move(get), std::move(set));
    }

  private:
    HandlerOwner owner() const { return HandlerOwner(&m_owner); }
    template <class C>
    C* self() const {
        C* c = dynamic_cast<C*>(&m_owner);
        assert(c && "a handler must be a member of the component being bound");
        return c;
    }
    Activity* findActivity(std::string_view name) const;
    template <class M>
    M* findMessage(std::string_view name) const;
    template <class V>
    V* findValue(std::string_view name) const;

    PlayerEventHandler& m_handler;
    Component& m_owner;
};

// The player's vocabulary: activities, messages and values by name, the components bound to
// them, and the states of the player's framework components.
class PlayerEventHandler : public Component {
  public:
    PlayerEventHandler() = default;
    ~PlayerEventHandler() override;

    void awake() override;
    void onEnable() override;
    // Stops refused for an activity's minimum duration are tried again once it has passed.
    void update() override;

    // Declared once, by the handler's constructor (the objects are members of the handler).
    void declare(Activity& a);
    void declare(MessageBase& m);
    void declare(ValueBase& v);
    // While the activity runs, the state of its name is enabled on the player's components.
    void bindStateToActivity(Activity& a) { a.stateName = a.name(); }

    Activity* activity(std::string_view name) const;
    MessageBase* messageBase(std::string_view name) const;
    ValueBase* valueBase(std::string_view name) const;
    template <class... A>
    Message<A...>* message(std::string_view name) const {
        return dynamic_cast<Message<A...>*>(messageBase(name));
    }
    template <class T>
    Value<T>* value(std::string_view name) const {
        return dynamic_cast<Value<T>*>(valueBase(name));
    }
    const std::vector<Activity*>& activities() const { return m_activities; }

    // Binds the component's handlers (replacing any it had bound); unregister drops them all.
    void registerComponent(Component& c, const std::function<void(EventBinder&)>& bind);
    void unregisterComponent(const Component& c);
    bool isRegistered(const Component& c) const;

    // Enables or disables a state on the framework components of the player (this object's
    // root and everything under it, or this object only), skipping disabled components unless
    // asked. Enabling "Default" drops every state that no running activity holds.
    void setState(std::string_view state, bool enabled = true, bool recursive = true,
                  bool includeDisabled = false);
    // Every state off but the ones held by running activities, defaults re-applied.
    void resetState();

  private:
    std::vector<FPComponent*> stateTargets(bool recursive, bool includeDisabled) const;
    std::vector<std::string> heldStates() const;
    double now() const;

    std::vector<Activity*> m_activities;
    std::vector<MessageBase*> m_messages;
    std::vector<ValueBase*> m_values;
    std::vector<Handle<Component>> m_registered;
    bool m_awake = false;
};

inline Activity* EventBinder::findActivity(std::string_view name) const {
    Activity* a = m_handler.activity(name);
    if (!a) Log::debug("events", "no activity '" + std::string(name) + "' to bind to");
    return a;
}
template <class M>
M* EventBinder::findMessage(std::string_view name) const {
    MessageBase* base = m_handler.messageBase(name);
    M* m = dynamic_cast<M*>(base);
    if (!base)
        Log::debug("events", "no message '" + std::string(name) + "' to bind to");
    else if (!m)
        Log::warn("events", "message '" + std::string(name) + "' has other arguments than its handler");
    return m;
}
template <class V>
V* EventBinder::findValue(std::string_view name) const {
    ValueBase* base = m_handler.valueBase(name);
    V* v = dynamic_cast<V*>(base);
    if (!base)
        Log::debug("events", "no value '" + std::string(name) + "' to provide");
    else if (!v)
        Log::warn("events", "value '" + std::string(name) + "' has another type than its provider");
    return v;
}

// The first-person player's shared events. Game handlers derive from it and declare more.
class FPPlayerEventHandler : public PlayerEventHandler {
  public:
    FPPlayerEventHandler();

    Activity Run{"Run"};
    Activity Crouch{"Crouch"};
    Activity Jump{"Jump"};
    Activity Dead{"Dead"};
    // Started with the weapon index as its argument (0: no weapon).
    Activity SetWeapon{"SetWeapon"};

    Message<> Stop{"Stop"};
    Message<float> FallImpact{"FallImpact"};
    Message<float> HeadImpact{"HeadImpact"};
    // A damage record, or nothing to clear the flash.
    Message<std::optional<DamageInfo>> HUDDamageFlash{"HUDDamageFlash"};

    Value<Vec3> Velocity{"Velocity"};                // m/s, world
    Value<Vec2> InputMoveVector{"InputMoveVector"};  // x sideways, y forward
    Value<Vec2> InputRawLook{"InputRawLook"};        // look input this frame (x yaw, y pitch)
    Value<Vec2> Rotation{"Rotation"};                // view angles: x pitch, y yaw
    Value<Vec3> Position{"Position"};
    Value<Vec3> MotorThrottle{"MotorThrottle"};  // motor units
    Value<float> FallSpeed{"FallSpeed"};         // motor units, negative while falling
    Value<bool> MotorJumpDone{"MotorJumpDone"};
    Value<bool> IsFirstPerson{"IsFirstPerson"};
    Value<bool> InputAllowGameplay{"InputAllowGameplay"};
    // Look input accepted while the rest of gameplay input is off (hanging from a ledge).
    Value<bool> InputAllowLook{"InputAllowLook"};
    Value<int> CurrentWeaponIndex{"CurrentWeaponIndex"};

    void onEnable() override;
    void fields(Fields& f) override;

  private:
    int m_weaponIndex = 0;
};

}  // namespace eng

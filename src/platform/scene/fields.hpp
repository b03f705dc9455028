#pragma once

// Each component lists its scene-configurable fields once:
//
//     void fields(Fields& f) override { f("speed", speed); f("platform", platform); }
//
// The same list drives scene and prefab loading, cloning with reference remapping, state
// presets and the JSON dump. A Fields object is a visitor: readers assign the fields they
// have values for, writers record them.

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/field_values.hpp"
#include "platform/scene/object.hpp"

namespace eng {

class GameObject;
class Component;

// Assigns `handle` from a game object: the object itself, or its first component of type T.
template <class T>
bool assignFromGameObject(Handle<T>& handle, GameObject& object);

// A reference field seen by a visitor without its static type.
class RefSlot {
  public:
    virtual ~RefSlot() = default;
    virtual Object* get() const = 0;
    // Sets the reference to this exact object when its type fits; false otherwise.
    virtual bool setObject(Object* object) = 0;
    virtual bool setFromGameObject(GameObject& object) = 0;
    virtual void clear() = 0;
    virtual std::unique_ptr<RefSlot> clone() const = 0;
};

template <class T>
class HandleSlot final : public RefSlot {
  public:
    explicit HandleSlot(Handle<T>& handle) : m_handle(handle) {}
    Object* get() const override { return m_handle.get(); }
    bool setObject(Object* object) override {
        if (!object) {
            m_handle.reset();
            return true;
        }
        if (auto* typed = dynamic_cast<T*>(object)) {
            m_handle.reset(typed);
            return true;
        }
        return false;
    }
    bool setFromGameObject(GameObject& object) override { return assignFromGameObject(m_handle, object); }
    void clear() override { m_handle.reset(); }
    std::unique_ptr<RefSlot> clone() const override { return std::make_unique<HandleSlot<T>>(m_handle); }

  private:
    Handle<T>& m_handle;
};

template <class T>
concept HasFields = requires(T& t, class Fields& f) {
    t.fields(f);
};

template <class T>
concept HasSerializedList = requires(T& t) {
    t.serializedList();
};

class Fields {
  public:
    virtual ~Fields() = default;

    // True for visitors that assign fields (loading, presets, cloning into a copy).
    virtual bool reading() const = 0;

    template <class T>
    void operator()(std::string_view name, T& v) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
                      std::is_same_v<T, Quat> || std::is_same_v<T, FieldValues>) {
            value(name, v);
        } else if constexpr (std::is_enum_v<T>) {
            int i = static_cast<int>(v);
            value(name, i);
            v = static_cast<T>(i);
        } else if constexpr (HasSerializedList<T>) {
            (*this)(name, v.serializedList());
        } else if constexpr (HasFields<T>) {
            if (beginStruct(name)) {
                v.fields(*this);
                endStruct();
            }
        } else {
            visitSpecial(name, v);
        }
    }

  protected:
    virtual void value(std::string_view name, bool& v) = 0;
    virtual void value(std::string_view name, int& v) = 0;
    virtual void value(std::string_view name, float& v) = 0;
    virtual void value(std::string_view name, double& v) = 0;
    virtual void value(std::string_view name, std::string& v) = 0;
    virtual void value(std::string_view name, Vec2& v) = 0;
    virtual void value(std::string_view name, Vec3& v) = 0;
    virtual void value(std::string_view name, Vec4& v) = 0;
    virtual void value(std::string_view name, Quat& v) = 0;
    virtual void value(std::string_view name, FieldValues& v) = 0;
    virtual void reference(std::string_view name, RefSlot& slot) = 0;
    // Lists: a reader sets `size` to the stored length; a writer reads it. Elements are
    // visited with an empty name between begin and end. False skips the list.
    virtual bool beginList(std::string_view name, std::size_t& size) = 0;
    virtual void endList() = 0;
    virtual bool beginStruct(std::string_view name) = 0;
    virtual void endStruct() = 0;

  private:
    template <class T>
    void visitSpecial(std::string_view name, Handle<T>& h) {
        HandleSlot<T> slot(h);
        reference(name, slot);
    }
    template <class T>
    void visitSpecial(std::string_view name, std::vector<T>& list) {
        static_assert(!std::is_same_v<T, bool>, "use std::vector<int> for flags");
        std::size_t size = list.size();
        if (!beginList(name, size)) return;
        if (reading()) list.resize(size);
        for (auto& element : list)
            (*this)("", element);
        endList();
    }
};

}  // namespace eng

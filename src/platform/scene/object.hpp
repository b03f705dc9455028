#pragma once

#include <memory>

namespace eng {

// Shared by an object and every handle to it. The object clears `target` in its destructor,
// so a handle can always tell that its object is gone.
struct LifeToken {
    void* target = nullptr;
};

// Base of everything a handle can point at (game objects and components).
class Object {
  public:
    Object() : m_life(std::make_shared<LifeToken>(LifeToken{this})) {}
    virtual ~Object() { m_life->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& lifeToken() const { return m_life; }

  protected:
    // Handles read as empty from now on, as if the object were gone already (the scene frees
    // destroyed objects in one sweep after their handlers have run).
    void expireHandles() { m_life->target = nullptr; }

  private:
    std::shared_ptr<LifeToken> m_life;
};

// A reference that can never dangle: it reads as empty once its target is destroyed.
// Copyable and cheap; this is what code keeps instead of a raw pointer.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { reset(target); }
    Handle(T& target) { reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : m_life(other.token()), m_ptr(other.get()) {}

    void reset(T* target = nullptr) {
        m_ptr = target;
        m_life = target ? static_cast<const Object*>(target)->lifeToken() : nullptr;
    }

    T* get() const { return m_life && m_life->target ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<LifeToken>& token() const { return m_life; }

  private:
    std::shared_ptr<LifeToken> m_life;
    T* m_ptr = nullptr;
};

// Fields that reference other scene objects are handles too; the name says "set in scene data".
template <class T>
using Ref = Handle<T>;

}  // namespace eng

/*
 * Keeps the objects of a running scene and drives their components through start, fixed update,
 * update and late update. A component enters the lists as it is added, and inside a batch its
 * activation waits until the outermost batch closes. Destroy calls just mark and queue;
 * processDestroys runs the handlers, then sweepRemoved compacts the lists and frees the objects.
 * The component lists hold raw pointers, so entries for dead components become null or are erased
 * before they could be dereferenced.
 */
#include "platform/scene/scene.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/object_factory.hpp"
#include "platform/scene/routine_scheduler.hpp"
#include "platform/scene/trace.hpp"

namespace eng {

Scene::Scene(const SceneContext& context)
    : m_engine(context.engine),
      m_time(context.time),
      m_routines(context.routines),
      m_trace(context.trace),
      m_factory(context.factory) {}

Scene::~Scene() {
    // With no persistent roots left, clear() spares nothing, so objects kept across loads go here
    // as well.
    m_persistent.clear();
    clear();
}

GameObject& Scene::createObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *owned;
    m_objects.push_back(std::move(owned));
    m_roots.push_back(&o.m_transform);
    if (parent) o.m_transform.setParent(parent, false);
    if (m_trace.enabled()) m_trace.event("object_created", {{"name", o.name}});
    return o;
}

GameObject& Scene::instantiate(const GameObject& original, std::optional<Vec3> position,
                               std::optional<Quat> rotation, Transform* parent) {
    GameObject* copy = nullptr;
    {
        // Name and pose are set before the batch closes, so awake and enable handlers see the
        // final values.
        Batch batch(*this);
        copy = &m_factory.copyObject(*this, original, parent);
        copy->name = original.name + "(Clone)";
        if (position) copy->transform().setPosition(*position);
        if (rotation) copy->transform().setRotation(*rotation);
    }
    return *copy;
}

GameObject* Scene::instantiatePrefab(std::string_view prefab, std::optional<Vec3> position,
                                     std::optional<Quat> rotation, Transform* parent) {
    GameObject* root = nullptr;
    {
        Batch batch(*this);
        root = m_factory.buildPrefab(*this, prefab, parent);
        if (root) {
            if (position) root->transform().setPosition(*position);
            if (rotation) root->transform().setRotation(*rotation);
        }
    }
    return root;
}

void Scene::destroy(GameObject& object, double delay) {
    if (delay > 0) {
        // Stores the absolute due time: at time 10 a delay of 2.5 gives 12.5. Until then the
        // object is not marked as pending, so searches still return it.
        m_delayedDestroy.push_back({Handle<GameObject>(object), m_time.time() + delay});
        return;
    }
    if (object.m_destroyPending) return;
    object.m_destroyPending = true;
    ++m_structureVersion;
    m_pendingDestroy.push_back(Handle<GameObject>(object));
}

void Scene::destroy(Component& component) {
    if (component.m_destroyPending) return;
    component.m_destroyPending = true;
    ++m_structureVersion;
    m_pendingComponentDestroy.push_back(Handle<Component>(component));
}

void Scene::dontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root().gameObject();
    if (!persistent(root)) m_persistent.push_back(Handle<GameObject>(root));
}

bool Scene::persistent(const GameObject& object) const {
    // Uses the current root, so an object moved under a kept root counts as persistent from then
    // on.
    const GameObject& root = object.transform().root().gameObject();
    for (auto& h : m_persistent)
        if (h.get() == &root) return true;
    return false;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : m_objects)
        if (!o->m_destroyPending && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : m_objects)
        if (!o->m_destroyPending && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

GameObject* Scene::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    bool absolute = path.front() == '/';
    if (absolute) path.remove_prefix(1);
    auto slash = path.find('/');
    if (!absolute && slash == std::string_view::npos) {
        for (auto& o : m_objects)
            if (!o->m_destroyPending && o->activeInHierarchy() && o->name == path) return o.get();
        return nullptr;
    }
    // "/A/B" and "A/B" both give first = "A" and rest = "B". A root with the right name that lacks
    // the rest does not end the search, so a second root called A is tried too. Unlike the
    // bare-name search above, this one does not test whether the root is active.
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Transform* r : m_roots) {
        if (r->gameObject().name != first || r->gameObject().m_destroyPending) continue;
        if (Transform* t = r->find(rest)) return &t->gameObject();
    }
    return nullptr;
}

void Scene::componentAdded(Component& c) {
    dropForgotten();
    ++m_structureVersion;
    m_components.push_back(&c);
    // It joins all three step lists at first; runStep takes it off a list once a call has shown
    // that it leaves that step alone.
    m_fixedUpdaters.push_back(&c);
    m_updaters.push_back(&c);
    m_lateUpdaters.push_back(&c);
    if (m_batchDepth > 0)
        m_pendingActivation.push_back(Handle<Component>(c));
    else
        c.refreshLive();
}

void Scene::activateBatch() {
    // Moved out first, because refreshLive can run handlers that open batches of their own, and
    // those would append to the list being walked.
    auto pending = std::move(m_pendingActivation);
    m_pendingActivation.clear();
    for (auto& h : pending)
        if (Component* c = h.get()) c->refreshLive();
}

void Scene::attachRoot(GameObject& object) {
    m_roots.push_back(&object.m_transform);
}

void Scene::detachRoot(GameObject& object) {
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), &object.m_transform), m_roots.end());
}

// f runs the step, and m_steps is read after it: a component whose bit for the step is clear by
// then leaves the list. Its entry becomes null during the pass and is erased after the loop, so
// the entries still to come do not shift. Walking by index also survives a reallocation when f
// adds components.
template <class F>
void Scene::runStep(std::vector<Component*>& list, unsigned char step, F&& f) {
    dropForgotten();
    // Components added during the pass wait for the next one (and for their start).
    const std::size_t n = list.size();
    bool dropped = false;
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->m_live || !c->m_started) continue;
        f(*c);
        if (!(c->m_steps & step)) {
            list[i] = nullptr;
            dropped = true;
        }
    }
    if (dropped) std::erase(list, nullptr);
}

void Scene::runStarts() {
    // Only a component that went live since the last pass can be waiting for its start.
    if (!m_startsPending) return;
    dropForgotten();
    // Cleared before the loop, so a request raised during a start() is kept for the next pass.
    m_startsPending = false;
    // The size is read again each round, so a live component added by a start() is started in this
    // same pass.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i];
        if (c && c->m_live && !c->m_started) {
            c->m_started = true;
            c->start();
        }
    }
}

void Scene::runFixedUpdate() {
    runStep(m_fixedUpdaters, Component::kFixedUpdateStep, [](Component& c) { c.fixedUpdate(); });
}

void Scene::runUpdate() {
    runStep(m_updaters, Component::kUpdateStep, [](Component& c) { c.update(); });
}

void Scene::runLateUpdate() {
    runStep(m_lateUpdaters, Component::kLateUpdateStep, [](Component& c) { c.lateUpdate(); });
}

// A component destroyed on its own leaves a hole in each list until the sweep. The holes are
// made for all the components destroyed together in one pass over the lists (hundreds go at
// once as a level starts), before anything reads or adds to the lists, so an address freed
// and given to a new component is never taken for the old one.
void Scene::forgetComponent(Component* c) {
    m_forgotten.push_back(c);
    m_componentHoles = true;
}

// Sorting once allows a binary search per list entry: with 300 forgotten components that is about
// 9 comparisons instead of up to 300. Entries become null and are not erased, because
// componentAdded can call this in the middle of a pass that walks by index.
void Scene::dropForgotten() {
    if (m_forgotten.empty()) return;
    std::sort(m_forgotten.begin(), m_forgotten.end(), std::less<>());
    auto gone = [this](Component* c) {
        return c && std::binary_search(m_forgotten.begin(), m_forgotten.end(), c, std::less<>());
    };
    for (auto* list : {&m_components, &m_fixedUpdaters, &m_updaters, &m_lateUpdaters})
        std::replace_if(list->begin(), list->end(), gone, static_cast<Component*>(nullptr));
    m_forgotten.clear();
}

void Scene::processDestroys() {
    if (!m_delayedDestroy.empty()) {
        // One reading of the clock serves both loops, so the entries queued by the first are the
        // ones the second erases, along with those whose object is gone.
        double now = m_time.time();
        for (auto& [h, at] : m_delayedDestroy)
            if (h && at <= now) destroy(*h);
        std::erase_if(m_delayedDestroy, [now](auto& e) { return !e.first || e.second <= now; });
    }
    // Destroy calls made by onDestroy handlers are handled in the same pass.
    while (!m_pendingComponentDestroy.empty() || !m_pendingDestroy.empty()) {
        auto components = std::move(m_pendingComponentDestroy);
        m_pendingComponentDestroy.clear();
        for (auto& h : components) {
            Component* c = h.get();
            if (!c) continue;
            if (c->m_live) {
                c->m_live = false;
                c->onDisable();
            }
            c->onDestroy();
            m_routines.stopAll(*c);
            // Fetched while c still exists, since the erase below frees it.
            auto& list = c->m_gameObject->m_components;
            forgetComponent(c);
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objects = std::move(m_pendingDestroy);
        m_pendingDestroy.clear();
        // When a parent and its child are both queued, the child's handlers run once: with the
        // parent first, the child's handle has expired; with the child first, it has been unlinked
        // from the parent.
        for (auto& h : objects)
            if (GameObject* o = h.get()) destroyNow(*o);
    }
    sweepRemoved();
}

// Runs the handlers of an object and its children and takes them out of the hierarchy. The
// scene's lists let go of them in sweepRemoved, once for a whole pass of destroys, so tearing
// down a scene stays linear in its objects.
void Scene::destroyNow(GameObject& object) {
    ++m_structureVersion;
    // Parents before children, depth first, without recursion.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> todo{&object};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        subtree.push_back(o);
        auto& children = o->m_transform.children();
        // Pushed in reverse so they pop in order: children A, B, C go on as C, B, A, and A's
        // descendants are visited before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            todo.push_back(&(*it)->gameObject());
    }
    // Marked before the handlers run, so a destroy() they call on part of this subtree does
    // nothing.
    for (GameObject* o : subtree)
        o->m_destroyPending = true;
    for (GameObject* o : subtree)
        for (auto& c : o->m_components)
            if (c->m_live) {
                c->m_live = false;
                c->onDisable();
            }
    for (GameObject* o : subtree)
        for (auto& c : o->m_components) {
            c->onDestroy();
            m_routines.stopAll(*c);
        }
    if (m_trace.enabled()) m_trace.event("object_destroyed", {{"name", object.name}});
    if (Transform* p = object.m_transform.parent()) {
        auto& siblings = p->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.m_transform), siblings.end());
        object.m_transform.m_parent = nullptr;
    }
    m_removedObjects = true;
    for (GameObject* o : subtree) {
        o->m_removed = true;
        // Handles expire after the handlers, which can therefore still follow them within the
        // subtree.
        o->expireHandles();
        for (auto& c : o->m_components)
            c->expireHandles();
    }
}

void Scene::sweepRemoved() {
    // Has to come first: the erase below reads c->m_gameObject, and a forgotten component is
    // already freed, so its entry must be null by then.
    dropForgotten();
    auto lists = {&m_components, &m_fixedUpdaters, &m_updaters, &m_lateUpdaters};
    if (!m_removedObjects) {
        if (m_componentHoles)
            for (auto* list : lists)
                std::erase(*list, nullptr);  // components destroyed on their own
        m_componentHoles = false;
        return;
    }
    m_removedObjects = false;
    m_componentHoles = false;
    for (auto* list : lists)
        std::erase_if(*list, [](Component* c) { return !c || c->m_gameObject->m_removed; });
    std::erase_if(m_roots, [](Transform* t) { return t->gameObject().m_removed; });
    // Both halves keep creation order: A, b, C, d with b and d removed becomes A, C, b, d, and the
    // tail is moved out to be freed.
    auto removed =
        std::stable_partition(m_objects.begin(), m_objects.end(), [](auto& o) { return !o->m_removed; });
    std::vector<std::unique_ptr<GameObject>> freed(std::make_move_iterator(removed),
                                                   std::make_move_iterator(m_objects.end()));
    m_objects.erase(removed, m_objects.end());
    freed.clear();  // in creation order, now that no list points at them
}

void Scene::clear() {
    m_clearing = true;
    // A snapshot, since handlers can change m_roots while the loop runs; a root already gone by
    // its turn gives a null handle.
    std::vector<Handle<GameObject>> roots;
    for (Transform* r : m_roots)
        if (!persistent(r->gameObject())) roots.push_back(Handle<GameObject>(r->gameObject()));
    for (auto& h : roots)
        if (GameObject* o = h.get()) destroyNow(*o);
    sweepRemoved();
    m_pendingDestroy.clear();
    m_pendingComponentDestroy.clear();
    m_delayedDestroy.clear();
    m_clearing = false;
}

}  // namespace eng

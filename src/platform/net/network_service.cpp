/*
 * Connects the network client to the scene. beginFrame drives it: it ends a hold on room traffic
 * when due, registers a new scene's views, polls the client and then writes the state of views
 * controlled here. The on... handlers look views up by id in m_views, change the scene where
 * needed and pass most notifications on to subscribers through notify. Handles in m_views can go
 * null when a view dies, so users of the map test them. Loading a scene stops the client's message
 * queue until beginFrame restarts it.
 */
#include "platform/net/network_service.hpp"

#include "platform/core/log.hpp"
#include "platform/net/view_stream.hpp"
#include "platform/scene/methods.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"

namespace eng::net {

// The service owns the list and each Subscription only watches it, so a Subscription may outlive
// the service. A null listener marks an entry that was dropped but not yet erased. Ids start at 1,
// leaving 0 to mean no subscription.
struct NetworkService::Subscription::List {
    std::vector<std::pair<int, ClientListener*>> entries;
    int nextId = 1;
};

NetworkService::Subscription::~Subscription() {
    reset();
}

// The source ends up with no list and id 0, so its destructor cannot end the subscription that
// moved here.
NetworkService::Subscription::Subscription(Subscription&& o) noexcept
    : m_list(std::move(o.m_list)), m_id(std::exchange(o.m_id, 0)) {}

NetworkService::Subscription& NetworkService::Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        // Whatever this object held is ended first; without that, the old listener would stay in
        // the list with nobody left to remove it. The self check above keeps an assignment to
        // itself from doing the same to its own entry.
        reset();
        m_list = std::move(o.m_list);
        m_id = std::exchange(o.m_id, 0);
    }
    return *this;
}

// Clears the entry instead of erasing it, because notify may be walking the same list by index. A
// second call, or one after the service is gone, finds no list and changes nothing.
void NetworkService::Subscription::reset() {
    if (auto list = m_list.lock())
        for (auto& e : list->entries)
            if (e.first == m_id) e.second = nullptr;  // compacted after the current delivery
    m_list.reset();
    m_id = 0;
}

NetworkService::NetworkService(Engine& engine)
    : m_engine(engine), m_subscribers(std::make_shared<Subscription::List>()) {
    auto settings = ServiceSettings::load(engine.assetPath("net/service.json"));
    m_sendRate = settings.sendRate;
    m_client = std::make_unique<Client>(settings);
    m_client->setListener(this);
}

NetworkService::~NetworkService() {
    // Members declared after m_client, m_views and m_subscribers among them, are destroyed before
    // it. Detaching first keeps a notification during the client's teardown from reaching handlers
    // whose state is gone.
    m_client->setListener(nullptr);
}

// The list keeps a bare pointer, so the listener must stay alive until its Subscription is reset
// or destroyed. Subscribing the same listener twice makes two entries, and it is then told twice.
NetworkService::Subscription NetworkService::subscribe(ClientListener& listener) {
    Subscription s;
    s.m_id = m_subscribers->nextId++;
    s.m_list = m_subscribers;
    m_subscribers->entries.emplace_back(s.m_id, &listener);
    return s;
}

template <class F>
void NetworkService::notify(F&& f) {
    // Listeners may subscribe or unsubscribe while being told; those added now hear the next one.
    auto list = m_subscribers;
    // The walk uses indexes because a new subscription may reallocate the vector. The second bound
    // in the loop keeps the index in range if a nested notify has compacted the list meanwhile.
    const std::size_t count = list->entries.size();
    for (std::size_t i = 0; i < count && i < list->entries.size(); ++i)
        if (ClientListener* l = list->entries[i].second) f(*l);
    std::erase_if(list->entries, [](auto& e) { return e.second == nullptr; });
}

// --- frame hooks ---------------------------------------------------------------------------

void NetworkService::beginFrame() {
    if (m_holding) {
        // A scene load was asked for: hold room traffic until the new scene has had its first
        // start step, so creations and calls land in it and not in the old one.
        ++m_framesHeld;
        // Either the old scene has been cleared since the load was asked for, or the wait runs
        // out: with no clear, counts 1 and 2 keep holding and the third beginFrame lets traffic
        // through, so a load that never happens cannot silence the room for good.
        if (m_sceneChanged || m_framesHeld > 2) {
            m_holding = false;
            m_client->setMessageQueueRunning(true);
        }
    }
    if (m_sceneChanged && !m_holding) {
        // Views on objects that start inactive never awoke; calls must reach them all the same.
        m_sceneChanged = false;
        // Done before the poll below, so that calls delivered in this frame already find the new
        // scene's views.
        registerSceneViews();
    }
    m_client->poll();
    // The join flag lasts no longer than the poll that delivered the join. A scene announced in a
    // later poll therefore counts as a change of map, not as part of joining.
    m_sceneFromJoin = false;
    // Comes after the poll, so isMine judges by the newest room state when choosing which views to
    // write.
    writeStreams();
}

void NetworkService::sceneCleared() {
    // Only noted here; beginFrame acts on it, both to end a hold and to register the scene's
    // views.
    m_sceneChanged = true;
}

void NetworkService::holdMessagesForLoad() {
    m_holding = true;
    // Forgets any earlier clear, so only one that comes after this point can end the hold early.
    m_sceneChanged = false;
    m_framesHeld = 0;
    m_client->setMessageQueueRunning(false);
}

void NetworkService::loadLevel(std::string_view scene) {
    // An empty name leaves everything as it was: no room scene set, no load and no hold.
    if (scene.empty()) return;
    m_client->setRoomScene(scene);
    m_engine.scenes().load(scene);
    holdMessagesForLoad();
}

void NetworkService::loadLevel(int buildIndex) {
    const std::string name = m_engine.scenes().nameOf(buildIndex);
    // Reported here because the overload by name returns silently on an empty string.
    if (name.empty()) {
        Log::warn("net", "no scene with build index " + std::to_string(buildIndex));
        return;
    }
    loadLevel(name);
}

// --- views ---------------------------------------------------------------------------------

void NetworkService::registerView(NetworkView& view) {
    if (view.viewId <= 0) {
        Log::warn("net",
                  "network view on '" + view.gameObject().path() + "' has no id; calls cannot reach it");
        return;
    }
    // A new id gets an empty slot. Finding the same view in it is normal and silent, since a
    // networked creation is registered when its id is set and once more by its awake.
    auto& slot = m_views[view.viewId];
    if (slot && slot.get() != &view)
        Log::warn("net", "network view id " + std::to_string(view.viewId) + " used twice ('" +
                             slot->gameObject().path() + "', '" + view.gameObject().path() +
                             "'); the later one wins");
    slot.reset(&view);
}

void NetworkService::unregisterView(NetworkView& view) {
    auto it = m_views.find(view.viewId);
    // Erases only its own entry or a dead one. If two views share id 5 and the second took the
    // slot, destroying the first must leave the second reachable.
    if (it != m_views.end() && (it->second.get() == &view || !it->second)) m_views.erase(it);
}

void NetworkService::registerSceneViews() {
    // Created views are passed over because create and instantiate register them. Skipping views
    // without an id avoids registerView's warning, and skipping those already in their slot avoids
    // needless work.
    for (NetworkView* v : m_engine.scene().findComponents<NetworkView>(true))
        if (!v->instantiated() && v->viewId > 0 && findView(v->viewId) != v) registerView(*v);
}

// Null covers both an id that was never registered and a view that has since been destroyed.
NetworkView* NetworkService::findView(std::int32_t viewId) const {
    auto it = m_views.find(viewId);
    return it == m_views.end() ? nullptr : it->second.get();
}

bool NetworkService::isMine(const NetworkView& view) const {
    // Outside a room, a scene view (owner 0) is always ours, while a view owned by, say, actor 2
    // is ours only in offline mode. Inside one, owner 0 follows the master client and any other
    // owner must equal the local actor.
    if (!m_client->inRoom()) return view.m_owner == 0 || m_client->offlineMode();
    if (view.m_owner == 0) return m_client->isMasterClient();
    return view.m_owner == m_client->localActor();
}

GameObject* NetworkService::create(const InstantiateInfo& info, bool local) {
    const Vec3 position(info.position[0], info.position[1], info.position[2]);
    // The message stores x, y, z, w, as instantiate fills it, while this constructor takes w
    // first; hence index 3 leads.
    const Quat rotation(info.rotation[3], info.rotation[0], info.rotation[1], info.rotation[2]);
    GameObject* root = nullptr;
    {
        // The views learn their ids and owner before any component of the copy awakes, so a
        // creation step can already ask whether its copy is owned.
        Scene::Batch batch(m_engine.scene());
        root = m_engine.scene().instantiatePrefab(info.prefab, position, rotation);
        if (!root) {
            Log::warn("net", "networked creation of unknown prefab '" + info.prefab + "' skipped");
            return nullptr;
        }
        auto views = root->getComponentsInChildren<NetworkView>(true);
        if (!local && views.size() != info.viewIds.size())
            Log::warn("net", "creation of '" + info.prefab + "' carries " +
                                 std::to_string(info.viewIds.size()) + " view ids for " +
                                 std::to_string(views.size()) + " views");
        // Ids are matched to views by position, so the prefab must list its views in the same
        // order on every client. With ids 1001 and 1002 for three views, the third gets id 0 and
        // is not registered, so no call or stream finds it.
        for (std::size_t i = 0; i < views.size(); ++i) {
            NetworkView& v = *views[i];
            v.viewId = i < info.viewIds.size() ? info.viewIds[i] : 0;
            v.m_owner = info.actor;
            v.m_instantiated = true;
            v.m_group = info.group;
            v.m_root.reset(root);
            if (v.viewId > 0) registerView(v);
        }
    }
    return root;
}

// Makes the local copy first, because its views tell how many ids to allocate, and then sends the
// creation with those ids for create to apply on the receiving side.
GameObject* NetworkService::instantiate(std::string_view prefab, Vec3 position, Quat rotation,
                                        std::uint8_t group) {
    if (!m_client->inRoom()) {
        Log::warn("net", "instantiate '" + std::string(prefab) + "': not in a room");
        return nullptr;
    }
    InstantiateInfo info;
    info.actor = m_client->localActor();
    info.prefab = std::string(prefab);
    info.position = {position.x, position.y, position.z};
    info.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    info.group = group;
    // Ids for as many views as the prefab has; its copy here tells how many.
    GameObject* root = nullptr;
    {
        Scene::Batch batch(m_engine.scene());
        root = m_engine.scene().instantiatePrefab(prefab, position, rotation);
        // Nothing has been allocated or sent yet, so an unknown prefab leaves no trace in the
        // room.
        if (!root) return nullptr;
        auto views = root->getComponentsInChildren<NetworkView>(true);
        for (NetworkView* v : views) {
            const std::int32_t id = m_client->allocateViewId();
            // Pushed even when it is not positive, which keeps later ids lined up with their
            // views; such a view is just not registered.
            info.viewIds.push_back(id);
            v->viewId = id;
            v->m_owner = info.actor;
            v->m_instantiated = true;
            v->m_group = group;
            v->m_root.reset(root);
            if (id > 0) registerView(*v);
        }
    }
    m_client->instantiate(info);
    return root;
}

void NetworkService::onInstantiate(const InstantiateInfo& info) {
    create(info, false);
}

void NetworkService::destroyObjectsOf(int actor) {
    // Roots are gathered first and destroyed afterwards, since destroying an object can run
    // unregisterView, which erases from the map being walked.
    std::vector<Handle<GameObject>> roots;
    for (auto it = m_views.begin(); it != m_views.end();) {
        NetworkView* v = it->second.get();
        if (!v) {
            it = m_views.erase(it);
            continue;
        }
        // An object with three views is listed three times. The checks in the loop below let only
        // the first one destroy it. Scene views are not instantiated and stay.
        if (v->m_instantiated && v->m_owner == actor && v->m_root) roots.push_back(v->m_root);
        ++it;
    }
    for (auto& r : roots)
        if (r && !r->destroyPending()) m_engine.scene().destroy(*r);
}

// --- calls and streams ---------------------------------------------------------------------

bool NetworkService::rpc(NetworkView& view, std::string_view method, RpcTarget target, const ValueArray& args,
                         bool buffered) {
    // Receivers find the view by id, and registerView files none below 1, so such a call could not
    // arrive.
    if (view.viewId <= 0) {
        Log::warn("net", "rpc '" + std::string(method) + "' through a view without an id");
        return false;
    }
    return m_client->rpc(view.viewId, method, args, target, buffered);
}

namespace {

// Whole numbers are tested before numbers in general, so 3 arrives as an int and 3.5 as a float.
// Kinds not listed become an empty argument.
MethodArg toArg(const Value& v) {
    if (v.isBool()) return v.asBool();
    if (v.isInt()) return int(v.asInt());
    if (v.isNumber()) return float(v.asDouble());
    if (v.isString()) return v.asString();
    return {};
}

}  // namespace

void NetworkService::onRpc(int sender, std::int32_t viewId, const std::string& method,
                           const ValueArray& args) {
    NetworkView* view = findView(viewId);
    if (!view) {
        Log::debug("net", "call '" + method + "' for view " + std::to_string(viewId) + ", which is not here");
        return;
    }
    // Kept for nested calls: if a method run for sender 2 makes a call that also runs here at
    // once, currentCallSender must give 2 again when that one returns.
    const int outer = std::exchange(m_callSender, sender);
    // A called method may destroy the object or change its components, so the loop tests this
    // handle and the component count again on every round.
    Handle<GameObject> target(&view->gameObject());
    bool ran = false;
    // Every component of the object that has the method runs it, as scene bindings do.
    for (std::size_t i = 0; target && i < target->components().size(); ++i) {
        Handle<Component> c(target->components()[i].get());
        // A receiver that returns false still gets the lookup by name below; one that returns true
        // is not called a second time.
        if (auto* multi = dynamic_cast<RemoteCallReceiver*>(c.get());
            multi && multi->onRemoteCall(method, args, sender)) {
            ran = true;
            continue;
        }
        MethodLookup lookup(method);
        c->methods(lookup);
        if (!lookup.found()) continue;
        if (args.size() > 1) Log::warn("net", "call '" + method + "': only its first argument is passed");
        lookup.invoker()(*c, args.empty() ? MethodArg{} : toArg(args[0]));
        ran = true;
    }
    m_callSender = outer;
    if (!ran)
        Log::warn("net", "no component on '" + view->gameObject().path() + "' has a method '" + method + "'");
}

void NetworkService::writeStreams() {
    if (!m_client->inRoom() || m_client->offlineMode()) return;
    // Unscaled time keeps the send rate steady while game time is slowed or paused.
    const double now = m_engine.time().unscaledTime();
    m_cadence.shift(m_client->takePaceShift());
    // A rate of 20 gives an interval of 0.05 seconds. The 1.0 matters, as integer division would
    // give 0.
    if (!m_cadence.due(now, 1.0 / m_sendRate)) return;
    std::vector<StreamEntry> entries;
    for (auto& [id, handle] : m_views) {
        NetworkView* v = handle.get();
        if (!v || v->observed.empty() || !isMine(*v) || !v->gameObject().activeInHierarchy()) continue;
        // Observed components write one after another into a single stream, and onStream reads in
        // the order of its own list, so both sides need the same components in the same order.
        ViewStream stream;
        for (auto& c : v->observed)
            if (auto* o = dynamic_cast<Observed*>(c.get())) o->onSerializeView(stream);
        if (stream.data().empty()) continue;
        // An oversized stream is dropped whole, as a cut one could not be read back; the other
        // views still go out.
        if (stream.data().size() > Limits::kMaxStreamBytes) {
            Log::warn("net", "view " + std::to_string(id) + " writes more than a stream can carry; not sent");
            continue;
        }
        entries.push_back(StreamEntry{id, stream.data()});
        // Sending as soon as the batch is full keeps each message within the limit. If it were 4,
        // nine views would go as 4, 4 and 1. The exchange leaves an empty vector for the next
        // batch.
        if (entries.size() == Limits::kMaxStreamEntries) m_client->sendStream(std::exchange(entries, {}));
    }
    if (!entries.empty()) m_client->sendStream(std::move(entries));
}

void NetworkService::onStream(int, std::int32_t viewId, const Bytes& data) {
    NetworkView* v = findView(viewId);
    // State for a view controlled here is ignored, or a late update would overwrite what this
    // client decides.
    if (!v || isMine(*v)) return;
    ViewStream stream(data);
    for (auto& c : v->observed)
        if (auto* o = dynamic_cast<Observed*>(c.get())) o->onSerializeView(stream);
    if (!stream.ok()) Log::debug("net", "view " + std::to_string(viewId) + " read past its stream");
}

// --- notifications -------------------------------------------------------------------------

void NetworkService::onConnectedToMaster() {
    notify([](ClientListener& l) { l.onConnectedToMaster(); });
}
void NetworkService::onDisconnected(DisconnectCause cause) {
    // Runs before listeners are told, so objects they create in response are not swept away with
    // the old ones. onLeftRoom and onPlayerLeftRoom keep the same order.
    destroyNetworkedObjects();
    notify([&](ClientListener& l) { l.onDisconnected(cause); });
}
void NetworkService::onJoinedLobby() {
    notify([](ClientListener& l) { l.onJoinedLobby(); });
}
void NetworkService::onRoomListUpdate(const std::vector<RoomInfo>& rooms) {
    notify([&](ClientListener& l) { l.onRoomListUpdate(rooms); });
}
void NetworkService::onCreatedRoom() {
    notify([](ClientListener& l) { l.onCreatedRoom(); });
}
void NetworkService::onCreateRoomFailed(ErrorCode code, const std::string& text) {
    notify([&](ClientListener& l) { l.onCreateRoomFailed(code, text); });
}
void NetworkService::onJoinedRoom() {
    m_sceneFromJoin = true;
    notify([](ClientListener& l) { l.onJoinedRoom(); });
}
void NetworkService::onJoinRoomFailed(ErrorCode code, const std::string& text) {
    notify([&](ClientListener& l) { l.onJoinRoomFailed(code, text); });
}
// Takes the same two passes as destroyObjectsOf, but for every owner.
void NetworkService::destroyNetworkedObjects() {
    // Every networked object belonged to the room.
    std::vector<Handle<GameObject>> roots;
    for (auto& [id, h] : m_views)
        if (h && h->m_instantiated && h->m_root) roots.push_back(h->m_root);
    for (auto& r : roots)
        if (r && !r->destroyPending()) m_engine.scene().destroy(*r);
}

void NetworkService::onLeftRoom() {
    destroyNetworkedObjects();
    notify([](ClientListener& l) { l.onLeftRoom(); });
}
void NetworkService::onPlayerEnteredRoom(const Player& player) {
    notify([&](ClientListener& l) { l.onPlayerEnteredRoom(player); });
}
void NetworkService::onPlayerLeftRoom(const Player& player) {
    destroyObjectsOf(player.actorNumber);
    notify([&](ClientListener& l) { l.onPlayerLeftRoom(player); });
}
void NetworkService::onMasterClientSwitched(const Player& player) {
    notify([&](ClientListener& l) { l.onMasterClientSwitched(player); });
}
void NetworkService::onPlayerPropertiesUpdate(const Player& player) {
    notify([&](ClientListener& l) { l.onPlayerPropertiesUpdate(player); });
}
void NetworkService::onRoomPropertiesUpdate() {
    notify([](ClientListener& l) { l.onRoomPropertiesUpdate(); });
}
void NetworkService::onError(ErrorCode code, const std::string& text) {
    notify([&](ClientListener& l) { l.onError(code, text); });
}
void NetworkService::onLoadScene(const std::string& scene) {
    // The master's map change reloads even the map playing now: every client's objects go and
    // every client spawns again, as the room's cache (cleared by the change) expects.
    const bool fromJoin = std::exchange(m_sceneFromJoin, false);
    // Joining a room whose scene is already playing loads and holds nothing. Joining one with a
    // different scene loads it, and a change that did not come with a join always loads.
    if (!fromJoin || m_engine.scenes().currentName() != scene) {
        m_engine.scenes().load(scene);
        holdMessagesForLoad();
    }
    notify([&](ClientListener& l) { l.onLoadScene(scene); });
}

}  // namespace eng::net

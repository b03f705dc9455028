/*
 * Runs one headless multiplayer test client in real time and records what it sees in a trace.
 * runNetworkClient sets up the engine, subscribes a RoomSeeker to the network notifications and
 * then steps the game 60 times a second. In each pass the seeker may ask for its room, pending
 * input or a map change may start, the engine advances a frame, and RemoteSteps measures how far
 * the other players moved. The totals are traced after the loop, before the client disconnects.
 */
#include "app/net_run.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "app/runner.hpp"
#include "app/services.hpp"
#include "netgame/map_picker.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "platform/core/log.hpp"
#include "platform/core/math.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"

namespace app {

namespace net = eng::net;

net::RoomOptions testRoomOptions(const NetRunOptions& o) {
    net::RoomOptions options;
    // Listed as the menu lists its rooms: by the map's shown name, not its scene.
    options.customRoomProperties["Map"] = net::Value(pickerMapNameOfScene(o.map));
    options.customRoomProperties["Password"] = net::Value(o.password);
    // These names repeat the two keys set above, so a renamed key has to change in both places.
    options.customRoomPropertiesForLobby = {"Map", "Password"};
    options.maxPlayers = 20;  // room for a crowd of test players
    return options;
}

bool parseChangeMap(const std::string& text, NetRunOptions& out) {
    const auto at = text.rfind('@');
    // An '@' at the start would mean an empty map name, which the run loop takes as no change
    // wanted.
    if (at == std::string::npos || at == 0) return false;
    char* end = nullptr;
    const std::string seconds = text.substr(at + 1);
    const double s = std::strtod(seconds.c_str(), &end);
    // Refuses a missing number, trailing text such as "12s", and negative values. Writing !(s >=
    // 0) instead of s < 0 also catches NaN, which fails every comparison, and the upper bound
    // catches infinity.
    if (!end || end == seconds.c_str() || *end != '\0' || !(s >= 0) || s > 1e6) return false;
    out.changeMap = text.substr(0, at);
    out.changeMapAt = s;
    return true;
}

namespace {

// What the client does next; advanced by the service's notifications.
class RoomSeeker : public net::ClientListener {
  public:
    RoomSeeker(eng::Engine& engine, const NetRunOptions& o) : m_engine(engine), m_o(o) {}

    net::Client& client() { return m_engine.service<net::NetworkService>().client(); }

    void onConnectedToMaster() override {
        m_engine.trace().event("net_connected", {{"region", client().region()}});
        client().joinLobby();
        m_connected = true;
        // Drops any wait left from an earlier attempt, so the next tick that passes the other
        // checks asks for the room at once.
        m_nextTry = 0;
    }
    void onJoinedRoom() override {
        const net::Room* room = client().currentRoom();
        m_engine.trace().event("net_joined_room", {{"room", room ? room->name : ""},
                                                   {"actor", std::int64_t(client().localActor())},
                                                   {"master", client().isMasterClient()}});
        m_inRoom = true;
    }
    void onJoinRoomFailed(net::ErrorCode, const std::string& text) override {
        // Nothing needs resetting for the retry: m_inRoom is still false, so tick asks again once
        // its one second wait is over.
        eng::Log::warn("net_run", "could not join '" + m_o.join + "' (" + text + "); trying again");
    }
    void onCreateRoomFailed(net::ErrorCode, const std::string& text) override {
        // Unlike a failed join, this is not retried, because m_created stays set after the request
        // was accepted.
        eng::Log::error("net_run", "could not create '" + m_o.create + "': " + text);
    }
    void onDisconnected(net::DisconnectCause cause) override {
        m_engine.trace().event("net_disconnected", {{"cause", std::string(net::causeName(cause))}});
        // With both flags down, tick does nothing until onConnectedToMaster is called again.
        m_connected = m_inRoom = false;
    }
    void onLoadScene(const std::string& scene) override {
        m_engine.trace().event("net_load_scene", {{"scene", scene}});
    }

    // Once a frame: ask for the room until in it.
    void tick(double now) {
        // A request goes out only when the client is connected, outside a room, past its waiting
        // time and in the one state accepted here. The state is checked besides m_connected
        // because that flag stays true while a request is under way.
        if (!m_connected || m_inRoom || now < m_nextTry ||
            client().state() != net::ClientState::ConnectedToMaster)
            return;
        // Set before the request, so attempts stay at least a second apart whatever the outcome:
        // one made at 3.0 is followed by the next at 4.0 or later.
        m_nextTry = now + 1.0;
        auto& props = client().localPlayerProperties();
        // Clearing first leaves the skin as the only property, however many attempts came before.
        props.clear();
        props["skin"] = net::Value(m_o.skin);
        if (!m_o.create.empty()) {
            if (m_created) return;
            // A refused call leaves m_created false and is repeated a second later. An accepted
            // one loads the level straight away, without waiting here for onJoinedRoom.
            if (client().createRoom(m_o.create, testRoomOptions(m_o))) {
                m_created = true;
                m_engine.service<net::NetworkService>().loadLevel(m_o.map);
            }
        } else {
            client().joinRoom(m_o.join, m_o.password);
        }
    }

  private:
    eng::Engine& m_engine;
    // Held by reference, so the options must outlive the seeker.
    const NetRunOptions& m_o;
    bool m_connected = false, m_inRoom = false, m_created = false;
    double m_nextTry = 0;
};

// How far each remote player's body moves from one frame to the next: the largest step shows
// whether a poor connection makes remote players jump. A new scene starts over (the first
// pose there is a spawn, not a step). A copy that just appeared catches up with an owner who
// has moved since its creation, so steps in its first second are counted apart.
class RemoteSteps {
  public:
    // Must run once after every engine frame, since each step is the distance between two
    // successive calls. Owned players and those without a network view are skipped. The first
    // sighting of an owner in a scene only stores a position; measuring starts with the second.
    void sample(eng::Engine& engine) {
        const std::string& scene = engine.scenes().currentName();
        if (scene != m_scene) {
            m_scene = scene;
            // Only the positions are dropped. The figures stay, so the totals for an owner cover
            // the whole run and not just the last scene.
            m_last.clear();
        }
        for (auto* p : engine.scene().findComponents<NetworkPlayer>()) {
            if (p->owned() || !p->netView) continue;
            const int owner = p->netView->ownerActor();
            const eng::Vec3 at = p->transform().position();
            auto last = m_last.find(owner);
            if (last != m_last.end()) {
                const double step = eng::distance(last->second, at);
                Figures& f = m_figures[owner];
                // Counts measured steps, not sightings: steps 1 to 60, one second of frames, go
                // into largestFirstSecond, and step 61 is the first that can change largest.
                if (++f.frames <= 60) {
                    f.largestFirstSecond = std::max(f.largestFirstSecond, step);
                    // The continue skips the store at the end of the loop, so the position has to
                    // be saved here. Otherwise the next step would be measured from an old place.
                    m_last[owner] = at;
                    continue;
                }
                if (step > kRespawnGap) {
                    ++f.teleports;  // the owner respawned: the copy is placed there at once
                } else {
                    f.largest = std::max(f.largest, step);
                    // At 60 frames a second, half a metre per frame is 30 metres per second.
                    if (step > 0.5) {
                        ++f.over;
                        // Needs the old position, so it has to come before m_last is overwritten
                        // below.
                        traceJump(engine, *p, owner, last->second, at);
                    }
                }
                // A centimetre or less counts as standing still and stays out of the mean. Steps
                // of 0, 0.05 and 0.07 give two moving frames and a mean of 0.06.
                if (step > 0.01) {
                    f.movingSum += step;
                    ++f.moving;
                }
            }
            m_last[owner] = at;
        }
    }
    // Writes one event per owner with at least one measured step; a player seen in a single frame
    // gets none. The mean falls back to zero when no step counted as moving, which avoids dividing
    // by zero.
    void trace(eng::Engine& engine) const {
        for (const auto& [owner, f] : m_figures)
            engine.trace().event("net_remote_steps",
                                 {{"owner", std::int64_t(owner)},
                                  {"largest_first_second_m", f.largestFirstSecond},
                                  {"largest_m", f.largest},
                                  {"over_half_metre", std::int64_t(f.over)},
                                  {"teleports", std::int64_t(f.teleports)},
                                  {"moving_frames", std::int64_t(f.moving)},
                                  {"mean_moving_m", f.moving ? f.movingSum / f.moving : 0.0}});
    }

  private:
    // Where a visible jump happened and why the motor made it, to tell a fault from a rule.
    static void traceJump(eng::Engine& engine, NetworkPlayer& p, int owner, eng::Vec3 from, eng::Vec3 to) {
        // lastFollow() tells only of the motor's latest move, so the reason fits the jump only if
        // it is read before another frame runs. Without a motor the target is reported as the
        // place the body reached.
        const eng::FPMotor* motor = p.fpcontroller.get();
        const char* why = !motor                                                        ? "no motor"
                          : motor->lastFollow() == eng::FPMotor::Follow::PlacedPastWall ? "wall on the line"
                          : motor->lastFollow() == eng::FPMotor::Follow::PlacedFar      ? "far"
                                                                                        : "followed";
        const eng::Vec3 target = motor ? motor->TargetPosition : to;
        engine.trace().event("net_remote_jump", {{"owner", std::int64_t(owner)},
                                                 {"frame", engine.time().frameCount()},
                                                 {"why", why},
                                                 {"step_m", double(eng::distance(from, to))},
                                                 {"from_x", double(from.x)},
                                                 {"from_y", double(from.y)},
                                                 {"from_z", double(from.z)},
                                                 {"to_x", double(to.x)},
                                                 {"to_y", double(to.y)},
                                                 {"to_z", double(to.z)},
                                                 {"target_x", double(target.x)},
                                                 {"target_y", double(target.y)},
                                                 {"target_z", double(target.z)}});
    }
    // A gap the remote copy closes at once (a respawn) rather than by moving.
    static constexpr double kRespawnGap = 8.0;
    // frames counts every measured step of an owner, while the other counters and sums take in
    // only those after the first 60.
    struct Figures {
        double largestFirstSecond = 0, largest = 0, movingSum = 0;
        int frames = 0, over = 0, teleports = 0, moving = 0;
    };
    std::string m_scene;
    // Both maps are keyed by the owner's actor number, so figures can go on for an owner whose
    // player object is replaced.
    std::map<int, eng::Vec3> m_last;
    std::map<int, Figures> m_figures;
};

// Takes in this client's own player as well as the remote ones. A player without a network view is
// listed under owner 0, and one the client has no record of gets an empty name.
void tracePlayers(eng::Engine& engine) {
    auto& service = engine.service<net::NetworkService>();
    for (auto* p : engine.scene().findComponents<NetworkPlayer>()) {
        const eng::Vec3 at = p->transform().position();
        const int owner = p->netView ? p->netView->ownerActor() : 0;
        const net::Player* info = service.client().player(owner);
        engine.trace().event("net_player", {{"owner", std::int64_t(owner)},
                                            {"name", info ? info->nickName : ""},
                                            {"mine", p->owned()},
                                            {"skin", std::int64_t(p->skin())},
                                            {"move_states_sent", std::int64_t(p->moveStatesSent())},
                                            {"x", double(at.x)},
                                            {"y", double(at.y)},
                                            {"z", double(at.z)}});
    }
}

}  // namespace

// Returns 0 after a full run, 2 if the trace file cannot be opened, 3 if the first scene does not
// load, 4 if the dump cannot be written and 5 if connecting cannot start. Never reaching a room
// does not change the code; it shows only in the missing net_joined_room event.
int runNetworkClient(const Options& o) {
    const NetRunOptions& n = o.net;
    // A test player keeps nothing: its settings and progress stay in memory.
    eng::Engine engine(eng::EngineOptions{.memoryPrefs = true});
    installServices(engine, /*headless=*/true);
    // Opened before connecting, so that the seeker's first events are recorded too.
    if (!o.trace.empty() && !engine.trace().open(o.trace)) {
        eng::Log::error("app", "cannot write the trace file " + o.trace);
        return 2;
    }
    auto& prefs = engine.service<eng::Preferences>();
    prefs.setInt("Skin", n.skin);
    auto& service = engine.service<net::NetworkService>();
    RoomSeeker seeker(engine, n);
    // Subscribed before the connection starts, so no notification is missed. Locals are destroyed
    // in reverse order: the subscription goes before the seeker, and the seeker before the engine
    // it refers to.
    auto subscription = service.subscribe(seeker);
    std::string name = n.name;
    // Gives a name from "Player 0" to "Player 999"; two clients can draw the same one.
    if (name.empty()) name = "Player " + std::to_string(std::random_device{}() % 1000);
    service.client().setNickName(name);
    service.client().setAutomaticallySyncScene(true);
    service.client().setOfflineMode(false);
    if (!engine.scenes().loadNow(0)) return 3;
    // The menu starts in single play; opening multiplayer switches the mode, as here.
    engine.frame(1.0 / 60.0);
    prefs.setString("Mode", "network");
    // Success here means only that connecting has begun. The seeker learns of the connection
    // itself through onConnectedToMaster, while the loop below is running.
    if (!service.client().connectUsingSettings("1.20")) {
        eng::Log::error("net_run", "cannot start connecting to the multiplayer service");
        return 5;
    }
    // Starts out true when there is no input file, so the loop never looks for a player to begin
    // on.
    bool inputScheduled = o.input.empty();
    eng::InputTimeline timeline;
    if (!o.input.empty()) {
        timeline = eng::loadInputTimeline(o.input);
        if (!timeline.ok()) eng::Log::warn("app", o.input + ": some input entries were skipped (see above)");
    }
    // Real time: the service and the other players do not wait for this client.
    const double seconds = o.seconds.value_or(20.0);
    // Adding 0.5 rounds to the nearest frame: 2.51 seconds is 150.6 frames and becomes 151. The
    // default of 20 seconds gives 1200.
    const int frames = int(seconds * 60.0 + 0.5);
    const auto begin = std::chrono::steady_clock::now();
    bool mapChanged = n.changeMap.empty();
    RemoteSteps steps;
    int frame = 0;
    for (; frame < frames; ++frame) {
        // Time here is counted in frames, not read from the clock: frame 90 is 1.5 seconds even if
        // the client lags. The seeker's retry wait and changeMapAt both use this scale.
        const double now = frame / 60.0;
        seeker.tick(now);
        // The timeline starts once this client's player is in the level.
        if (!inputScheduled && !engine.scene().findComponents<NetworkPlayer>().empty()) {
            auto& input = engine.service<eng::Input>();
            eng::warnUnknownNames(timeline, input, o.input);
            input.scripted().schedule(timeline.actions);
            inputScheduled = true;
        }
        if (!mapChanged && now >= n.changeMapAt) {
            // Set before looking for the UI, so the change is tried once and a missing UI gives
            // one warning instead of one per frame.
            mapChanged = true;
            if (NetworkUIHandler* ui = NetworkUIHandler::of(engine)) {
                engine.trace().event("net_change_map",
                                     {{"value", n.changeMap}, {"master", service.client().isMasterClient()}});
                ui->popupValue = n.changeMap;
                ui->LoadNextLevel();
            } else {
                eng::Log::warn("net_run", "no player UI to change the map from");
            }
        }
        engine.frame(1.0 / 60.0);
        steps.sample(engine);
        // The deadline is counted from the start and not from the previous frame, so small delays
        // do not add up. Frame 59 waits until exactly one second after begin. A late frame does
        // not sleep at all, which lets the client catch up.
        std::this_thread::sleep_until(begin +
                                      std::chrono::microseconds(std::int64_t((frame + 1) * 1e6 / 60.0)));
    }
    // Taken after the last sleep, so a client that keeps pace comes out at about 60 frames per
    // second.
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    tracePlayers(engine);
    steps.trace(engine);
    // Game frames per second of wall time (60 when the client keeps up) and the traffic.
    const auto stats = service.client().stats();
    const auto wire = service.client().wireTraffic();
    engine.trace().event("net_stats",
                         {{"frames", std::int64_t(frame)},
                          {"wall_s", wallSeconds},
                          {"fps", wallSeconds > 0 ? frame / wallSeconds : 0.0},
                          {"received_bytes", std::int64_t(stats.receivedBytes)},
                          {"sent_bytes", std::int64_t(stats.sentBytes)},
                          {"received_bps", wallSeconds > 0 ? stats.receivedBytes / wallSeconds : 0.0},
                          {"sent_bps", wallSeconds > 0 ? stats.sentBytes / wallSeconds : 0.0},
                          // As the transport counted it (its headers too) and its datagrams, each of
                          // which also carries 28 bytes of UDP and IPv4 headers.
                          {"received_transport_bytes", std::int64_t(wire.receivedBytes)},
                          {"received_datagrams", std::int64_t(wire.receivedPackets)}});
    int code = 0;
    // A failed dump changes only the exit code; the closing event is still written and the client
    // still disconnects.
    if (!o.dump.empty() && !writeDump(engine, o.dump)) code = 4;
    engine.trace().event("run_ended",
                         {{"frames", std::int64_t(frame)}, {"scene", engine.scenes().currentName()}});
    engine.trace().close();
    service.client().disconnect();
    return code;
}

}  // namespace app

#include "courses/route_bot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "courses/level_clock.hpp"
#include "level/move_platform.hpp"
#include "parkour/fp_parkour.hpp"
#include "parkour/fp_parkour_mobile.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace courses {

using eng::Vec3;

namespace {

Vec3 headingOf(float yaw) {
    const float r = yaw * eng::kDeg2Rad;
    return Vec3(std::sin(r), 0.f, std::cos(r));
}

Vec3 flat(Vec3 v) {
    return Vec3(v.x, 0.f, v.z);
}

float yawOf(Vec3 d) {
    return std::atan2(d.x, d.z) * eng::kRad2Deg;
}

std::string where(Vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

}  // namespace

void RouteBot::fields(eng::Fields& f) {
    f("turnRate", turnRate);
    f("stuckAfter", stuckAfter);
    f("giveUpAfter", giveUpAfter);
    f("lookAhead", lookAhead);
    f("logPoints", logPoints);
}

RouteBot* RouteBot::attach(eng::Engine& engine) {
    eng::Scene& scene = engine.scene();
    if (!scene.findComponent<CourseRoute>()) return nullptr;
    eng::GameObject& o = scene.createObject("RouteBot");
    RouteBot& bot = o.addComponent<RouteBot>();
    if (!bot.findPlayer()) {
        scene.destroy(o);
        return nullptr;
    }
    if (auto clock = timedLevelClock(engine)) bot.setClock(std::move(*clock));
    return &bot;
}

bool RouteBot::findPlayer() {
    m_route = scene().findComponent<CourseRoute>();
    m_routeHandle.reset(m_route);
    for (ac_FPParkour* p : scene().findComponents<ac_FPParkour>())
        if (p->gameObject().compareTag("Player") || p->transform().root().gameObject().compareTag("Player")) {
            m_player.reset(p);
            break;
        }
    if (!m_player) {
        auto all = scene().findComponents<ac_FPParkour>();
        if (!all.empty()) m_player.reset(all.front());
    }
    if (!m_player || !m_route) return false;
    m_keyboard = dynamic_cast<ac_FPParkourMobile*>(m_player.get()) == nullptr;
    return true;
}

std::vector<Move> RouteBot::moves() const {
    return m_routeHandle ? m_routeHandle->moves(m_keyboard) : std::vector<Move>{};
}

std::vector<Move> RouteBot::movesMade() const {
    std::vector<Move> out;
    if (!m_routeHandle) return out;
    for (std::size_t i = 0; i < m_seen.size() && i < m_routeHandle->points.size(); ++i) {
        const Move m = m_routeHandle->points[i].moveFor(m_keyboard);
        if (m_seen[i] && m != Move::Run && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    }
    return out;
}

std::vector<int> RouteBot::movesMissed() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < m_seen.size(); ++i)
        if (!m_seen[i] && int(i) <= m_lastBegun) out.push_back(int(i));
    return out;
}

// A player waits at the edge until the platform it is to jump onto has come in and settled: a
// platform whose place lies near this point and that is not there yet is not to be jumped on.
bool RouteBot::platformAheadInPlace(const CourseRoutePoint& p) const {
    constexpr float kNear = 16.f;      // metres from the point to the platform's place
    constexpr float kSettled = 0.05f;  // metres short of its place that a jump can take
    for (const MovePlatform* m : scene().findComponents<MovePlatform>()) {
        const eng::Transform& t = m->transform();
        const eng::Transform* parent = t.parent();
        const Vec3 place = parent ? parent->transformPoint(m->endPos) : m->endPos;
        if (eng::distance(place, p.position) > kNear) continue;
        if (eng::distance(t.localPosition(), m->endPos) > kSettled) return false;
    }
    return true;
}

// Marks the move of the point last begun as made when the player is seen making it.
void RouteBot::observe() {
    if (m_lastBegun < 0 || m_lastBegun >= int(m_seen.size()) || m_seen[std::size_t(m_lastBegun)]) return;
    ac_FPParkour& pk = *m_player;
    ac_FPParkourEventHandler* h = pk.parkourPlayer();
    if (!h) return;
    bool made = false;
    switch (m_routeHandle->points[std::size_t(m_lastBegun)].moveFor(m_keyboard)) {
        case Move::Run:
        case Move::Wait:
            made = true;
            break;
        case Move::Jump:
            made = h->Jump.active() || (pk.motor() && !pk.motor()->grounded());
            break;
        case Move::Vault:
            made = h->LedgeGrab.active() && !pk.IsHanging() && !m_hungThisGrab;
            break;
        case Move::Climb:
            made = h->LedgeGrab.active() && pk.IsHanging();
            break;
        case Move::WallRunLeft:
            made = pk.IsWallRunning() && !pk.IsWallInFront() && !pk.IsWallOnRight();
            break;
        case Move::WallRunRight:
            made = pk.IsWallRunning() && !pk.IsWallInFront() && pk.IsWallOnRight();
            break;
        case Move::WallRunUp:
            made = pk.IsWallRunning() && pk.IsWallInFront();
            break;
        case Move::Slide:
            made = h->GroundSlide.active();
            break;
        case Move::WallJump:
            made = h->WallJump.active();
            break;
        case Move::DoubleJump:
            made = h->DoubleJump.active();
            break;
        case Move::Dash:
            made = h->Dash.active();
            break;
    }
    if (h->LedgeGrab.active() && pk.IsHanging()) m_hungThisGrab = true;
    if (!h->LedgeGrab.active()) m_hungThisGrab = false;
    if (made) m_seen[std::size_t(m_lastBegun)] = true;
}

std::string RouteBot::afterPoint() const {
    if (!m_routeHandle || m_lastBegun < 0) return "before the first route point";
    const CourseRoutePoint& p = m_routeHandle->points[std::size_t(m_lastBegun)];
    return "after route point " + std::to_string(m_lastBegun + 1) + " (" +
           std::string(moveName(p.moveFor(m_keyboard))) + ", " + p.piece + ")";
}

std::string RouteBot::stoppedPoint() const {
    if (!m_routeHandle || m_index >= int(m_routeHandle->points.size())) return "the finish";
    const CourseRoutePoint& p = m_routeHandle->points[std::size_t(m_index)];
    return "route point " + std::to_string(m_index + 1) + " (" +
           std::string(moveName(p.moveFor(m_keyboard))) + ", " + p.piece + ")";
}

Vec3 RouteBot::position() const {
    return m_player->transform().root().position();
}

float RouteBot::speed() const {
    const eng::FPMotor* m = m_player->motor();
    return m ? eng::magnitude(flat(m->velocity())) : 0.f;
}

void RouteBot::stop(const std::string& why) {
    m_outcome = Outcome::Stopped;
    m_why = why;
    m_want = {};
    m_timed.clear();
    apply();
}

bool RouteBot::reached(const CourseRoutePoint& p) const {
    const Vec3 h = headingOf(p.yaw);
    const Vec3 d = flat(position() - p.position);
    const Vec3 right(h.z, 0.f, -h.x);
    // A frame or two early: the input reaches the player a frame later.
    const float lead = speed() * 2.f / 60.f;
    return eng::dot(d, h) >= -lead && std::abs(eng::dot(d, right)) < 2.5f &&
           std::abs(position().y - p.position.y) < 4.f;
}

void RouteBot::tapJump(double after) {
    const double now = time().time();
    m_timed.push_back({now + after, 0, true});
    m_timed.push_back({now + after + 0.1, 0, false});
}

void RouteBot::dash(double after) {
    const double now = time().time() + after;
    if (m_keyboard) {
        // The keyboard controller dashes on a short tap of "Run": let go, tap, hold again.
        m_timed.push_back({now, 2, false});
        m_timed.push_back({now + 0.04, 2, true});
        m_timed.push_back({now + 0.12, 2, false});
        m_timed.push_back({now + 0.2, 2, true});
    } else {
        m_timed.push_back({now, 1, true});
        m_timed.push_back({now + 0.1, 1, false});
    }
}

void RouteBot::begin(const CourseRoutePoint& p) {
    m_acting = true;
    m_lastBegun = m_index;
    m_actStart = time().time();
    m_wallRunSeen = false;
    m_secondJumpDone = false;
    if (logPoints)
        eng::Log::info("bot", "t " + std::to_string(time().time() - m_startedAt).substr(0, 6) + " at " +
                                  stoppedPoint() + " " + where(position()) + " speed " +
                                  std::to_string(speed()).substr(0, 5));
    switch (p.moveFor(m_keyboard)) {
        case Move::Run:
        case Move::Wait:
            break;
        case Move::Jump:
        case Move::Vault:
        case Move::Climb:
        case Move::WallRunUp:
        case Move::WallRunLeft:
        case Move::WallRunRight:
        case Move::DoubleJump:
            tapJump();
            break;
        case Move::Dash:
            tapJump();
            dash(0.15);
            break;
        case Move::Slide:
            m_want.crouch = true;
            break;
        case Move::WallJump:
            tapJump();
            m_side = 1;
            m_lastWallJump = time().time();
            break;
    }
}

// Carries on with the move begun at `p`; true once it is over.
bool RouteBot::act(const CourseRoutePoint& p, double t) {
    const Vec3 h = headingOf(p.yaw);
    const float pastEnd = eng::dot(flat(position() - p.end), h);
    ac_FPParkour& pk = *m_player;
    switch (p.moveFor(m_keyboard)) {
        case Move::Run:
        case Move::Jump:
        case Move::Vault:
        case Move::Climb:
        case Move::Dash:
            return true;
        case Move::WallRunUp: {
            // Up the wall, then grab its top: the keyboard controller grabs on a press of Jump.
            const double now = time().time();
            if (pk.LedgeGrabable() && !pk.IsLedgeGrabbing() && pk.motor() && !pk.motor()->grounded() &&
                now - m_lastWallJump > 0.3) {
                tapJump();
                m_lastWallJump = now;
            }
            return pk.IsLedgeGrabbing() || position().y >= p.end.y - 0.5f || t > 3.0;
        }
        case Move::DoubleJump:
            if (!m_secondJumpDone && t > 0.32) {
                tapJump();
                m_secondJumpDone = true;
            }
            return m_secondJumpDone;
        case Move::Wait:
            m_want.vertical = 0;
            return t > 0.3 && platformAheadInPlace(p);
        case Move::WallRunLeft:
        case Move::WallRunRight: {
            const float side = p.moveFor(m_keyboard) == Move::WallRunLeft ? -1.f : 1.f;
            if (pk.IsWallRunning()) {
                m_wallRunSeen = true;
                // Look along the wall: the run is fastest so.
                m_yaw = p.yaw;
            }
            if (!m_wallRunSeen) {
                // Drift toward the wall until the run takes.
                m_want.horizontal = side * 0.7f;
                steer(p, side * 12.f);
            }
            const bool over = (m_wallRunSeen && !pk.IsWallRunning()) || pastEnd > -1.f || t > 3.5;
            if (over) m_want.horizontal = 0;
            return over;
        }
        case Move::Slide:
            if (pastEnd >= 0.f || t > 4.0) {
                m_want.crouch = false;
                return true;
            }
            return false;
        case Move::WallJump: {
            // Up the pit from wall to wall: push toward one, jump off it toward the other, facing
            // up the pit all the while.
            m_yaw = p.yaw;
            // Brake first: running in at full speed carries the player into the pit's far wall.
            m_want.vertical = t < 0.35 ? -1.f : 0.25f;
            m_want.horizontal = m_side;
            const double now = time().time();
            if (pk.wallHang().m_WallJumpAble && now - m_lastWallJump > 0.25) {
                tapJump();
                m_side = -m_side;
                m_lastWallJump = now;
            }
            if (pk.motor() && pk.motor()->grounded() && now - m_lastWallJump > 0.4 &&
                position().y < p.end.y - 1.f) {
                // Back on the pit floor: start again.
                tapJump();
                m_lastWallJump = now;
            }
            const bool up = position().y >= p.end.y - 0.3f;
            if (up || t > 10.0) {
                m_want.horizontal = 0;
                m_want.vertical = 1;
                return true;
            }
            return false;
        }
    }
    return true;
}

void RouteBot::steer(const CourseRoutePoint& p, float extraYaw) {
    const Vec3 h = headingOf(p.yaw);
    const Vec3 right(h.z, 0.f, -h.x);
    const Vec3 d = flat(position() - p.position);
    const float across = eng::dot(d, right);
    const float along = eng::dot(d, h);
    float yaw = p.yaw;
    if (along < -1.f) {
        // Onto the line through the point, then along it.
        yaw = p.yaw - std::atan2(across, lookAhead) * eng::kRad2Deg;
        // Far off to one side: head for the point itself.
        if (std::abs(across) > 6.f) yaw = yawOf(flat(p.position - position()));
    }
    m_yaw = yaw + extraYaw;
}

void RouteBot::advance() {
    m_acting = false;
    ++m_index;
    m_best = 1e9f;
    m_bestAt = time().time();
}

void RouteBot::apply() {
    eng::ScriptedInput& in = engine().service<eng::Input>().scripted();
    const double now = time().time();
    bool jump = m_want.jump, fun = m_want.fun, run = m_want.run;
    // Timed presses override the held state while they last.
    std::erase_if(m_timed, [&](const Timed& t) {
        if (t.at > now) return false;
        (t.button == 0 ? m_want.jump : t.button == 1 ? m_want.fun : m_want.run) = t.down;
        return true;
    });
    jump = m_want.jump;
    fun = m_want.fun;
    run = m_want.run;
    in.setAxis("Vertical", m_want.vertical);
    in.setAxis("Horizontal", m_want.horizontal);
    run ? in.press("Run") : in.release("Run");
    jump ? in.press("Jump") : in.release("Jump");
    m_want.crouch ? in.press("Crouch") : in.release("Crouch");
    fun ? in.press("Fun") : in.release("Fun");
    // Turn the view toward the wanted yaw, no faster than a hand would.
    if (auto* h = m_player ? m_player->parkourPlayer() : nullptr) {
        const float current = h->Rotation.get().y;
        const float delta = eng::deltaAngle(current, m_yaw);
        const float step =
            std::clamp(delta, -turnRate * float(time().deltaTime()), turnRate * float(time().deltaTime()));
        const eng::FPCamera* cam = m_player->camera();
        const float sensitivity = cam && cam->MouseSensitivity.x > 0 ? cam->MouseSensitivity.x : 1.f;
        const float pitch = h->Rotation.get().x;
        if (std::abs(step) > 0.01f || std::abs(pitch) > 0.5f)
            in.look(eng::Vec2(step / sensitivity,
                              pitch / (cam && cam->MouseSensitivity.y > 0 ? cam->MouseSensitivity.y : 1.f)));
    }
}

void RouteBot::update() {
    if (done()) return;
    if (!m_player || !m_routeHandle) {
        if (!findPlayer()) return stop("the scene has no parkour player or no route");
    }
    const double now = time().time();
    if (m_outcome == Outcome::Waiting) {
        if (m_clock.running && !m_clock.running()) return;
        m_outcome = Outcome::Running;
        m_seen.assign(m_routeHandle->points.size(), false);
        m_startedAt = now;
        m_bestAt = now;
        m_yaw = m_routeHandle->startYaw;
    }
    const Vec3 pos = position();
    // A jump of several metres in one frame is the game putting the player back: a fall.
    if (m_haveLast && eng::distance(pos, m_last) > 4.f + speed() * float(time().deltaTime()) * 2.f)
        return stop("fell and was put back at " + where(pos) + " " + afterPoint());
    m_last = pos;
    m_haveLast = true;
    observe();
    if (auto* h = m_player->parkourPlayer(); h && h->Dead.active()) return stop("died at " + where(pos));
    if (now - m_startedAt > giveUpAfter)
        return stop("gave up after " + std::to_string(int(giveUpAfter)) + " s");

    if (m_clock.finished) {
        if (auto t = m_clock.finished()) {
            m_outcome = Outcome::Finished;
            m_finishedAt = m_startedAt + *t;
            m_want = {};
            m_timed.clear();
            apply();
            return;
        }
    }
    const auto& points = m_routeHandle->points;
    if (m_index >= int(points.size())) {
        if (!m_clock.finished) {
            m_outcome = Outcome::Finished;
            m_finishedAt = now;
            m_want = {};
            apply();
            return;
        }
        // Past the last point with a clock that has not stopped: keep running on.
        m_want.vertical = 1;
        apply();
        if (now - m_bestAt > stuckAfter) stop("passed the finish line but the run did not end");
        return;
    }
    const CourseRoutePoint& p = points[std::size_t(m_index)];
    // Landed well below where the route goes: off the course (a map without kill zones).
    if (m_player->motor() && m_player->motor()->grounded() && m_lastBegun >= 0) {
        const CourseRoutePoint& last = points[std::size_t(m_lastBegun)];
        if (pos.y < std::min(last.position.y, std::min(last.end.y, p.position.y)) - 2.5f)
            return stop("fell off the course at " + where(pos) + " " + afterPoint());
    }
    m_want.vertical = 1;
    m_want.run = true;
    if (!m_acting) {
        steer(p, 0.f);
        if (reached(p)) begin(p);
    }
    if (m_acting) {
        // A move made against a face ahead (a wall run up, a climb, a vault) meets it square
        // on: turning early toward the next line would bring the wall alongside instead, and a
        // wall beside the runner is a wall run along it. Other moves lead into the next line.
        const Move move = p.moveFor(m_keyboard);
        const bool faceAhead = move == Move::WallRunUp || move == Move::Climb || move == Move::Vault;
        const CourseRoutePoint& next =
            !faceAhead && m_index + 1 < int(points.size()) ? points[std::size_t(m_index + 1)] : p;
        steer(next, 0.f);
        if (act(p, now - m_actStart)) advance();
    }
    // Progress: getting closer to the point being gone for.
    if (m_index < int(points.size())) {
        const CourseRoutePoint& target = points[std::size_t(m_index)];
        const float d = eng::distance(pos, m_acting ? target.end : target.position);
        if (d < m_best - 0.3f) {
            m_best = d;
            m_bestAt = now;
        } else if (now - m_bestAt > stuckAfter) {
            return stop("made no progress for " + std::to_string(int(stuckAfter)) + " s at " + where(pos) +
                        " going for " + stoppedPoint());
        }
    }
    apply();
}

}  // namespace courses

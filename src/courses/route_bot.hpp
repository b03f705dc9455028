#pragma once

// The route bot: plays a map along its route as a player would, through the input service
// only (buttons, axes and mouse looks), on either player: the touch controller's bindings
// (ac_FPParkourMobile: "Fun" dashes, a held "Jump" double-jumps) or the keyboard's
// (ac_FPParkour: a tap of "Run" dashes). It reads what a player sees: where the player is, how
// fast it goes, whether it is on a wall or hanging from a ledge.
//
// It follows the route point by point: it steers onto the line through the next point along the
// track's heading, and when it gets there it does the point's move. It stops, and says where,
// when the player makes no progress for a while, falls and is put back, or dies.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "courses/course_route.hpp"
#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

class ac_FPParkour;

namespace eng {
class Engine;
class ScriptedInput;
}  // namespace eng

namespace courses {

class RouteBot : public eng::Component {
  public:
    enum class Outcome { Waiting, Running, Finished, Stopped };

    float turnRate = 720;     // degrees a second the view can turn: a quick hand on the mouse
    float stuckAfter = 5;     // seconds without getting closer to the next point
    float giveUpAfter = 900;  // seconds of a whole run
    float lookAhead = 4;      // metres ahead it aims when getting back onto the line
    bool logPoints = false;   // a log line at each point reached

    void fields(eng::Fields& f) override;
    void update() override;

    Outcome outcome() const { return m_outcome; }
    bool done() const { return m_outcome == Outcome::Finished || m_outcome == Outcome::Stopped; }
    // Seconds from the start of the run (the end of the countdown) to the finish, game time.
    double runTime() const { return m_finishedAt - m_startedAt; }
    // The point it was on when it stopped, and why.
    int stoppedAt() const { return m_index; }
    const std::string& why() const { return m_why; }
    std::string stoppedPoint() const;
    // "after route point 3 (jump, piece 7 (gap))": the last point whose move it began.
    std::string afterPoint() const;
    bool keyboardController() const { return m_keyboard; }
    // The moves the route asks of this player, in order of first use.
    std::vector<Move> moves() const;
    // The moves the player was seen to make where the route asked for them (a climb asked for
    // and a vault made is not counted), in order of first use; and the points whose move was
    // not seen.
    std::vector<Move> movesMade() const;
    std::vector<int> movesMissed() const;

    // Adds a bot to the running scene (an object of its own); null when the scene has no route
    // or no parkour player.
    static RouteBot* attach(eng::Engine& engine);

    // The hook the level's clock gives: true once the run may start (the countdown is over),
    // the run's time when it has finished, and the stars the level gave it. Without one, it
    // starts at once and the finish is the route's last point. `attach` sets the level's own
    // when the scene has a level manager.
    struct Clock {
        std::function<bool()> running;
        std::function<std::optional<double>()> finished;
        std::function<int()> stars;
    };
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // True when the level's clock times the run (and its manager rates it).
    bool timed() const { return bool(m_clock.finished); }
    // The stars the level rated the finished run (0 without a level clock or before the finish).
    int levelStars() const { return m_clock.stars ? m_clock.stars() : 0; }

  private:
    struct Buttons {
        float vertical = 0, horizontal = 0;
        bool run = false, jump = false, crouch = false, fun = false;
    };

    bool findPlayer();
    bool platformAheadInPlace(const CourseRoutePoint& p) const;
    void observe();
    void begin(const CourseRoutePoint& p);
    bool act(const CourseRoutePoint& p, double t);
    void steer(const CourseRoutePoint& p, float extraYaw);
    void tapJump(double after = 0);
    void dash(double after);
    void apply();
    void stop(const std::string& why);
    void advance();
    bool reached(const CourseRoutePoint& p) const;
    eng::Vec3 position() const;
    float speed() const;

    eng::Handle<ac_FPParkour> m_player;
    CourseRoute* m_route = nullptr;
    eng::Handle<CourseRoute> m_routeHandle;
    bool m_keyboard = false;
    Clock m_clock;

    Outcome m_outcome = Outcome::Waiting;
    std::string m_why;
    int m_index = 0;
    bool m_acting = false;
    double m_actStart = 0;
    double m_startedAt = 0, m_finishedAt = 0;
    double m_bestAt = 0;
    float m_best = 1e9f;
    eng::Vec3 m_last{0.f};
    bool m_haveLast = false;

    Buttons m_want;
    float m_yaw = 0;  // where it wants to look
    // Timed presses: (time, button, down)
    struct Timed {
        double at;
        int button;  // 0 jump, 1 fun, 2 run
        bool down;
    };
    std::vector<Timed> m_timed;
    // Move state.
    bool m_wallRunSeen = false;
    float m_side = 1;
    double m_lastWallJump = -10;
    bool m_secondJumpDone = false;
    // Which points' moves were seen: the point being gone for or acted on is `m_index`; the
    // one before it still counts while its move plays out.
    std::vector<bool> m_seen;
    int m_lastBegun = -1;
    bool m_hungThisGrab = false;
};

}  // namespace courses

#pragma once

// A map's route: the points along its course with the move expected at each, in order. The
// course builder writes it into the scene; the route bot follows it; a person editing the map
// by hand can move a point like any other value.

#include <string>
#include <vector>

#include "courses/moves.hpp"
#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace courses {

struct CourseRoutePoint {
    eng::Vec3 position{0.f};  // where the move begins, at foot height
    eng::Vec3 end{0.f};       // where the move should bring the player
    std::string move = "run";
    std::string base;   // the move for the keyboard controller when it differs ("" = the same)
    float yaw = 0;      // the track's heading there, degrees
    std::string piece;  // the course piece it came from, for messages

    void fields(eng::Fields& f) {
        f("position", position);
        f("end", end);
        f("move", move);
        f("base", base);
        f("yaw", yaw);
        f("piece", piece);
    }
    Move moveFor(bool keyboardController) const;
};

class CourseRoute : public eng::Component {
  public:
    std::vector<CourseRoutePoint> points;
    eng::Vec3 finish{0.f};  // the finish line's centre
    float startYaw = 0;
    std::string course;  // the course file it was built from, relative to assets/
    // The star limits as the menu states them ("<= 1:30", "< 2:00"), for reports; a tutorial
    // rates three stars whatever the time.
    std::string threeStars, twoStars;
    bool tutorial = false;
    // A delivery level counts down from `time`; its limits rate the time left.
    bool delivery = false;
    float time = 0;

    void fields(eng::Fields& f) override;

    // The distinct moves the route asks for, in the order they first come.
    std::vector<Move> moves(bool keyboardController) const;
    // Stars for a finishing time by the limits above: 3, 2 or 1.
    int stars(double seconds) const;
    // What the limits rate: the finishing time, or a delivery level's time left.
    double rated(double seconds) const { return delivery ? double(time) - seconds : seconds; }
};

}  // namespace courses

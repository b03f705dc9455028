/*
 * Reads the route's stored text as moves and star ratings, parsing it afresh on each call, so
 * changed values count at once.
 */
#include "courses/course_route.hpp"

#include <algorithm>

#include "courses/course.hpp"

namespace courses {

Move CourseRoutePoint::moveFor(bool keyboardController) const {
    // An unknown base name falls through to the ordinary move, and an unknown move becomes Run.
    if (keyboardController && !base.empty())
        if (auto m = moveFromName(base)) return *m;
    return moveFromName(move).value_or(Move::Run);
}

void CourseRoute::fields(eng::Fields& f) {
    f("points", points);
    f("finish", finish);
    f("startYaw", startYaw);
    f("course", course);
    f("threeStars", threeStars);
    f("twoStars", twoStars);
    f("tutorial", tutorial);
    f("delivery", delivery);
    f("time", time);
}

int CourseRoute::stars(double seconds) const {
    if (tutorial) return 3;
    // The stricter rating is tried first, and a limit that does not parse is skipped. For a
    // delivery with time 300, finishing at 170 rates 130.
    auto three = parseStarLimit(threeStars), two = parseStarLimit(twoStars);
    if (three && three->holds(rated(seconds))) return 3;
    if (two && two->holds(rated(seconds))) return 2;
    return 1;
}

std::vector<Move> CourseRoute::moves(bool keyboardController) const {
    std::vector<Move> out;
    for (const CourseRoutePoint& p : points) {
        const Move m = p.moveFor(keyboardController);
        if (m != Move::Run && std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
}

}  // namespace courses

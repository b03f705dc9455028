#include "level/move_platform.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

void MovePlatform::fields(Fields& f) {
    f("startPos", startPos);
    f("endPos", endPos);
    f("speed", speed);
    f("opened", opened);
    f("move", move);
}

void MovePlatform::methods(Methods& m) {
    m("OpenClosePlatform", &MovePlatform::OpenClosePlatform);
}

void MovePlatform::start() {
    OpenClosePlatform();
}

void MovePlatform::OpenClosePlatform() {
    move = true;
    startRoutine(moveRoutine());
}

Routine MovePlatform::moveRoutine() {
    Transform& t = transform();
    while (move) {
        const Vec3 before = t.localPosition();
        t.setLocalPosition(lerp(before, endPos, time().deltaTime() * speed));
        // Arrived; or a step that changed nothing (no speed, a paused frame, or steps too
        // small for a float to show), after which every further step would change nothing too.
        if (sameVector(t.localPosition(), endPos) || t.localPosition() == before) move = false;
    }
    co_await nextFrame();
}

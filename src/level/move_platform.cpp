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
    // A second call while the platform is on its way does not double its pace.
    if (!routineRunning(m_moving)) m_moving = startRoutine(moveRoutine());
}

Routine MovePlatform::moveRoutine() {
    Transform& t = transform();
    while (move) {
        const float step = float(time().deltaTime()) * speed;
        if (speed <= 0.f) break;
        // A paused frame moves nothing and the move goes on after it.
        if (step > 0.f) {
            const Vec3 before = t.localPosition();
            t.setLocalPosition(lerp(before, endPos, step));
            // Arrived; or a step too small for a float to show, after which every further step
            // would change nothing too.
            if (sameVector(t.localPosition(), endPos) || t.localPosition() == before) break;
        }
        co_await nextFrame();
    }
    move = false;
    co_await nextFrame();
}

/*
 * Writes the listed floats and bools to the Animator that getComponent finds, on every update, and
 * does nothing without one.
 */
#include "platform/framework/animator_driver.hpp"

#include "platform/framework/animator.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

void AnimatorDriver::update() {
    Animator* a = getComponent<Animator>();
    if (!a) return;
    for (const FloatValue& v : floats)
        a->setFloat(v.name, v.value);
    for (const BoolValue& v : bools)
        a->setBool(v.name, v.value);
}

}  // namespace eng

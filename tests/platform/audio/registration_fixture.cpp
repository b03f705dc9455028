/*
 * Supplies the test support's registration hook with just the audio components.
 */
#include "support/registration.hpp"

#include "platform/audio/registration.hpp"

void test::registerComponents(eng::ComponentRegistry& registry) {
    eng::registerAudioComponents(registry);
}

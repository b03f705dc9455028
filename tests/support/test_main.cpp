// The main of every test program: the folder's components are registered before any test runs,
// as the game registers them before its first scene. Unless the environment says otherwise,
// the tests read the source tree's assets, keep whatever they save in a folder of the build's
// own (never the player's data), and open no sound device.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/scene/registry.hpp"
#include "support/registration.hpp"

int main(int argc, char** argv) {
    setenv("PARKOUR_ASSETS", PARKOUR_TEST_ASSETS, 0);
    setenv("PARKOUR_DATA_DIR", PARKOUR_TEST_DATA_DIR, 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    test::registerComponents(eng::ComponentRegistry::instance());
    return RUN_ALL_TESTS();
}

// The main of every test program: the folder's components are registered before any test runs,
// as the game registers them before its first scene.

#include <gtest/gtest.h>

#include "platform/scene/registry.hpp"
#include "support/registration.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::registerComponents(eng::ComponentRegistry::instance());
    return RUN_ALL_TESTS();
}

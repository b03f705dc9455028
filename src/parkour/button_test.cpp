#include "parkour/button_test.hpp"

#include "platform/input/input.hpp"
#include "platform/scene/registry.hpp"

void buttonTest::inputJump() {
    eng::FPPlayerEventHandler* p = fpPlayer();
    if (!p) return;
    if (input().getButton("JumpJ"))
        p->Jump.tryStart();
    else
        p->Jump.tryStop();
}

ENG_COMPONENT(buttonTest);

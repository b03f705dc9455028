/*
 * While held, "JumpJ" keeps requesting the jump; otherwise it requests the stop.
 */
#include "parkour/button_test.hpp"

#include "platform/input/input.hpp"

void buttonTest::inputJump() {
    eng::FPPlayerEventHandler* p = fpPlayer();
    if (!p) return;
    if (input().getButton("JumpJ"))
        p->Jump.tryStart();
    else
        p->Jump.tryStop();
}

#pragma once

#include "platform/framework/input.hpp"

// The framework's input with the jump on its own button, "JumpJ" (an on-screen jump that
// must not also trigger the parkour moves bound to "Jump").
class buttonTest : public eng::FPInput {
  protected:
    void inputJump() override;
};

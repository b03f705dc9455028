#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.hpp"

namespace eng {

// Holds an Animator's parameters at values from scene data, every frame before the animator
// advances: a model posed in a showcase or a menu, a scene that checks a move by eye.
//
//     {"type": "AnimatorDriver", "floats": [{"name": "Speed", "value": 6.4}],
//      "bools": [{"name": "IsGrounded", "value": true}]}
class AnimatorDriver : public Component {
  public:
    struct FloatValue {
        std::string name;
        float value = 0;
        void fields(Fields& f) {
            f("name", name);
            f("value", value);
        }
    };
    struct BoolValue {
        std::string name;
        bool value = false;
        void fields(Fields& f) {
            f("name", name);
            f("value", value);
        }
    };
    std::vector<FloatValue> floats;
    std::vector<BoolValue> bools;

    void fields(Fields& f) override {
        f("floats", floats);
        f("bools", bools);
    }
    void update() override;
};

}  // namespace eng

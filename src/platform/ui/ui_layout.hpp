#pragma once

#include <vector>

#include "platform/core/math.hpp"
#include "platform/ui/ui_service.hpp"

namespace eng {

class Canvas;

// Places every RectTransform of a canvas for a screen size (hidden ones too) and lists the
// canvas's active objects in drawing order (parents before children, siblings in order), with the group alpha
// and pointer flags each inherits.
class UILayout {
  public:
    static void run(Canvas& canvas, Vec2 screenPixels, std::vector<UiNode>& out);

  private:
    struct Frame {
        Vec2 origin{0.f};  // the parent's pivot in canvas space
        Vec2 scale{1.f};   // the parent's accumulated scale
    };
    static void layoutChildren(Transform& parent, const Rect& parentLocal, Frame frame, float alpha,
                               bool interactable, int depth, const Rect& clip, std::vector<UiNode>& out);
};

}  // namespace eng

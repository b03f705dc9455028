#pragma once

// The layout editor of the touch buttons: the customisation panel shows a draggable copy of
// the jump and the dash button; letting go of a copy moves the real button there and stores
// both places ("jumpX", "jumpY", "dashX", "dashY", canvas units). Reset puts the copies back
// to their defaults and stores those. Every level start applies the stored places.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/widget.hpp"

class ManagerButtonsPos : public eng::Component {
  public:
    static inline eng::Handle<ManagerButtonsPos> Instance;

    eng::Ref<eng::GameObject> editorJump;
    eng::Ref<eng::GameObject> editorDash;
    eng::Ref<eng::GameObject> jumpBtn;
    eng::Ref<eng::GameObject> dashBtn;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;
    void SavePos();
};

// On a copy: the grabbed point stays under the finger while it drags.
class ButtonsPosition : public eng::Component, public eng::PointerHandler {
  public:
    bool canmove = false;

    bool wantsDrag() const override { return true; }
    void pointerDown(const eng::PointerEvent& e) override;
    void pointerDrag(const eng::PointerEvent& e) override;
    void pointerUp(const eng::PointerEvent& e) override;

  private:
    eng::Vec2 m_offset{0.f};
};

class ResetButtons : public eng::Component {
  public:
    eng::Ref<eng::GameObject> jumpBtn;
    eng::Ref<eng::GameObject> dashBtn;
    eng::Vec2 jumpButton{0.f};  // default places, in the parent's space
    eng::Vec2 DashButton{0.f};

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onPress();
};

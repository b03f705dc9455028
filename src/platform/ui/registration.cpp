/*
 * Adds the interface component types to a ComponentRegistry, pairing each class with the text name
 * it is registered under; the caller owns the registry and nothing is kept here between calls.
 */
#include "platform/ui/registration.hpp"

#include "platform/scene/registry.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/chat.hpp"
#include "platform/ui/clip_animation.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/list_chooser.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/tween.hpp"

namespace eng {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Button>("Button");
    registry.add<Toggle>("Toggle");
    registry.add<RectTransform>("RectTransform");
    registry.add<Canvas>("Canvas");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<LayoutGroup>("LayoutGroup");
    registry.add<RectMask>("RectMask");
    registry.add<ScrollRect>("ScrollRect");
    registry.add<TextList>("TextList");
    registry.add<ChatInput>("ChatInput");
    registry.add<ClipAnimation>("ClipAnimation");
    registry.add<InputField>("InputField");
    registry.add<Label>("Label");
    registry.add<Dropdown>("Dropdown");
    registry.add<PopupList>("PopupList");
    registry.add<Slider>("Slider");
    registry.add<ProgressBar>("ProgressBar");
    registry.add<Sprite>("Sprite");
    // Sprite goes in a second time, so "Sprite" and "Image" both lead to the same class; a change
    // to its fields or drawing reaches objects declared under either name.
    registry.add<Sprite>("Image");
    registry.add<Tween>("Tween");
}

}  // namespace eng

/*
 * Checks both directions of cf_LookSpeed: stored look sensitivity and control scheme out to a
 * touch stick, two look pads and a slider, and slider changes back into the store. Controls wires
 * those parts by hand in a bare test world. A test that needs stored preferences writes them
 * before build(), because the single frame at its end is when the component applies them.
 */
#include "level/cf_look_speed.hpp"

#include <gtest/gtest.h>

#include "platform/framework/touch_controls.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/slider.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

struct Controls {
    test::World world;
    eng::TouchController* stick = nullptr;
    TouchLookPad* pad = nullptr;
    TouchLookPad* smallPad = nullptr;
    Slider* slider = nullptr;
    cf_LookSpeed* speed = nullptr;

    Preferences& prefs() { return world.engine().service<Preferences>(); }
    void build() {
        stick = &world.object("Stick").addComponent<eng::TouchController>();
        // None of the three recognised schemes below selects TouchPad, so finding it later means
        // the stick was left alone.
        stick->ControllerType = TouchControllerType::TouchPad;
        pad = &world.object("LookPad").addComponent<TouchLookPad>();
        smallPad = &world.object("SmallLookPad").addComponent<TouchLookPad>();
        slider = &world.object("Slider").addComponent<Slider>();
        speed = &world.object("Level").addComponent<cf_LookSpeed>();
        speed->TouchController.reset(stick);
        speed->look.reset(pad);
        speed->s_look.reset(smallPad);
        speed->slider_sens.reset(slider);
        speed->LookPad.reset(&pad->gameObject());
        speed->smallLookPad.reset(&smallPad->gameObject());
        world.frames(1);
    }
};

}  // namespace

TEST(LookSpeed, AFreshStoreGetsTheDefaultSensitivityAndKeepsTheSceneScheme) {
    Controls c;
    c.build();
    EXPECT_FLOAT_EQ(c.prefs().getFloat("Sensitivity"), 0.3f);
    EXPECT_FLOAT_EQ(c.pad->RotationSensitivity.x, 0.3f);
    // The slider shows a third of the sensitivity: 0.3 / 3 = 0.1.
    EXPECT_NEAR(c.slider->value, 0.1f, 1e-6f);
    // Unlike the sensitivity, a missing scheme gets no default written, and the stick keeps the
    // type build() gave it.
    EXPECT_FALSE(c.prefs().hasKey("Controller"));
    EXPECT_EQ(c.stick->ControllerType, TouchControllerType::TouchPad);
}

TEST(LookSpeed, EachStoredSchemeSetsTheStickAndThePads) {
    struct Case {
        const char* scheme;
        TouchControllerType type;
        bool largePad;
    };
    const Case cases[] = {
        {"Static", TouchControllerType::StaticJoystick, true},
        {"Dynamic", TouchControllerType::DynamicJoystick, true},
        {"LookPad", TouchControllerType::StaticJoystick, false},
        {"Static Joystick", TouchControllerType::TouchPad, true}};  // the in-level list's word
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scheme);
        Controls c;
        c.prefs().setString("Controller", k.scheme);
        c.build();
        EXPECT_EQ(c.stick->ControllerType, k.type);
        EXPECT_EQ(c.pad->gameObject().activeSelf(), k.largePad);
        // Both pads start active. An unrecognised word switches neither, so the small one is
        // expected on there as well as under "LookPad".
        EXPECT_EQ(c.smallPad->gameObject().activeSelf(),
                  !k.largePad || std::string(k.scheme) == "Static Joystick");
    }
}

TEST(LookSpeed, TheFirstSliderChangeIsIgnoredAndLaterOnesStore) {
    Controls c;
    c.prefs().setFloat("Sensitivity", 1.5f);
    c.build();
    EXPECT_FLOAT_EQ(c.pad->RotationSensitivity.y, 1.5f);
    // ChangeSenS() is called by hand, each call standing for one change. The slider already reads
    // 0.9 at the first call, so a handler that did not skip it would have replaced 1.5 at once.
    c.slider->value = 0.9f;
    c.speed->ChangeSenS();  // the change its own setting raised
    EXPECT_FLOAT_EQ(c.prefs().getFloat("Sensitivity"), 1.5f);
    c.speed->ChangeSenS();
    // Storing multiplies by three again: 0.9 * 3 = 2.7, and the same value goes to the pads.
    EXPECT_NEAR(c.prefs().getFloat("Sensitivity"), 2.7f, 1e-5f);
    EXPECT_NEAR(c.smallPad->RotationSensitivity.x, 2.7f, 1e-5f);
}

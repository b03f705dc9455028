#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/game_object.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_service.hpp"
#include "support/world.hpp"

namespace uitest {

// A headless world with one canvas at the 1280x720 reference and helpers that place objects
// by their lower-left corner and size in canvas units.
class UiTest : public testing::Test {
  protected:
    UiTest() : ui(world.engine().service<eng::UIService>()) {
        canvasObject = &world.scene().createObject("Canvas");
        canvasObject->addComponent<eng::RectTransform>();
        canvas = &canvasObject->addComponent<eng::Canvas>();
    }

    // An object under `parent` (the canvas when null) covering [x, x+w] x [y, y+h].
    eng::GameObject& box(const std::string& name, float x, float y, float w, float h,
                         eng::GameObject* parent = nullptr) {
        auto& o = world.scene().createObject(name, &(parent ? *parent : *canvasObject).transform());
        auto& rt = o.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.f, 0.f};
        rt.pivot = {0.f, 0.f};
        rt.sizeDelta = {w, h};
        rt.anchoredPosition = {x, y};
        if (parent) {
            // Positions stay canvas coordinates when the parent itself sits at its lower-left.
            auto* prt = parent->getComponent<eng::RectTransform>();
            if (prt) rt.anchoredPosition -= parent == canvasObject ? eng::Vec2(0.f) : prt->anchoredPosition;
        }
        return o;
    }

    template <class T>
    T& widget(const std::string& name, float x, float y, float w, float h,
              eng::GameObject* parent = nullptr) {
        return box(name, x, y, w, h, parent).addComponent<T>();
    }

    // Installs a localization table made for the test (English and Russian).
    eng::Localization& localization(std::string language = "English") {
        eng::Localization::Setup setup;
        setup.readTableFile = false;
        setup.table =
            "KEY,English,Russian\n"
            "play_btn,Play,Играть\n"
            "back_btn,Back,Назад\n";
        setup.systemLanguage = std::move(language);
        return world.engine().setService(std::make_unique<eng::Localization>(world.engine(), setup));
    }

    test::World world;
    eng::UIService& ui;
    eng::GameObject* canvasObject = nullptr;
    eng::Canvas* canvas = nullptr;
};

}  // namespace uitest

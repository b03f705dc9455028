#pragma once

// The rating dialog: five stars; a low rating turns the action button into a prepared
// feedback mail, a high one into a visit of the store page.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class reviewSistem : public eng::Component {
  public:
    std::vector<eng::Ref<eng::Sprite>> stars;
    eng::Ref<eng::GameObject> btn;
    eng::Ref<eng::Label> btnText;
    int starNumber = 0;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;

    void ButtonPress();
    void PressFeedback();
    void SendEmail();
    // URL escaping with spaces as "%20", so a mail program never shows a "+".
    static std::string MyEscapeURL(std::string_view text);
    // The mail URL for `address` with the device's model and system in its body.
    static std::string feedbackMail(std::string_view address, std::string_view model, std::string_view os);
};

// One star of the rating dialog.
class ButtonStar : public eng::Component {
  public:
    eng::Ref<reviewSistem> rew;
    int number = 0;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void Press();
};

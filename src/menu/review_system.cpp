/*
 * Runs the rating dialog from a star press to an opened URL. ButtonStar::Press puts its number
 * into the dialog's starNumber and calls ButtonPress, which colours the stars and reveals the
 * action button; PressFeedback later reads the same starNumber to choose between the store page
 * and a mail. The two must agree on the boundary: up to 2 stars is mail, 3 and more is the store.
 */
#include "menu/review_system.hpp"

#include "platform/core/device.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
#include "services/links.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

constexpr Color kRed{0.93f, 0.23f, 0.2f, 1.f};
constexpr Color kGrey{0.5f, 0.5f, 0.55f, 1.f};

}  // namespace

void reviewSistem::fields(Fields& f) {
    f("stars", stars);
    f("btn", btn);
    f("btnText", btnText);
    f("starNumber", starNumber);
}

void reviewSistem::methods(Methods& m) {
    m("ButtonPress", &reviewSistem::ButtonPress);
    m("PressFeedback", &reviewSistem::PressFeedback);
    m("SendEmail", &reviewSistem::SendEmail);
}

// Stored when the dialog starts, not when a star is pressed, so the key is set even if the player
// leaves without rating.
void reviewSistem::start() {
    prefkeys::write(engine().service<Preferences>(), prefkeys::kShowReview, 1);
}

// A number outside 1 to 5 changes nothing, so the action button is not activated by it. With 3,
// the sprites at index 0 to 2 turn red, 3 and 4 grey, and the caption is "Rate us to be better".
void reviewSistem::ButtonPress() {
    if (starNumber < 1 || starNumber > 5) return;
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (Sprite* s = stars[i].get()) s->setColor(int(i) < starNumber ? kRed : kGrey);
    if (GameObject* b = btn.get()) b->setActive(true);
    const char* caption = starNumber <= 2   ? "Send us an email"
                          : starNumber <= 4 ? "Rate us to be better"
                                            : "Rate us :)";
    if (Label* l = btnText.get()) l->setText(caption);
}

// Before a star is chosen starNumber is 0 by default, and neither branch runs.
void reviewSistem::PressFeedback() {
    if (starNumber > 2)
        openLink(engine(), loadLinks(engine()).store);
    else if (starNumber >= 1)
        SendEmail();
}

std::string reviewSistem::MyEscapeURL(std::string_view text) {
    std::string escaped = escapeUrl(text);
    std::string out;
    // Each replaced "+" adds two characters, so the spare 16 cover eight of them; longer results
    // just grow the string.
    out.reserve(escaped.size() + 16);
    for (const char c : escaped) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string reviewSistem::feedbackMail(std::string_view address, std::string_view model,
                                       std::string_view os) {
    const std::string subject = MyEscapeURL("Parkour Feedback");
    const std::string body =
        MyEscapeURL("Please Enter your message here\n\n\n\n________\n\nPlease Do Not Modify This\n\nModel: " +
                    std::string(model) + "\n\nOS: " + std::string(os) + "\n\n________");
    // Subject and body are escaped before the separators are joined on, so an "&" or a line break
    // inside the text cannot split the query.
    return "mailto:" + std::string(address) + "?subject=" + subject + "&body" + "=" + body;
}

void reviewSistem::SendEmail() {
    const std::string address = loadLinks(engine()).feedback;
    if (address.empty()) {
        openLink(engine(), address);  // logs the missing setting
        return;
    }
    engine().service<UrlOpener>().open(feedbackMail(address, deviceModel(), operatingSystem()));
}

void ButtonStar::fields(Fields& f) {
    f("rew", rew);
    f("number", number);
}

void ButtonStar::methods(Methods& m) {
    m("Press", &ButtonStar::Press);
}

// The number must be set before the call, because ButtonPress takes the rating from starNumber.
void ButtonStar::Press() {
    if (reviewSistem* r = rew.get()) {
        r->starNumber = number;
        r->ButtonPress();
    }
}

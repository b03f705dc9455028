/*
 * Shows either the chat button or the chat box, and keeps the "new line" signal in the button
 * sprite's colour itself: tint writes it and signalled reads it back, so there is no separate flag
 * to keep in step. Every object is looked up at use, and a missing one is skipped.
 */
#include "netgame/chat_notify.hpp"

using namespace eng;

namespace {
const Color kWhite{1.f, 1.f, 1.f, 1.f};
const Color kCyan{0.f, 1.f, 1.f, 1.f};
}  // namespace

void ChatNotify::fields(Fields& f) {
    f("chatBox", chatBox);
    f("chatButton", chatButton);
    f("buttonSprite", buttonSprite);
}

void ChatNotify::methods(Methods& m) {
    m("OpenHideChat", &ChatNotify::OpenHideChat);
    m("ChangeColorSend", &ChatNotify::ChangeColorSend);
}

void ChatNotify::awake() {
    if (!buttonSprite)
        if (GameObject* b = chatButton.get()) buttonSprite.reset(b->getComponentInChildren<Sprite>(true));
}

void ChatNotify::tint(Color c) {
    if (Sprite* s = buttonSprite.get()) s->color = c;
}

bool ChatNotify::signalled() const {
    const Sprite* s = buttonSprite.get();
    // The exact comparison works because tint stores this same constant; another colour set on the
    // sprite reads as no signal.
    return s && s->color == kCyan;
}

void ChatNotify::OpenHideChat() {
    GameObject* box = chatBox.get();
    GameObject* button = chatButton.get();
    if (box && box->activeSelf()) {
        box->setActive(false);
        if (button) button->setActive(true);
        // Closing the box clears the signal; opening it leaves the hidden button's colour alone.
        tint(kWhite);
    } else {
        if (button) button->setActive(false);
        if (box) box->setActive(true);
    }
}

void ChatNotify::ChangeColorSend() {
    tint(kCyan);
}

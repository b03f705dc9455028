/*
 * Sends chat lines as network events and shows the ones received. SendMsg raises kChatEvent with
 * the text as the first item of an array; OnEvent checks that shape and passes the line to
 * SubmitToBox, which adds it to the list. SendMsg itself adds nothing to the box. The receiver is
 * registered in start and removed in onDestroy.
 */
#include "netgame/chat_handler.hpp"

#include "netgame/plain_text.hpp"
#include "platform/core/log.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void ChatHandler::fields(Fields& f) {
    f("chat", chat);
    f("notify", notify);
}

void ChatHandler::methods(Methods& m) {
    m("SendMsg", &ChatHandler::SendMsg);
    m("NetMessage", &ChatHandler::NetMessage);
}

void ChatHandler::awake() {
    m_view.reset(gameObject().getComponentInParent<net::NetworkView>());
}

void ChatHandler::start() {
    // The callback holds a handle instead of a bare this, so a call that finds the component gone
    // does nothing.
    Handle<ChatHandler> self(this);
    m_receiver = engine().service<net::NetworkService>().client().addEventReceiver(
        [self](std::uint8_t code, const net::Value& content, int sender) {
            if (ChatHandler* h = self.get()) h->OnEvent(code, content, sender);
        });
}

void ChatHandler::onDestroy() {
    // Zero means that no receiver is registered, as when start has not run.
    if (m_receiver) engine().service<net::NetworkService>().client().removeEventReceiver(m_receiver);
    m_receiver = 0;
}

void ChatHandler::SendMsg(const std::string& text) {
    const std::string line = plainText(text, kMaxChatCharacters);
    if (line.empty()) return;  // nothing the others could read
    auto& client = engine().service<net::NetworkService>().client();
    if (!client.raiseEvent(kChatEvent, net::Value(net::ValueArray{net::Value(line)}), true))
        Log::warn("netgame", "a chat line could not be sent (not in a room)");
}

void ChatHandler::OnEvent(std::uint8_t code, const net::Value& content, int /*sender*/) {
    if (code != kChatEvent) return;
    const net::ValueArray& items = content.asArray();
    // The emptiness test must come before front(). Items after the first are ignored.
    if (items.empty() || !items.front().isString()) {
        Log::warn("netgame", "a chat event that is not a line of text; ignored");
        return;
    }
    // The text was made by another client, so the length limit is applied again on arrival.
    const std::string line = plainText(items.front().asString(), kMaxChatCharacters);
    if (!line.empty()) SubmitToBox(line);
}

void ChatHandler::SubmitToBox(const std::string& text) {
    // Only the local player's own chat shows lines (remote copies' UIs never start anyway).
    const net::NetworkView* view = m_view.get();
    // Without a NetworkView among the parents the line is shown; just a view owned by someone else
    // blocks it.
    if (view && !view->isMine()) return;
    ChatInput* c = chat.get();
    if (!c || !c->textList) return;
    c->textList->add(plainText(text, kMaxChatCharacters));
    if (ChatNotify* n = notify.get()) n->ChangeColorSend();
}

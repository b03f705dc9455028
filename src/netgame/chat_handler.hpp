#pragma once

// The room's chat, on the local player's UI: a submitted line goes to the other players as
// event 0 (an array of one text, reliable); a received line is added to the chat list and
// tints the chat button. Lines are plain text both ways: whatever a peer sends is cleaned
// (markup, control characters, direction overrides) and cut before it reaches the list, and
// goes nowhere else. Late joiners get no history: events are not kept by the service.

#include <string>

#include "netgame/chat_notify.hpp"
#include "platform/net/network_view.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/chat.hpp"

class ChatHandler : public eng::Component {
  public:
    static constexpr std::uint8_t kChatEvent = 0;

    eng::Ref<eng::ChatInput> chat;
    eng::Ref<ChatNotify> notify;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void SendMsg(const std::string& text);
    void NetMessage(const std::string& text) { SubmitToBox(text); }
    void OnEvent(std::uint8_t code, const eng::net::Value& content, int sender);
    void SubmitToBox(const std::string& text);

  private:
    eng::Handle<eng::net::NetworkView> m_view;  // the player's, found while the UI was its child
    int m_receiver = 0;
};

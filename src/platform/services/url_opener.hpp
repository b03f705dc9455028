#pragma once

// Opening a web page, a store page or a mail with the desktop's own opener. Every request is
// kept (and traced as "url_opened"), so headless runs and tests see what would have opened;
// the desktop run installs the real opener.
//
//     engine.service<eng::UrlOpener>().open("https://example.org");

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/engine.hpp"

namespace eng {

class UrlOpener : public Subsystem {
  public:
    explicit UrlOpener(Engine& engine) : m_engine(engine) {}

    // False (logged) for an empty address or one the opener refused.
    bool open(std::string_view url);
    // The desktop's opener; without one requests are only kept.
    void setHandler(std::function<bool(const std::string&)> handler) { m_handler = std::move(handler); }
    const std::vector<std::string>& opened() const { return m_opened; }

  private:
    Engine& m_engine;
    std::function<bool(const std::string&)> m_handler;
    std::vector<std::string> m_opened;
};

// URL escaping of a text: letters, digits and "-_.~" stay, a space becomes "+", every other
// byte "%XX" (upper-case hex), so no character of the text can end a field of the URL.
std::string escapeUrl(std::string_view text);

}  // namespace eng

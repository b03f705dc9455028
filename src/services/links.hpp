#pragma once

// The game's outside addresses (store page, social pages, privacy page, feedback address,
// the promoted game's page), read from assets/settings/links.json so none lives in code.

#include <string>

#include "platform/scene/fields.hpp"

namespace eng {
class Engine;
}

struct Links {
    std::string store;
    std::string vk;
    std::string facebook;
    std::string twitter;
    std::string privacy;
    std::string feedback;  // an e-mail address
    std::string promoted;

    void fields(eng::Fields& f) {
        f("store", store);
        f("vk", vk);
        f("facebook", facebook);
        f("twitter", twitter);
        f("privacy", privacy);
        f("feedback", feedback);
        f("promoted", promoted);
    }
};

// A missing or broken file is logged and leaves the addresses it could not read empty (their
// buttons then open nothing).
Links loadLinks(const eng::Engine& engine);
// Opens `url` with the desktop's opener; an empty one is logged and opens nothing.
void openLink(eng::Engine& engine, const std::string& url);

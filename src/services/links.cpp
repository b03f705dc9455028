/*
 * Reads the link addresses from a settings file and opens one on request.
 */
#include "services/links.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/data_file.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/url_opener.hpp"

Links loadLinks(const eng::Engine& engine) {
    Links links;
    std::vector<std::string> errors;
    // On failure each error is logged and links is still returned, holding whatever was filled in,
    // so callers need no error path of their own.
    if (!eng::readDataFile(engine.assetPath("settings/links.json"), links, errors))
        for (const std::string& e : errors)
            eng::Log::error("links", e);
    return links;
}

void openLink(eng::Engine& engine, const std::string& url) {
    if (url.empty()) {
        eng::Log::warn("links", "no address set for this link (assets/settings/links.json)");
        return;
    }
    engine.service<eng::UrlOpener>().open(url);
}

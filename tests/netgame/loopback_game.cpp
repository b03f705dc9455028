/*
 * Starts the server first, because the port the system picks goes into the service settings, then
 * fills the assets folder with links and the test's own real folders.
 */
#include "loopback_game.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace test {

LoopbackGame::LoopbackGame(std::initializer_list<const char*> ownFolders, const std::string& settings,
                           server::ServerOptions options) {
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    m_server = server::Server::create(options);
    // Without a server there is no port to write: the folder stays unfilled and operator bool
    // gives false.
    if (!m_server) return;
    std::vector<std::string> own(ownFolders.begin(), ownFolders.end());
    // A real folder too, since writing service.json through a link would change the game's own
    // assets.
    own.push_back("net");
    for (const auto& e : fs::directory_iterator(PARKOUR_ASSETS_DIR)) {
        const std::string name = e.path().filename().string();
        if (std::find(own.begin(), own.end(), name) == own.end())
            fs::create_symlink(e.path(), m_dir.file(name));
    }
    for (const std::string& name : own)
        fs::create_directories(m_dir.file(name));
    m_dir.write("net/service.json", R"({"address": "127.0.0.1", "port": )" +
                                        std::to_string(m_server->port()) +
                                        R"(, "region": "eu", "embeddedServer": false)" + settings + "}");
}

}  // namespace test

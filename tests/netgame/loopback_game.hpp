#pragma once

// What the networked game's tests share: a server on a free loopback port and an assets folder
// for the engines that play through it. The folder links the game's own assets in, but for the
// folders a test writes itself; its service settings point at the server.

#include <initializer_list>
#include <memory>
#include <string>

#include "server/server.hpp"
#include "support/world.hpp"

namespace test {

class LoopbackGame {
  public:
    // `ownFolders`: asset folders made empty for the test to fill ("scenes", ...). `settings`:
    // more fields of the service settings, each starting with a comma.
    explicit LoopbackGame(std::initializer_list<const char*> ownFolders = {},
                          const std::string& settings = "", server::ServerOptions options = {});

    const std::string& assets() const { return m_dir.path(); }
    const TempDir& dir() const { return m_dir; }
    server::Server& server() const { return *m_server; }
    explicit operator bool() const { return m_server != nullptr; }

  private:
    TempDir m_dir;
    std::unique_ptr<server::Server> m_server;
};

}  // namespace test

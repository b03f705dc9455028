#pragma once

// A Redis of the caller's own, for tests and benchmarks of the cluster: Debian's redis-server
// on a free port of loopback, in a temporary folder, killed and removed with this object.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A TCP port of loopback nobody holds now.
std::uint16_t freeTcpPort();
// Ends a child process (with `signal`) and waits for it; `pid` is -1 after.
void stopChild(pid_t& pid, int signal);

class RedisProcess {
  public:
    // Starts one; `error` says why when it could not (binary missing, no answer).
    // With a password it asks every connection for it (AUTH) before anything else.
    static std::unique_ptr<RedisProcess> start(std::string& error, const std::string& password = {});
    ~RedisProcess();
    void stop();
    bool restart(std::string& error);  // the same port, empty
    std::uint16_t port() const { return m_port; }
    // Every key and value Redis holds now, byte for byte, to look for what must not be there.
    std::vector<std::string> everything() const;

  private:
    bool launch(std::string& error);
    std::string m_dir;
    std::string m_password;
    std::uint16_t m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace test

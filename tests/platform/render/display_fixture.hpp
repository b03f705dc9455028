#pragma once

#include <string>

namespace rendertest {

// A display server for tests that open windows: the one in DISPLAY when there is one, else
// an Xvfb of our own for the life of the object.
class DisplayServer {
  public:
    DisplayServer();
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    bool available() const { return m_available; }
    // Why there is none, for the skip message.
    const std::string& reason() const { return m_reason; }

  private:
    bool m_available = false;
    int m_pid = -1;
    std::string m_reason;
    std::string m_oldDriver;
    bool m_hadDriver = false;
};

}  // namespace rendertest

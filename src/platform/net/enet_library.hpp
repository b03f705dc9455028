#pragma once

// ENet must be initialised once per process before any host is made, and may only be shut
// down after the last host is gone. Servers and clients in one process (tests, the embedded
// server) share it through this count. Used by the client and the server only.

namespace eng::net {

class EnetLibrary {
  public:
    EnetLibrary();  // initialises ENet on the first instance; ok() tells whether that worked
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool ok() const { return m_ok; }

  private:
    bool m_ok = false;
};

}  // namespace eng::net

/*
 * Counts live instances under one mutex, so the first starts ENet and the last shuts it down.
 */
#include "platform/net/enet_library.hpp"

#include <mutex>

#include <enet/enet.h>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {
std::mutex g_mutex;
int g_users = 0;
bool g_initialised = false;
}  // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0) {
        g_initialised = enet_initialize() == 0;
        if (!g_initialised) Log::error("net", "ENet could not be initialised");
    }
    // Counted even after a failed start, since the destructor subtracts regardless; the next
    // attempt comes once the count is zero again.
    ++g_users;
    m_ok = g_initialised;
}

EnetLibrary::~EnetLibrary() {
    std::lock_guard lock(g_mutex);
    if (--g_users == 0 && g_initialised) {
        enet_deinitialize();
        g_initialised = false;
    }
}

}  // namespace eng::net

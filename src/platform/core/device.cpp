/*
 * Builds short descriptions of the machine and its system from uname(), with a fixed word when
 * that call fails.
 */
#include "platform/core/device.hpp"

#include <sys/utsname.h>

namespace eng {

std::string deviceModel() {
    utsname u{};
    if (uname(&u) != 0) return "desktop";
    return std::string(u.machine) + " " + u.nodename;
}

std::string operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

}  // namespace eng

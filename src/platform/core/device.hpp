#pragma once

// What the game may say about the machine it runs on (a feedback mail quotes it).

#include <string>

namespace eng {

// The machine's model: its hardware name and host name ("x86_64 myhost"); "desktop" when unknown.
std::string deviceModel();
// The operating system and its release ("Linux 6.1.0"); "unknown" when it cannot be told.
std::string operatingSystem();

}  // namespace eng

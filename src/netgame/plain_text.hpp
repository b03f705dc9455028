#pragma once

// Text that came from another player (a chat line, a nickname) made safe to show: the UI's
// markup tags, control characters, bidirectional overrides and broken UTF-8 removed, and the
// result cut to a number of characters. Applied when a line is sent and again when one is
// received, since a peer need not run this game.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxChatCharacters = 120;
inline constexpr std::size_t kMaxNameCharacters = 32;

std::string plainText(std::string_view text, std::size_t maxCharacters);

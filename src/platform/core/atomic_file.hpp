#pragma once

// Files that are either wholly there or not at all: written beside their place, flushed to the
// disk, then renamed over the old one, so a game killed mid-write keeps the previous file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Writes `bytes` to `path` through a temporary file and a rename; creates the folder. Returns
// an empty string, or what went wrong (naming the file).
std::string writeFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file of at most `maxBytes`; `error` says why when nothing is returned (missing,
// unreadable, larger than the limit).
std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string& error);

}  // namespace eng

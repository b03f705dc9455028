#pragma once

// The relay's compact form of the stream updates in one StreamBatch. Most of what a player
// receives is other players' poses of 7 to 11 bytes, so the framing around each one counts:
// an update is its actor (with a flag for more than one entry), then for each entry its view
// and its length, all as varints, then the bytes. A one-view update of an actor below 64 whose
// view is one of its first 63 takes 3 bytes of framing.
//
// Reading holds every field to the same rules as a Stream's (view ids, counts, lengths), and
// anything cut short, overlong or out of range refuses the whole batch with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/messages.hpp"

namespace eng::net {

void appendPackedStream(const Stream& stream, std::vector<std::uint8_t>& into);
std::size_t packedStreamSize(const Stream& stream);
// False, with the reason in `why`, for anything malformed; `out` is then unspecified.
bool unpackStreams(std::span<const std::uint8_t> bytes, std::vector<Stream>& out, std::string& why);

}  // namespace eng::net

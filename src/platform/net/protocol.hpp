#pragma once

// The wire protocol's operations on the messages of messages.hpp: encoding, decoding with
// every type, size and count checked against the limits before a message is handed on, the
// same checks for a sender to run before sending, and each message's name and channel.
// Anything malformed is refused with a reason, never trusted.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/messages.hpp"

namespace eng::net {

std::vector<std::uint8_t> encode(const Message& message);
// Null (with the reason in `error`) for anything malformed, oversized or not meant for this side.
std::optional<Message> decode(std::span<const std::uint8_t> bytes, Direction direction,
                              std::string* error = nullptr);
// Relaying streams in batches: each update is encoded once (appended to `into` by
// appendBatchedStream) however many recipients get it, and a recipient's StreamBatch is put
// together from those bytes into `into`, the same bytes encode(StreamBatch{...}) makes. Both
// write into buffers the caller keeps, so a busy relay does not allocate for each update.
// `streamBatchOverhead(n)` is what a batch adds to updates that take n bytes.
void appendBatchedStream(const Stream& stream, std::vector<std::uint8_t>& into);
void encodeStreamBatch(std::span<const std::span<const std::uint8_t>> updates,
                       std::vector<std::uint8_t>& into);
std::size_t streamBatchOverhead(std::size_t bytes);

// Whether the decoder on the receiving side would take `message` (fields within their rules;
// the encoded size is the sender's to check). The reason in `error` when not.
bool check(const Message& message, std::string* error = nullptr);

std::string_view messageName(const Message& message);
// The channel a message goes on (streams: unreliable; everything else: reliable).
Channel channelOf(const Message& message);

// The region codes the service runs.
inline constexpr std::array<std::string_view, 8> kRegions = {"ru",  "eu", "sa",  "us",
                                                             "usw", "kr", "cae", "asia"};
bool knownRegion(std::string_view code);

// Checks a property table against the limits (also used before sending, to fail early).
bool validProperties(const Properties& properties, std::string* error = nullptr);
std::size_t encodedSize(const Value& value);
// What a message, or one entry of a list, takes on the wire (to split lists that would not fit).
std::size_t encodedSize(const Message& message);
std::size_t encodedSize(const RoomSummary& room);
std::size_t encodedSize(const PlayerInfo& player);
// Whether a call's arguments or an event's content pass the decoder's checks (string and
// array lengths, nesting, finite numbers, encoded size), so a sender can refuse it up front
// instead of having the server refuse it (and count it against the sender).
bool validContent(const Value& content, std::string* error = nullptr);

}  // namespace eng::net

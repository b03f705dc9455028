/*
 * Looks up fixed facts about protocol values. A message's name and channel both come from the
 * kKind constant of whichever type the variant holds, so the two cannot disagree about the type.
 * Error codes become short lowercase texts for logs, and region codes are compared with kRegions.
 */
#include "platform/net/protocol.hpp"

namespace eng::net {

std::string_view messageName(const Message& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kKind.name; }, message);
}

Channel channelOf(const Message& message) {
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kKind.channel; }, message);
}

std::string_view errorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "none";
        case ErrorCode::BadMessage:
            return "bad message";
        case ErrorCode::NotAllowed:
            return "not allowed";
        case ErrorCode::RateLimited:
            return "rate limited";
        case ErrorCode::RoomNotFound:
            return "room not found";
        case ErrorCode::RoomFull:
            return "room full";
        case ErrorCode::RoomClosed:
            return "room closed";
        case ErrorCode::WrongPassword:
            return "wrong password";
        case ErrorCode::NameTaken:
            return "name taken";
        case ErrorCode::TooManyRooms:
            return "too many rooms";
        case ErrorCode::VersionMismatch:
            return "version mismatch";
        case ErrorCode::ServerFull:
            return "server full";
        case ErrorCode::ShuttingDown:
            return "shutting down";
    }
    // Reached for a value that matches no case, so the caller still gets text it can print.
    return "unknown";
}

// The match is exact and case-sensitive: "eu" is found, "EU" and an empty code are not.
bool knownRegion(std::string_view code) {
    for (auto r : kRegions)
        if (r == code) return true;
    return false;
}

}  // namespace eng::net

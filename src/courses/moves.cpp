/*
 * Translates between moves and their text names through one table, which is searched from the top
 * in both directions and also supplies the list of names. A new Move needs a row here to survive
 * being written and read back.
 */
#include "courses/moves.hpp"

#include <array>
#include <utility>

namespace courses {

namespace {

constexpr std::array<std::pair<Move, std::string_view>, 12> kNames{{
    {Move::Run, "run"},
    {Move::Jump, "jump"},
    {Move::WallRunLeft, "wallrun_left"},
    {Move::WallRunRight, "wallrun_right"},
    {Move::WallRunUp, "wallrun_up"},
    {Move::Climb, "climb"},
    {Move::Vault, "vault"},
    {Move::Slide, "slide"},
    {Move::WallJump, "walljump"},
    {Move::DoubleJump, "doublejump"},
    {Move::Dash, "dash"},
    {Move::Wait, "wait"},
}};

}  // namespace

std::string_view moveName(Move move) {
    for (const auto& [m, name] : kNames)
        if (m == move) return name;
    // A move without a row falls back to "run", whereas an unknown name in moveFromName gives
    // nullopt.
    return "run";
}

std::optional<Move> moveFromName(std::string_view name) {
    for (const auto& [m, n] : kNames)
        if (n == name) return m;
    return std::nullopt;
}

const std::vector<std::string_view>& moveNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const auto& [m, n] : kNames)
            v.push_back(n);
        return v;
    }();
    return names;
}

}  // namespace courses

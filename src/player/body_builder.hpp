#pragma once

// Builds a skin's body under a scene object: the skeleton as child objects, the body's parts
// on them drawn by one SkinnedMeshRenderer with the skin's material list, and each piece
// (hood, cap, vest...) an object of its own on its bone, or parts of the body's renderer when
// the skin says it is not separate.

#include <array>
#include <vector>

#include "platform/scene/game_object.hpp"
#include "player/body_rig.hpp"
#include "player/skin.hpp"

namespace eng {
class SkinnedMeshRenderer;
}

struct BuiltBody {
    std::array<eng::Handle<eng::GameObject>, kHumanBoneCount> bones;
    eng::Handle<eng::SkinnedMeshRenderer> renderer;
    // The separate pieces, and of them those on the head and neck (what would block the view
    // from the eyes).
    std::vector<eng::Handle<eng::GameObject>> pieces, headPieces;
};

BuiltBody buildBody(eng::GameObject& body, const Skin& skin, const BodyMeasures& measures);

// The primitives a piece is made of, in its bone's space (for the tests: every kind has some).
std::vector<eng::SkinnedMeshRenderer::Part> pieceParts(const Skin& skin, const SkinPiece& piece);

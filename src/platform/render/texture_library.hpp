#pragma once

// Textures made at load from code, by name, so a level can say "texture": "brick" and the
// footstep lookup can compare names. Every picture is tileable (its edges meet).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.hpp"

namespace eng {

class TextureLibrary {
  public:
    static constexpr int kSize = 256;

    // The names every build has: "white", "concrete", "brick", "metal", "stripes", "wood",
    // "grass", "tiles", "asphalt", "checker", "glass", "gravel", "windows" (a facade of two by two
    // window bays), "carpet", "plaster", "corrugated".
    static const std::vector<std::string>& builtInNames();
    // Makes a built-in texture (an empty image for an unknown name).
    static Image generate(std::string_view name, int size = kSize);

    // The named texture, generated on first use; an unknown name logs once and gives "white".
    const Image& get(std::string_view name);
    bool has(std::string_view name) const;
    // Name -> the name actually used ("" and unknown names -> "white").
    std::string resolve(std::string_view name);

  private:
    std::map<std::string, Image, std::less<>> m_images;
    std::map<std::string, bool, std::less<>> m_warned;
};

}  // namespace eng

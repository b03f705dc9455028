#pragma once

// Internal to src/platform/ui: draws Dear ImGui draw data with OpenGL 3.3 core / GLES 3.0.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/render/image.hpp"
#include "platform/ui/detail/imgui_layer.hpp"

namespace eng::detail {

// A picture for a sprite name: assets/textures/NAME.png, else a generated texture of that
// name; empty when there is neither.
Image loadSpritePicture(std::string_view name, const std::string& assetsDir);
bool spritePictureExists(std::string_view name, const std::string& assetsDir);

class GlBackend {
  public:
    GlBackend(std::string glslVersion, std::string assetsDir);
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Call with the context current, before painting (uploads the font atlas when it changed).
    void prepare(FontAtlas& fonts);
    void render(const ImDrawData& data, int width, int height);
    // The GL texture of a sprite picture as an ImGui texture id; null when there is none.
    ImTextureID texture(std::string_view name);

  private:
    bool init();
    std::string m_glsl;
    std::string m_assets;
    unsigned m_program = 0, m_vao = 0, m_vbo = 0, m_ebo = 0, m_fontTexture = 0;
    int m_projLocation = -1, m_texLocation = -1;
    std::uint64_t m_fontVersion = 0;
    bool m_failed = false;
    void* m_context = nullptr;
    std::map<std::string, unsigned, std::less<>> m_textures;
    std::set<std::string, std::less<>> m_unknown;
};

}  // namespace eng::detail

#pragma once

// Internal to src/platform/ui: the one header that includes Dear ImGui. Nothing outside this
// folder's .cpp files may include it.

#include <imgui.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/painter.hpp"

namespace eng::detail {

// The fonts: DejaVu Sans for Latin and Cyrillic with WenQuanYi Micro Hei merged in for Chinese
// and Korean. The atlas holds the common European ranges, every character of the
// localization table, and any other character once it has been asked for (chat lines);
// adding characters rebuilds the atlas before the next frame.
class FontAtlas {
  public:
    // `textsFile`: a file whose every character the atlas holds from the start.
    explicit FontAtlas(const std::string& textsFile);
    ImFontAtlas& atlas() { return m_atlas; }
    ImFont* font();
    // Builds now when needed; true when it was (re)built (the GPU copy must follow).
    bool build();
    std::uint64_t version() const { return m_version; }
    // Notes the characters of `utf8` that the atlas lacks; they come with the next build.
    void request(std::string_view utf8);
    bool has(unsigned codepoint);
    // Every character of `utf8` has a glyph (adding the missing ones first).
    bool hasAll(std::string_view utf8);
    bool pending() const { return m_dirty; }
    static constexpr float kPixelSize = 36.f;

  private:
    void rebuild();
    ImFontAtlas m_atlas;
    std::set<unsigned> m_extra;    // characters asked for beyond the base ranges
    std::set<unsigned> m_missing;  // asked for and not in any font
    bool m_dirty = true;
    std::uint64_t m_version = 0;
};

// A Painter over one ImDrawList, for one canvas scale and screen height.
class ImGuiPainter final : public Painter {
  public:
    using TextureLookup = std::function<ImTextureID(std::string_view)>;
    ImGuiPainter(ImDrawList& list, FontAtlas& fonts, float screenHeight, TextureLookup textures);

    void setScale(float pixelsPerUnit) { m_scale = pixelsPerUnit; }

    void rect(const Rect& r, Color color, float rounding) override;
    void rectOutline(const Rect& r, Color color, float rounding, float thickness) override;
    void circle(Vec2 centre, float radius, Color color) override;
    void ring(Vec2 centre, float radius, Color color, float thickness) override;
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color color) override;
    void fan(Vec2 centre, const std::vector<Vec2>& rim, Color color) override;
    void line(Vec2 a, Vec2 b, Color color, float thickness) override;
    bool image(const Rect& r, std::string_view texture, Color tint, Vec2 uvMin, Vec2 uvMax) override;
    void text(const Rect& r, std::string_view utf8, const TextStyle& style) override;
    Vec2 measureText(std::string_view utf8, float size, float wrapWidth) override;
    void pushClip(const Rect& r) override;
    void popClip() override;

  private:
    ImVec2 px(Vec2 p) const { return {p.x * m_scale, m_height - p.y * m_scale}; }
    ImU32 colour(Color c) const;
    void pixelRect(const Rect& r, ImVec2& min, ImVec2& max) const;

    ImDrawList& m_list;
    FontAtlas& m_fonts;
    float m_height;
    float m_scale = 1.f;
    TextureLookup m_textures;
};

// One Dear ImGui context used only for its draw lists (no ImGui windows).
class ImGuiLayer {
  public:
    explicit ImGuiLayer(const std::string& textsFile);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    FontAtlas& fonts() { return m_fonts; }
    // Starts a frame for a screen of `pixels` (building fonts first when characters were
    // added); the draw list to paint into.
    ImDrawList& beginFrame(Vec2 pixels, float deltaSeconds);
    ImDrawData& endFrame();

  private:
    ImGuiContext* m_context = nullptr;
    FontAtlas m_fonts;
};

}  // namespace eng::detail

/*
 * Provides text and shapes for the interface on top of ImGui's draw lists. FontAtlas collects the
 * characters that are needed and rebuilds one merged font when the set has grown; ImGuiPainter
 * converts reference units with y up into pixels with y down and appends to a draw list;
 * ImGuiLayer wraps this in a frame. Painting and measuring only request new characters, and the
 * next build adds them, because a rebuild replaces the font that the current list uses. Each
 * rebuild raises the version number, by which GlBackend knows to upload the atlas again.
 */
#include "platform/ui/detail/imgui_layer.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/ui/label.hpp"

namespace eng::detail {

namespace {

constexpr std::string_view kChannel = "ui";

// In order of preference: the bold face is used when it exists.
const char* const kLatinFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
const char* const kCjkFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

std::string firstExisting(const char* const* paths, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (std::filesystem::exists(paths[i])) return paths[i];
    return {};
}

// Latin with its European extensions, Greek, Cyrillic, punctuation, arrows and shapes, CJK
// punctuation and full-width forms.
const ImWchar kBaseRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2190,
    0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0x3000, 0x303F, 0xFF00, 0xFFEF, 0,
};

bool inBase(unsigned c) {
    // The table holds inclusive pairs closed by a single 0, so it is read two entries at a time;
    // 0x00E9 falls in the first pair, 0x0020 to 0x024F.
    for (int i = 0; kBaseRanges[i]; i += 2)
        if (c >= kBaseRanges[i] && c <= kBaseRanges[i + 1]) return true;
    return false;
}

// Every character the game's own texts use, so switching language never waits for glyphs.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as empty text, which leaves the atlas with its base
    // ranges.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls f with each decoded character in order. It stops if the decoder consumes no bytes, since
// the loop would otherwise never advance.
template <class F>
void forEachCodepoint(std::string_view utf8, F&& f) {
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        unsigned int c = 0;
        int n = ImTextCharFromUtf8(&c, p, end);
        if (n <= 0) break;
        p += n;
        f(c);
    }
}

}  // namespace

FontAtlas::FontAtlas(const std::string& textsFile) {
    forEachCodepoint(fileText(textsFile), [this](unsigned c) {
        // Control characters such as newlines need no glyph, and characters above 0xFFFF are left
        // out here and in request().
        if (c >= 0x20 && c <= 0xFFFF && !inBase(c)) m_extra.insert(c);
    });
}

ImFont* FontAtlas::font() {
    // Characters asked for during a frame wait for the next one: the frame's draw list
    // already points into this atlas.
    if (m_atlas.Fonts.empty()) build();
    return m_atlas.Fonts.empty() ? nullptr : m_atlas.Fonts[0];
}

bool FontAtlas::build() {
    if (!m_dirty) return false;
    rebuild();
    return true;
}

// Never builds, so it may be called while painting. A character that already has a glyph, or is
// known to be in no font, is passed over; a new one is stored and marks the atlas dirty.
void FontAtlas::request(std::string_view utf8) {
    forEachCodepoint(utf8, [this](unsigned c) {
        if (c < 0x20 || c > 0xFFFF || m_missing.count(c)) return;
        if (!m_atlas.Fonts.empty() && m_atlas.Fonts[0]->FindGlyphNoFallback(ImWchar(c))) return;
        if (inBase(c) && !m_dirty && !m_atlas.Fonts.empty()) {
            m_missing.insert(c);  // in the ranges already built, so no font has it
            return;
        }
        // insert() reports true only for a character not yet stored, so repeating a request does
        // not cause another rebuild.
        if (m_extra.insert(c).second) m_dirty = true;
    });
}

// Unlike font(), this builds pending characters at once, so it must not be called while a draw
// list of the current frame still points into the atlas.
bool FontAtlas::has(unsigned codepoint) {
    build();
    ImFont* f = font();
    return f && f->FindGlyphNoFallback(ImWchar(codepoint)) != nullptr;
}

bool FontAtlas::hasAll(std::string_view utf8) {
    // Requests the whole text first, so the missing characters share one build instead of causing
    // one each.
    request(utf8);
    build();
    bool all = true;
    forEachCodepoint(utf8, [&](unsigned c) {
        if (c >= 0x20 && !has(c)) all = false;
    });
    return all;
}

void FontAtlas::rebuild() {
    // Cleared up front, so a failed build is not tried again until a new character is requested.
    m_dirty = false;
    ++m_version;
    // Destroys the existing fonts: an ImFont pointer obtained earlier from font() is invalid from
    // here on.
    m_atlas.Clear();

    // Merges the fixed ranges and the single extra characters into one range list, which is used
    // for both fonts.
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kBaseRanges);
    for (unsigned c : m_extra)
        builder.AddChar(ImWchar(c));
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);

    std::string latin = firstExisting(kLatinFonts, std::size(kLatinFonts));
    std::string cjk = firstExisting(kCjkFonts, std::size(kCjkFonts));
    if (latin.empty()) {
        static bool reported = false;
        if (!reported)
            Log::error(kChannel,
                       "DejaVu Sans not found (package fonts-dejavu-core); using the built-in font");
        reported = true;
        ImFontConfig cfg;
        cfg.SizePixels = kPixelSize;
        m_atlas.AddFontDefault(&cfg);
    } else {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        m_atlas.AddFontFromFileTTF(latin.c_str(), kPixelSize, &cfg, ranges.Data);
    }
    if (cjk.empty()) {
        static bool reported = false;
        if (!reported)
            Log::warn(
                kChannel,
                "WenQuanYi Micro Hei not found (package fonts-wqy-microhei); no Chinese or Korean text");
        reported = true;
    } else {
        ImFontConfig cfg;
        // Merging adds the glyphs to the font added just before, so the Latin or built-in font
        // must come first and Fonts[0] serves every script. Where both fonts have a character, the
        // earlier one's glyph stays.
        cfg.MergeMode = true;
        cfg.FontNo = 0;  // the .ttc's first face
        // One sample per pixel; two, as for Latin, would about double the atlas space these many
        // glyphs take.
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        m_atlas.AddFontFromFileTTF(cjk.c_str(), kPixelSize, &cfg, ranges.Data);
    }
    // ImGui keeps the range pointer until the build: build while `ranges` lives.
    m_atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    if (!m_atlas.Build()) Log::error(kChannel, "the font atlas could not be built");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    m_atlas.GetTexDataAsRGBA32(&pixels, &w, &h);

    // What no font has is noted, so it is not asked for again.
    for (unsigned c : m_extra)
        if (!m_atlas.Fonts.empty() && !m_atlas.Fonts[0]->FindGlyphNoFallback(ImWchar(c))) m_missing.insert(c);
}

// Keeps references to the list and the fonts, so both must outlive the painter.
ImGuiPainter::ImGuiPainter(ImDrawList& list, FontAtlas& fonts, float screenHeight, TextureLookup textures)
    : m_list(list), m_fonts(fonts), m_height(screenHeight), m_textures(std::move(textures)) {}

ImU32 ImGuiPainter::colour(Color c) const {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a * alpha)));
}

// Flipping y swaps the edges, so r.max.y becomes the top. With height 720 and scale 1.5, y 100 to
// 200 becomes 420 to 570 in pixels.
void ImGuiPainter::pixelRect(const Rect& r, ImVec2& min, ImVec2& max) const {
    min = {r.min.x * m_scale, m_height - r.max.y * m_scale};
    max = {r.max.x * m_scale, m_height - r.min.y * m_scale};
}

void ImGuiPainter::rect(const Rect& r, Color color, float rounding) {
    if (color.a * alpha <= 0.f) return;
    ImVec2 a, b;
    pixelRect(r, a, b);
    // Corners can take up at most half the shorter side: a rounding of 20 pixels on a box 30 high
    // becomes 15. The max with 0 below keeps the clamp's bounds in order for an inverted
    // rectangle.
    float maxRound = std::min(b.x - a.x, b.y - a.y) * 0.5f;
    m_list.AddRectFilled(a, b, colour(color), std::clamp(rounding * m_scale, 0.f, std::max(0.f, maxRound)));
}

void ImGuiPainter::rectOutline(const Rect& r, Color color, float rounding, float thickness) {
    if (color.a * alpha <= 0.f) return;
    ImVec2 a, b;
    pixelRect(r, a, b);
    float maxRound = std::min(b.x - a.x, b.y - a.y) * 0.5f;
    // At least one pixel thick, so thin outlines stay visible on a small window.
    m_list.AddRect(a, b, colour(color), std::clamp(rounding * m_scale, 0.f, std::max(0.f, maxRound)), 0,
                   std::max(1.f, thickness * m_scale));
}

void ImGuiPainter::circle(Vec2 centre, float radius, Color color) {
    if (color.a * alpha <= 0.f || radius <= 0.f) return;
    m_list.AddCircleFilled(px(centre), radius * m_scale, colour(color));
}

void ImGuiPainter::ring(Vec2 centre, float radius, Color color, float thickness) {
    if (color.a * alpha <= 0.f || radius <= 0.f) return;
    // A segment count of 0 lets ImGui choose one from the radius.
    m_list.AddCircle(px(centre), radius * m_scale, colour(color), 0, std::max(1.f, thickness * m_scale));
}

void ImGuiPainter::triangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    if (color.a * alpha <= 0.f) return;
    ImVec2 pa = px(a), pb = px(b), pc = px(c);
    // Clockwise on screen, so the anti-aliased fringe lies outside.
    float cross = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
    // With y down, a negative cross product means counter-clockwise as seen, and swapping two
    // corners reverses it. Pixels (0,0), (10,0), (0,10) give 100 and stay as they are.
    if (cross < 0.f) std::swap(pb, pc);
    m_list.AddTriangleFilled(pa, pb, pc, colour(color));
}

void ImGuiPainter::fan(Vec2 centre, const std::vector<Vec2>& rim, Color color) {
    if (color.a * alpha <= 0.f || rim.size() < 3) return;
    ImU32 c = colour(color);
    // Inner edges without anti-aliasing (their fringes would overlap), then one smooth
    // outline around the rim.
    ImDrawListFlags flags = m_list.Flags;
    m_list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    ImVec2 o = px(centre);
    // The modulo closes the rim: with 4 points the last triangle uses points 3 and 0.
    for (std::size_t i = 0; i < rim.size(); ++i)
        m_list.AddTriangleFilled(o, px(rim[i]), px(rim[(i + 1) % rim.size()]), c);
    m_list.Flags = flags;
    std::vector<ImVec2> outline;
    outline.reserve(rim.size());
    for (Vec2 p : rim)
        outline.push_back(px(p));
    m_list.AddPolyline(outline.data(), int(outline.size()), c, ImDrawFlags_Closed, 1.f);
}

void ImGuiPainter::line(Vec2 a, Vec2 b, Color color, float thickness) {
    if (color.a * alpha <= 0.f) return;
    m_list.AddLine(px(a), px(b), colour(color), std::max(1.f, thickness * m_scale));
}

// Takes v counted from the bottom: the upper half, uvMin.y 0.5 to uvMax.y 1, becomes 0 to 0.5 for
// ImGui. Returns false when no texture is found, so the caller can draw something else.
bool ImGuiPainter::image(const Rect& r, std::string_view texture, Color tint, Vec2 uvMin, Vec2 uvMax) {
    ImTextureID id = m_textures ? m_textures(texture) : nullptr;
    if (!id) return false;
    ImVec2 a, b;
    pixelRect(r, a, b);
    // Pictures are stored top row first, as the screen is.
    m_list.AddImage(id, a, b, ImVec2(uvMin.x, 1.f - uvMax.y), ImVec2(uvMax.x, 1.f - uvMin.y), colour(tint));
    return true;
}

// Measures at the real pixel size and converts back to reference units. Markup is not parsed here,
// so its symbols would count as text unless the caller strips them. A wrapWidth of zero or less
// means no wrapping.
Vec2 ImGuiPainter::measureText(std::string_view utf8, float size, float wrapWidth) {
    ImFont* font = m_fonts.font();
    if (!font || utf8.empty()) return {0.f, 0.f};
    m_fonts.request(utf8);
    float pixels = size * m_scale;
    ImVec2 s = font->CalcTextSizeA(pixels, FLT_MAX, wrapWidth > 0.f ? wrapWidth * m_scale : 0.f, utf8.data(),
                                   utf8.data() + utf8.size());
    return {s.x / m_scale, s.y / m_scale};
}

// Joins the coloured runs into one plain string, breaks that into lines, places the block by the
// anchor, and then draws the part of each run that falls on each line. Wrapping therefore ignores
// colour changes, even inside a word.
void ImGuiPainter::text(const Rect& r, std::string_view utf8, const TextStyle& style) {
    ImFont* font = m_fonts.font();
    if (!font || utf8.empty() || style.color.a * alpha <= 0.f) return;

    std::vector<MarkupRun> runs;
    if (style.markup)
        runs = parseMarkup(utf8, style.color);
    else
        runs.push_back({std::string(utf8), style.color});
    std::string plain;
    // Byte offset of each run in `plain`: "Hi " and "Bob" start at 0 and 3.
    std::vector<std::size_t> runStart;
    for (auto& run : runs) {
        runStart.push_back(plain.size());
        plain += run.text;
    }
    if (plain.empty()) return;
    m_fonts.request(plain);

    float pixels = style.size * m_scale;
    // The wrap function wants a factor relative to the font's built size: 54 pixels on a 36 pixel
    // font is 1.5.
    float fontScale = pixels / font->FontSize;
    ImVec2 rmin, rmax;
    pixelRect(r, rmin, rmax);
    float width = rmax.x - rmin.x;

    // Lines as byte ranges of `plain`: paragraphs, then word wrap inside the width.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    const char* base = plain.data();
    std::size_t start = 0;
    // The test includes start == size, so text ending in a newline gets a final empty line: "a\n"
    // makes two lines.
    while (start <= plain.size()) {
        std::size_t nl = plain.find('\n', start);
        std::size_t paraEnd = nl == std::string::npos ? plain.size() : nl;
        const char* s = base + start;
        const char* e = base + paraEnd;
        // Runs at least once, so an empty paragraph still takes up a line.
        do {
            const char* cut = e;
            if (style.wrap && width > 0.f) {
                cut = font->CalcWordWrapPositionA(fontScale, s, e, width);
                // When not even one character fits, one whole UTF-8 character is taken anyway;
                // without this, s would never advance.
                if (cut == s) cut = s + std::max(1, ImTextCountUtf8BytesFromChar(s, e));
            }
            const char* lineEnd = cut;
            // Spaces at the end are left out of the width, as they would shift centred and
            // right-aligned lines.
            while (lineEnd > s && lineEnd[-1] == ' ')
                --lineEnd;
            float w = font->CalcTextSizeA(pixels, FLT_MAX, 0.f, s, lineEnd).x;
            lines.push_back({std::size_t(s - base), std::size_t(lineEnd - base), w});
            s = cut;
            // Spaces at a wrap point are dropped, while those that open a paragraph are kept.
            while (s < e && *s == ' ')
                ++s;
        } while (s < e);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }

    float lineHeight = pixels * style.lineSpacing;
    float blockHeight = lineHeight * float(lines.size());
    // The anchor counts row by row in threes: value 7 gives column 1 and row 2, centred at the
    // bottom.
    int column = int(style.anchor) % 3;  // left, centre, right
    int row = int(style.anchor) / 3;     // upper, middle, lower
    // In the middle row, a block 60 high between y 100 and 200 starts at 120. A block that is too
    // tall spills over both edges equally.
    float y = row == 0 ? rmin.y : row == 1 ? (rmin.y + rmax.y - blockHeight) * 0.5f : rmax.y - blockHeight;

    for (const Line& line : lines) {
        float x = column == 0   ? rmin.x
                  : column == 1 ? (rmin.x + rmax.x - line.width) * 0.5f
                                : rmax.x - line.width;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // Overlap of line and run in bytes: a line at 2..6 and a run at 3..6 share 3..6. An
            // empty overlap is skipped.
            std::size_t rb = std::max(line.begin, runStart[i]);
            std::size_t re = std::min(line.end, runStart[i] + runs[i].text.size());
            if (rb >= re) continue;
            // Only the drawn position is rounded to whole pixels; x keeps its fraction, so
            // rounding errors do not add up across runs.
            m_list.AddText(font, pixels, ImVec2(std::round(x), std::round(y)), colour(runs[i].color),
                           base + rb, base + re);
            x += font->CalcTextSizeA(pixels, FLT_MAX, 0.f, base + rb, base + re).x;
        }
        y += lineHeight;
    }
}

void ImGuiPainter::pushClip(const Rect& r) {
    ImVec2 a, b;
    pixelRect(r, a, b);
    // `true` intersects with the current clip, so a nested clip can only shrink the area. Each
    // push needs a matching popClip().
    m_list.PushClipRect(a, b, true);
}

void ImGuiPainter::popClip() {
    m_list.PopClipRect();
}

ImGuiLayer::ImGuiLayer(const std::string& textsFile) : m_fonts(textsFile) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // The context borrows the atlas and does not free it. The destructor body destroys the context
    // before the m_fonts member goes.
    m_context = ImGui::CreateContext(&m_fonts.atlas());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // Leaves the caller's context current, which is why beginFrame() and endFrame() each select
    // their own.
    ImGui::SetCurrentContext(previous);
}

ImGuiLayer::~ImGuiLayer() {
    // Restores whichever context was current before (or none, when it was this one).
    ImGui::DestroyContext(m_context);
}

ImDrawList& ImGuiLayer::beginFrame(Vec2 pixels, float deltaSeconds) {
    ImGui::SetCurrentContext(m_context);
    // Must come before NewFrame(), which expects a built atlas that then stays unchanged during
    // the frame.
    m_fonts.build();
    ImGuiIO& io = ImGui::GetIO();
    // A minimised window may report zero size; ImGui gets at least one pixel each way and a time
    // step above zero.
    io.DisplaySize = ImVec2(std::max(1.f, pixels.x), std::max(1.f, pixels.y));
    io.DeltaTime = deltaSeconds > 0.f ? deltaSeconds : 1.f / 60.f;
    ImGui::NewFrame();
    return *ImGui::GetBackgroundDrawList();
}

ImDrawData& ImGuiLayer::endFrame() {
    ImGui::SetCurrentContext(m_context);
    ImGui::Render();
    // The draw data belongs to the context and stays valid until the next beginFrame().
    return *ImGui::GetDrawData();
}

}  // namespace eng::detail

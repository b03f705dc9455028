/*
 * Paints tiling pictures from integer hashes and hands them out by name. A painter turns a pixel
 * position and a picture size into one colour; paint runs it over the whole picture and packs the
 * results as RGBA. Painters draw on rand01 for single chances and on valueNoise and fbm for smooth
 * variation, with fixed seeds, so a name and size give the same picture on each run. A request
 * goes from get through resolve to the cache, and reaches generate only on a miss.
 */
#include "platform/render/texture_library.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/core/log.hpp"

namespace eng {

namespace {

// Unsigned arithmetic lets negative coordinates and overflow wrap instead of being undefined; the
// shifts and multiplies then give neighbouring cells unrelated values.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed ^ (std::uint32_t(x) * 0x27d4eb2du) ^ (std::uint32_t(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
// Keeps 24 bits, as many as a float holds exactly. Both 0 and 1 can occur.
float rand01(int x, int y, std::uint32_t seed) {
    return float(hash(x, y, seed) & 0xffffff) / float(0xffffff);
}

// C++ gives a negative remainder for a negative v, hence the second step: with period 4, -1
// becomes -1 + 4 = 3, and 4 becomes 0.
int wrap(int v, int period) {
    return ((v % period) + period) % period;
}

// Value noise on a lattice that repeats every `period` cells, so a texture made of it tiles.
float valueNoise(float x, float y, int period, std::uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Wrapping the corners joins the far edge to the near one: at x = 3.5 with period 4 the blend
    // runs from column 3 to column 0. One period serves both axes, so a caller that stretches the
    // noise needs cell counts that are multiples of it.
    auto corner = [&](int cx, int cy) { return rand01(wrap(cx, period), wrap(cy, period), seed); };
    // Eases the blend so its slope is zero at the lattice lines; a straight blend would show them
    // as creases.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = corner(x0, y0), b = corner(x0 + 1, y0), c = corner(x0, y0 + 1), d = corner(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Fractal noise over the unit square u, v in 0..1, tiling; about 0..1.
float fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        // The period doubles along with the scale, which keeps every octave tiling, and the seed
        // step gives each octave its own lattice values.
        sum += amp * valueNoise(u * float(period), v * float(period), period, seed + std::uint32_t(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    // Two octaves weigh 0.5 and 0.25; dividing by 0.75 brings the sum back to 0..1.
    return sum / norm;
}

using Rgb = Vec3;
using Painter = std::function<Rgb(int x, int y, int size)>;

Image paint(int size, const Painter& p) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Painters may overshoot the range, and converting such a value to a byte would not be
            // defined.
            Rgb c = glm::clamp(p(x, y, size), Rgb(0.f), Rgb(1.f));
            std::uint8_t* px = &img.pixels[(std::size_t(y) * size + x) * 4];
            px[0] = std::uint8_t(c.r * 255.f + 0.5f);
            px[1] = std::uint8_t(c.g * 255.f + 0.5f);
            px[2] = std::uint8_t(c.b * 255.f + 0.5f);
            px[3] = 255;
        }
    return img;
}

// Samples the pixel's centre, so the step across the tile's edge equals the step between pixels
// inside it.
float uOf(int x, int size) {
    return (float(x) + 0.5f) / float(size);
}

Rgb concrete(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    float n = fbm(u, v, 4, 5, 11);
    float fine = rand01(x, y, 12);
    float blotch = fbm(u, v, 2, 2, 13);
    // Soft stains, never hard-edged: a hard threshold shows the tiling as repeated blobs.
    float g = 0.68f + (n - 0.5f) * 0.14f + (fine - 0.5f) * 0.05f + (blotch - 0.5f) * 0.08f;
    if (rand01(x, y, 14) > 0.996f) g -= 0.18f;  // pores
    // Form-work seams at the tile edges.
    if (x % s < 2 || y % s < 2) g -= 0.06f;
    return Rgb(g, g * 0.99f, g * 0.97f);
}

Rgb brick(int x, int y, int s) {
    int rowH = s / 8, brickW = s / 4, mortar = std::max(2, s / 96);
    int row = y / rowH;
    // Odd rows shift by half a brick. At size 256 a brick is 64 wide, so x = 230 gives xo = 262
    // and column 4, which wraps to 0: the half brick at the right edge takes the tone of the half
    // at the left, and they meet as one.
    int xo = x + (row % 2) * (brickW / 2);
    int col = (xo / brickW) % 4;
    bool inMortar = (y % rowH) < mortar || (xo % brickW) < mortar;
    float u = uOf(x, s), v = uOf(y, s);
    float n = fbm(u, v, 8, 4, 21);
    if (inMortar) {
        float g = 0.76f + (n - 0.5f) * 0.1f;
        return Rgb(g, g * 0.97f, g * 0.92f);
    }
    float tone = rand01(col, row, 22);
    Rgb base = mix(Rgb(0.62f, 0.25f, 0.17f), Rgb(0.74f, 0.38f, 0.24f), tone);
    if (rand01(col, row, 23) > 0.85f) base *= 0.8f;  // the odd darker brick
    // Distance in pixels to the brick's nearest side; under 2 counts as the rim and is darkened.
    float edge = std::min({float(y % rowH - mortar), float(rowH - y % rowH), float(xo % brickW - mortar),
                           float(brickW - xo % brickW)});
    float bevel = edge < 2.f ? 0.88f : 1.f;
    return base * (0.85f + 0.3f * n) * bevel;
}

// The streaks have 96 and 192 cells down the tile for periods 4 and 8, whole multiples, so they
// still meet at the edges.
Rgb metal(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    // Brushed: noise stretched along x.
    float streak = valueNoise(u * 4.f, v * 96.f, 4, 31) * 0.6f + valueNoise(u * 8.f, v * 192.f, 8, 32) * 0.4f;
    float n = fbm(u, v, 4, 3, 33);
    float g = 0.60f + (streak - 0.5f) * 0.12f + (n - 0.5f) * 0.08f;
    int panel = s / 2;
    int px = x % panel, py = y % panel;
    if (px < 2 || py < 2)
        g = 0.38f;  // seam
    else if (px < 4 || py < 4)
        g += 0.08f;  // lit edge of the seam
    // Folds the panel's four corners onto one, so a single circle test, 9 pixels in from both
    // sides, draws four rivets.
    int rx = std::min(px, panel - px), ry = std::min(py, panel - py);
    float dr = std::hypot(float(rx) - 9.f, float(ry) - 9.f);
    if (dr < 3.5f) g = 0.78f - dr * 0.06f;  // rivets in the corners
    return Rgb(g * 0.97f, g * 0.99f, g * 1.03f);
}

Rgb stripes(int x, int y, int s) {
    // Four diagonal bands a tile: at size 256 a period is 64, which divides 256, so the bands
    // carry on over the edge.
    int period = s / 4;
    bool yellow = ((x + y) % period) < period / 2;
    float u = uOf(x, s), v = uOf(y, s);
    float wear = fbm(u, v, 8, 4, 41);
    Rgb c = yellow ? Rgb(0.95f, 0.74f, 0.12f) : Rgb(0.12f, 0.12f, 0.13f);
    // The mix starts from zero at the threshold, so worn spots fade in: wear 0.78 gives 0.3 of the
    // grey.
    if (wear > 0.68f) c = mix(c, Rgb(0.55f, 0.53f, 0.5f), (wear - 0.68f) * 3.f);  // paint worn through
    return c * (0.92f + 0.16f * rand01(x, y, 42));
}

Rgb wood(int x, int y, int s) {
    int plankH = s / 4;
    int plank = y / plankH;
    float u = uOf(x, s), v = uOf(y, s);
    float grain = valueNoise(u * 4.f + float(plank) * 0.37f, v * 64.f, 4, 51);
    float rings = 0.5f + 0.5f * std::sin((v * 64.f + grain * 6.f + fbm(u, v, 4, 3, 52) * 4.f) * 3.1f);
    Rgb base = mix(Rgb(0.55f, 0.37f, 0.22f), Rgb(0.70f, 0.50f, 0.31f), rand01(plank, 0, 53));
    Rgb c = base * (0.82f + 0.22f * rings);
    if (y % plankH < 2) c *= 0.55f;
    // Staggers the plank ends: at size 256 they fall at x = 0, 97, 194 and 35.
    int joint = (plank * 97) % s;
    if (std::abs(x - joint) < 2) c *= 0.6f;
    return c;
}

Rgb grass(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    float n = fbm(u, v, 8, 5, 61);
    float blade = rand01(x, y, 62);
    Rgb c = mix(Rgb(0.25f, 0.45f, 0.15f), Rgb(0.45f, 0.62f, 0.22f), n);
    return c * (0.85f + 0.3f * blade);
}

Rgb tiles(int x, int y, int s) {
    int tile = s / 4;
    int tx = x / tile, ty = y / tile;
    // Grout lies on the left and top of each tile; the next tile's grout closes the other two
    // sides.
    bool grout = x % tile < 3 || y % tile < 3;
    float u = uOf(x, s), v = uOf(y, s);
    if (grout) return Rgb(0.55f, 0.55f, 0.53f);
    float tone = 0.84f + 0.08f * rand01(tx, ty, 71);
    float n = fbm(u, v, 8, 3, 72);
    float g = tone + (n - 0.5f) * 0.05f;
    return Rgb(g, g, g * 0.98f);
}

Rgb asphalt(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    float n = fbm(u, v, 8, 4, 81);
    float grit = rand01(x, y, 82);
    float g = 0.30f + (n - 0.5f) * 0.08f + (grit - 0.5f) * 0.1f;
    // Reuses grit, so it is the brightest grains, about 15 in 1000, that stand out as pale stones.
    if (grit > 0.985f) g += 0.2f;
    return Rgb(g, g, g * 1.02f);
}

Rgb checker(int x, int y, int s) {
    int cell = s / 4;
    bool dark = ((x / cell) + (y / cell)) % 2 == 1;
    float g = dark ? 0.55f : 0.82f;
    // At size 256 the cell lines are quarter-cell lines too, so a light cell's edge drops from
    // 0.82 by 0.12 and then 0.04, to 0.66.
    if (x % cell < 1 || y % cell < 1) g -= 0.12f;
    int sub = cell / 4;  // a faint grid of quarter cells, to judge distances
    if (x % sub == 0 || y % sub == 0) g -= 0.04f;
    return Rgb(g);
}

Rgb glass(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    // Two whole waves along each axis, so the slanted shine meets at the edges.
    float streak = 0.5f + 0.5f * std::sin((u + v) * 6.2831853f * 2.f);
    float g = 0.78f + 0.12f * streak;
    int pane = s / 2;
    if (x % pane < 3 || y % pane < 3) return Rgb(0.3f, 0.32f, 0.35f);  // mullions
    return Rgb(g * 0.85f, g * 0.93f, g);
}

// Roof felt under loose stones: fine grit over a few broad stains.
Rgb gravel(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    float broad = fbm(u, v, 3, 3, 91);
    float stones = valueNoise(u * 64.f, v * 64.f, 64, 92);
    float grit = rand01(x, y, 93);
    float g = 0.58f + (broad - 0.5f) * 0.16f + (stones - 0.5f) * 0.22f + (grit - 0.5f) * 0.08f;
    float warm = valueNoise(u * 32.f, v * 32.f, 32, 94);
    return Rgb(g * (0.96f + warm * 0.08f), g * (0.95f + warm * 0.05f), g * 0.92f);
}

// A facade two window bays wide and two storeys high: wall, frames, sills and glass that
// shows the sky at the top of each pane. Each of the four windows differs a little (blinds,
// curtains), so a long wall does not repeat one window.
Rgb windows(int x, int y, int s) {
    // The tests below run from the outside in and return at once, so their order decides what
    // covers what: floor band, sill, wall, frame, and whatever is left is glass.
    const int bay = s / 2;
    const int bx = x / bay, by = y / bay;
    const float fx = float(x % bay) / float(bay), fy = float(y % bay) / float(bay);
    float u = uOf(x, s), v = uOf(y, s);
    float wallNoise = fbm(u, v, 4, 3, 101);
    Rgb wall = Rgb(0.86f) * (0.92f + 0.12f * wallNoise);
    // A floor band between storeys.
    if (fy > 0.9f) return wall * 0.82f;
    const float x0 = 0.17f, x1 = 0.83f, y0 = 0.18f, y1 = 0.80f;
    const bool inFrame = fx > x0 - 0.025f && fx < x1 + 0.025f && fy > y0 - 0.025f && fy < y1 + 0.02f;
    if (fy > y1 + 0.02f && fy < y1 + 0.06f && fx > x0 - 0.05f && fx < x1 + 0.05f) return Rgb(0.93f);  // sill
    if (!inFrame) return wall;
    const bool glass = fx > x0 && fx < x1 && fy > y0 && fy < y1 && std::abs(fx - 0.5f) > 0.012f;
    if (!glass) return Rgb(0.95f, 0.95f, 0.93f);  // frame and mullion
    // Drawn per bay, not per pixel, so the whole window agrees. Only 1 and 2 alter the pane; other
    // values leave plain glass.
    const int variant = int(rand01(bx, by, 102) * 4.f);
    const float t = (fy - y0) / (y1 - y0);  // 0 at the top of the pane
    Rgb pane = mix(Rgb(0.55f, 0.66f, 0.78f), Rgb(0.16f, 0.2f, 0.26f), std::min(t * 1.6f, 1.f));
    pane += Rgb(0.08f) * valueNoise(u * 8.f, v * 8.f, 8, 103);
    if (variant == 1 && t < 0.45f)
        pane = Rgb(0.82f, 0.80f, 0.72f) * (0.9f + 0.1f * std::sin(t * 90.f));                   // blinds
    if (variant == 2 && (fx < x0 + 0.12f || fx > x1 - 0.12f)) pane = Rgb(0.62f, 0.42f, 0.32f);  // curtains
    return pane;
}

// Carpet tiles half a metre across (at a tiling of 0.5), laid in alternating directions.
Rgb carpet(int x, int y, int s) {
    const int tile = s / 4;
    const int tx = x / tile, ty = y / tile;
    float u = uOf(x, s), v = uOf(y, s);
    const bool across = (tx + ty) % 2 == 0;
    // The axis with 96 cells varies fast and the one with 12 slowly, which makes threads along the
    // slow axis; swapping them turns the tile by a right angle.
    float pile = across ? valueNoise(u * 96.f, v * 12.f, 12, 111) : valueNoise(u * 12.f, v * 96.f, 12, 111);
    float tone = 0.55f + 0.06f * rand01(tx, ty, 112);
    float g = tone + (pile - 0.5f) * 0.1f + (rand01(x, y, 113) - 0.5f) * 0.05f;
    if (x % tile == 0 || y % tile == 0) g *= 0.9f;
    return Rgb(g);
}

// Painted plaster: even, with soft mottling and faint roller marks.
Rgb plaster(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    float mottle = fbm(u, v, 3, 4, 121);
    float roller = valueNoise(u * 6.f, v * 48.f, 6, 122);
    float g =
        0.84f + (mottle - 0.5f) * 0.07f + (roller - 0.5f) * 0.025f + (rand01(x, y, 123) - 0.5f) * 0.015f;
    return Rgb(g, g * 0.99f, g * 0.97f);
}

// Corrugated sheet metal: eight ribs a sheet, a lap seam at the top, streaks of weather.
Rgb corrugated(int x, int y, int s) {
    float u = uOf(x, s), v = uOf(y, s);
    // Eight whole waves, so the last rib runs on into the next tile; at size 256 a rib is 32
    // pixels.
    float rib = 0.5f + 0.5f * std::sin(u * 6.2831853f * 8.f);
    float streak = valueNoise(u * 24.f, v * 2.f, 2, 131);
    float g = 0.62f + 0.22f * rib - (streak - 0.5f) * 0.1f + (rand01(x, y, 132) - 0.5f) * 0.03f;
    if (y % s < 3) g *= 0.7f;
    return Rgb(g * 0.98f, g, g * 1.02f);
}

Rgb white(int, int, int) {
    return Rgb(1.f);
}

struct Builtin {
    const char* name;
    Rgb (*paint)(int, int, int);
};
// The one table behind builtInNames, generate and has, so a new painter needs just a row here.
// "white" must stay: resolve falls back on it, and without it get would store an empty image.
constexpr Builtin kBuiltins[] = {
    {"white", white},     {"concrete", concrete}, {"brick", brick},     {"metal", metal},
    {"stripes", stripes}, {"wood", wood},         {"grass", grass},     {"tiles", tiles},
    {"asphalt", asphalt}, {"checker", checker},   {"glass", glass},     {"gravel", gravel},
    {"windows", windows}, {"carpet", carpet},     {"plaster", plaster}, {"corrugated", corrugated},
};

}  // namespace

const std::vector<std::string>& TextureLibrary::builtInNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Builtin& b : kBuiltins)
            n.emplace_back(b.name);
        return n;
    }();
    return names;
}

Image TextureLibrary::generate(std::string_view name, int size) {
    // An out-of-range size is adjusted, not refused, so the picture can differ in size from what
    // was asked.
    size = std::clamp(size, 8, 2048);
    for (const Builtin& b : kBuiltins)
        if (name == b.name) return paint(size, b.paint);
    return {};
}

bool TextureLibrary::has(std::string_view name) const {
    for (const Builtin& b : kBuiltins)
        if (name == b.name) return true;
    return m_images.find(name) != m_images.end();
}

std::string TextureLibrary::resolve(std::string_view name) {
    if (name.empty()) return "white";
    if (has(name)) return std::string(name);
    // Remembers the name, so a caller asking every frame does not fill the log.
    if (m_warned.find(name) == m_warned.end()) {
        m_warned.emplace(std::string(name), true);
        Log::warn("render", "unknown texture \"" + std::string(name) + "\"; drawing it plain white");
    }
    return "white";
}

const Image& TextureLibrary::get(std::string_view name) {
    std::string used = resolve(name);
    auto it = m_images.find(used);
    // Caching under the resolved name lets all unknown names share one white picture. Map nodes do
    // not move, so references handed out earlier survive later insertions.
    if (it == m_images.end()) it = m_images.emplace(used, generate(used)).first;
    return it->second;
}

}  // namespace eng

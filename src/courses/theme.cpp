/*
 * Builds nine looks in code and hands them out by name. Each builder returns a whole `Theme` by
 * value; `rooftops` and `office` start from the defaults, and the others copy an earlier builder's
 * result and overwrite what differs, so a change to a base reaches all themes built on it.
 * `findTheme` keeps one finished set for the life of the program, and `Theme::material` then
 * answers block by block, falling back to a related role where a theme lists nothing. A new theme
 * has to be entered both in `findTheme` and in `themeNames`, since neither list is derived from
 * the other.
 */
#include "courses/theme.hpp"

#include <algorithm>

namespace courses {

namespace {

using eng::Color;
using eng::Vec2;

// Tiling counts repeats a metre, so a smaller number makes a larger picture: {0.5, 0.5} spreads
// one repeat over 2 m, {0.25, 0.25} over 4 m. Left out, it is one repeat a metre with no glow.
Material mat(const char* texture, Color c, Vec2 tiling = {1.f, 1.f}, float emission = 0) {
    return {texture, c, tiling, emission};
}

// Alpha is fixed at 1; the see-through `Role::Glass` entries therefore build their `Color`
// directly, with alpha 0.45 or 0.35.
Color rgb(float r, float g, float b) {
    return {r, g, b, 1.f};
}

// The facade texture is two window bays of 3 m across and two storeys of 3.5 m.
constexpr Vec2 kBays{1.f / 6.f, 1.f / 7.f};

// The base of `night`, `towers`, `street` and `site`, and through `street` of `carpark`. It sets
// no sky, so these start from the `ThemeSky` defaults, and whatever they don't override stays at
// those. It lists no `Role::Ceiling` either, so asking one of them for a ceiling gives its wall
// material.
Theme rooftops() {
    Theme t;
    t.name = "rooftops";
    t.ground = 0;
    t.skylineHeight = 28;
    t.materials = {
        {Role::Roof,
         {mat("gravel", rgb(0.80f, 0.77f, 0.72f), {0.5f, 0.5f}),
          mat("concrete", rgb(0.78f, 0.76f, 0.73f), {0.4f, 0.4f})}},
        {Role::Floor, {mat("tiles", rgb(0.8f, 0.8f, 0.78f), {0.5f, 0.5f})}},
        {Role::Building,
         {mat("windows", rgb(0.86f, 0.62f, 0.50f), kBays), mat("windows", rgb(0.80f, 0.78f, 0.72f), kBays),
          mat("windows", rgb(0.62f, 0.66f, 0.72f), kBays)}},
        {Role::Wall, {mat("brick", rgb(0.82f, 0.55f, 0.45f), {1.2f, 1.2f})}},
        {Role::RunWall, {mat("brick", rgb(0.85f, 0.62f, 0.50f), {1.2f, 1.2f})}},
        {Role::ClimbWall, {mat("brick", rgb(0.74f, 0.50f, 0.42f), {1.2f, 1.2f})}},
        {Role::Obstacle, {mat("metal", rgb(0.62f, 0.66f, 0.70f), {0.5f, 0.5f})}},
        {Role::Duct, {mat("metal", rgb(0.72f, 0.74f, 0.76f), {0.5f, 0.5f})}},
        {Role::Step, {mat("concrete", rgb(0.72f, 0.71f, 0.68f), {0.5f, 0.5f})}},
        {Role::Platform, {mat("stripes", rgb(1.f, 1.f, 1.f), {0.5f, 0.5f})}},
        {Role::Trim, {mat("concrete", rgb(0.88f, 0.86f, 0.82f), {0.5f, 0.5f})}},
        {Role::Ground, {mat("asphalt", rgb(0.75f, 0.75f, 0.77f), {0.25f, 0.25f})}},
        {Role::Accent, {mat("white", rgb(1.f, 0.55f, 0.1f), {1.f, 1.f}, 0.6f)}},
        {Role::Glass, {mat("glass", Color(0.7f, 0.85f, 0.95f, 0.45f))}},
    };
    t.edgeProps = {"vent", "ac_unit", "pipe_run"};
    t.roofProps = {"ac_unit", "chimney", "water_tank", "antenna", "skylight", "roof_hut", "vent", "dish"};
    t.streetProps = {"car", "lamp", "tree"};
    return t;
}

Theme night() {
    // The copy brings the base's name along, so the name must be replaced: `findTheme` returns the
    // first match, and a second "rooftops" later in its list would never be found.
    Theme t = rooftops();
    t.name = "night";
    t.litWindows = true;
    t.skylineHeight = 34;
    // The night's fog hides nine tenths of a building 200 m out: the lit windows past 180 m
    // cost a software rasteriser more than they show.
    t.skylineReach = 180;
    // Assigning to a role replaces its whole list instead of adding to it: the three facades of
    // `rooftops` become two here, so the same pick can land on a different entry than in the base
    // theme.
    t.materials[Role::Building] = {mat("windows", rgb(0.42f, 0.42f, 0.50f), kBays),
                                   mat("windows", rgb(0.50f, 0.45f, 0.44f), kBays)};
    t.materials[Role::Roof] = {mat("gravel", rgb(0.80f, 0.78f, 0.82f), {0.5f, 0.5f})};
    t.materials[Role::RunWall] = {mat("brick", rgb(0.66f, 0.50f, 0.46f), {1.2f, 1.2f})};
    t.materials[Role::ClimbWall] = {mat("brick", rgb(0.58f, 0.46f, 0.42f), {1.2f, 1.2f})};
    t.materials[Role::Accent] = {mat("white", rgb(0.2f, 0.9f, 1.f), {1.f, 1.f}, 0.8f)};
    t.sky.top = rgb(0.10f, 0.10f, 0.26f);
    t.sky.horizon = rgb(0.95f, 0.48f, 0.30f);
    t.sky.ground = rgb(0.16f, 0.13f, 0.16f);
    t.sky.fog = 0.0075f;
    // Only six degrees from level, against the default 50, so the light comes in almost flat; the
    // orange horizon and sun colour go with it.
    t.sky.sunPitch = 6;
    t.sky.sunYaw = 200;
    t.sky.sunColor = rgb(1.f, 0.55f, 0.32f);
    t.sky.sunIntensity = 0.9f;
    // Slightly above the default 0.5, while the sun is a little below its default of 1, so the
    // shaded sides keep a larger share of the light.
    t.sky.ambient = 0.55f;
    t.sky.ambientSky = rgb(0.45f, 0.42f, 0.62f);
    t.sky.ambientGround = rgb(0.34f, 0.26f, 0.26f);
    t.roofProps = {"ac_unit", "chimney", "water_tank", "antenna", "neon_sign", "roof_hut", "vent", "dish"};
    return t;
}

// Changes only the facades, roofs, run and climb walls, most of the sky and the roof props;
// obstacles, steps, trim and the edge and street props are those of `rooftops`.
Theme towers() {
    Theme t = rooftops();
    t.name = "towers";
    t.skylineHeight = 70;
    t.materials[Role::Building] = {mat("windows", rgb(0.58f, 0.70f, 0.80f), kBays),
                                   mat("windows", rgb(0.72f, 0.76f, 0.80f), kBays),
                                   mat("windows", rgb(0.50f, 0.60f, 0.62f), kBays)};
    t.materials[Role::Roof] = {mat("concrete", rgb(0.80f, 0.80f, 0.80f), {0.4f, 0.4f})};
    // This uses the glass texture but goes through `rgb`, so its colour is opaque, unlike that of
    // `Role::Glass`.
    t.materials[Role::RunWall] = {mat("glass", rgb(0.55f, 0.70f, 0.82f), {0.5f, 0.5f})};
    t.materials[Role::ClimbWall] = {mat("metal", rgb(0.70f, 0.74f, 0.78f), {0.5f, 0.5f})};
    t.sky.top = rgb(0.16f, 0.36f, 0.78f);
    t.sky.horizon = rgb(0.80f, 0.88f, 0.96f);
    t.sky.fog = 0.0035f;
    t.sky.sunPitch = 42;
    t.sky.sunYaw = 30;
    t.roofProps = {"antenna", "water_tank", "ac_unit", "helipad", "dish", "roof_hut"};
    return t;
}

// Also the base of `carpark`, so a change to its sky, ground, obstacles or street props shows
// there too.
Theme street() {
    Theme t = rooftops();
    t.name = "street";
    t.skylineHeight = 22;
    t.materials[Role::Roof] = {mat("tiles", rgb(0.78f, 0.76f, 0.72f), {0.5f, 0.5f})};
    t.materials[Role::Ground] = {mat("asphalt", rgb(0.85f, 0.85f, 0.87f), {0.25f, 0.25f})};
    t.materials[Role::Obstacle] = {mat("metal", rgb(0.30f, 0.42f, 0.36f), {0.5f, 0.5f})};
    t.materials[Role::Wall] = {mat("brick", rgb(0.70f, 0.48f, 0.40f), {1.2f, 1.2f})};
    t.sky.top = rgb(0.30f, 0.50f, 0.82f);
    t.sky.horizon = rgb(0.86f, 0.88f, 0.90f);
    t.sky.fog = 0.009f;
    t.sky.sunPitch = 58;
    t.sky.sunYaw = 120;
    t.edgeProps = {"lamp", "bin", "bench", "hydrant", "sign"};
    t.roofProps = {"ac_unit", "chimney", "vent"};
    t.streetProps = {"car", "lamp", "tree", "bus_stop"};
    return t;
}

// The base of the indoor themes: `warehouse` copies it and `chamber` copies `warehouse`. It starts
// from a plain `Theme`, not from `rooftops`, so every role it needs is listed here, including the
// ceiling that the outdoor themes lack.
Theme office() {
    Theme t;
    t.name = "office";
    t.outdoor = false;
    t.ground = 0;
    // Measured from the highest floor, not from the ground: with a highest floor at 3 m the
    // ceiling is at 7.5 m.
    t.ceiling = 4.5f;
    t.skyline = true;  // seen through the glass
    t.skylineHeight = 60;
    // Seen only through the windows, and past the first blocks mostly hidden by the nearer ones.
    t.skylineReach = 150;
    // All of them rise above the floors, so nobody sees their roofs: no roof clutter to draw.
    t.skylineKind = "tower_block";
    t.materials = {
        {Role::Roof, {mat("carpet", rgb(0.70f, 0.74f, 0.82f), {0.5f, 0.5f})}},
        {Role::Floor,
         {mat("carpet", rgb(0.50f, 0.55f, 0.62f), {0.5f, 0.5f}),
          mat("carpet", rgb(0.60f, 0.54f, 0.50f), {0.5f, 0.5f})}},
        {Role::Building, {mat("plaster", rgb(0.86f, 0.86f, 0.84f), {0.5f, 0.5f})}},
        {Role::Wall, {mat("plaster", rgb(0.82f, 0.84f, 0.86f), {0.5f, 0.5f})}},
        {Role::RunWall, {mat("plaster", rgb(0.90f, 0.80f, 0.62f), {0.5f, 0.5f})}},
        {Role::ClimbWall, {mat("wood", rgb(0.80f, 0.66f, 0.52f), {0.5f, 0.5f})}},
        {Role::Obstacle, {mat("wood", rgb(0.85f, 0.72f, 0.56f), {0.5f, 0.5f})}},
        {Role::Duct, {mat("metal", rgb(0.80f, 0.82f, 0.84f), {0.5f, 0.5f})}},
        {Role::Step, {mat("tiles", rgb(0.80f, 0.80f, 0.78f), {0.5f, 0.5f})}},
        {Role::Platform, {mat("stripes", rgb(1.f, 1.f, 1.f), {0.5f, 0.5f})}},
        {Role::Trim, {mat("metal", rgb(0.64f, 0.66f, 0.70f), {0.5f, 0.5f})}},
        {Role::Ground, {mat("tiles", rgb(0.74f, 0.74f, 0.72f), {0.35f, 0.35f})}},
        {Role::Ceiling, {mat("tiles", rgb(0.86f, 0.86f, 0.84f), {0.4f, 0.4f}, 0.35f)}},
        {Role::Accent, {mat("white", rgb(0.2f, 0.8f, 0.4f), {1.f, 1.f}, 0.6f)}},
        {Role::Glass, {mat("glass", Color(0.75f, 0.88f, 0.95f, 0.35f))}},
    };
    t.sky.top = rgb(0.28f, 0.48f, 0.80f);
    t.sky.horizon = rgb(0.80f, 0.86f, 0.92f);
    t.sky.fog = 0.004f;
    t.sky.sunPitch = 55;
    t.sky.sunYaw = 60;
    t.sky.ambient = 0.62f;
    t.edgeProps = {"desk", "plant", "cabinet", "water_cooler", "whiteboard"};
    // Repeating a name gives it more weight: "desk_cluster" holds three of the six entries, so an
    // even pick over the list takes it half of the time.
    t.roofProps = {"desk_cluster", "desk_cluster", "desk_cluster", "plant", "sofa", "cabinet"};
    t.dirt = rgb(0.35f, 0.36f, 0.40f);
    return t;
}

Theme warehouse() {
    // Ducts, steps, platforms and glass stay as `office` has them, and so does `outdoor = false`,
    // which is what makes `ceiling` count.
    Theme t = office();
    t.name = "warehouse";
    // These two put back the `Theme` defaults that `office` had changed; without them the shorter
    // reach and the "tower_block" prop would carry over.
    t.skylineReach = 230;
    t.skylineKind = "building";
    t.ceiling = 9;
    t.skylineHeight = 20;
    t.materials[Role::Floor] = {mat("concrete", rgb(0.70f, 0.70f, 0.68f), {0.3f, 0.3f})};
    t.materials[Role::Roof] = {mat("concrete", rgb(0.70f, 0.70f, 0.68f), {0.3f, 0.3f})};
    t.materials[Role::Ground] = {mat("concrete", rgb(0.62f, 0.62f, 0.60f), {0.25f, 0.25f})};
    t.materials[Role::Building] = {mat("corrugated", rgb(0.62f, 0.68f, 0.72f), {0.5f, 0.5f}),
                                   mat("corrugated", rgb(0.80f, 0.46f, 0.30f), {0.5f, 0.5f})};
    t.materials[Role::Wall] = {mat("corrugated", rgb(0.72f, 0.74f, 0.70f), {0.5f, 0.5f})};
    t.materials[Role::RunWall] = {mat("corrugated", rgb(0.30f, 0.50f, 0.70f), {0.5f, 0.5f})};
    t.materials[Role::ClimbWall] = {mat("wood", rgb(0.78f, 0.62f, 0.44f), {0.5f, 0.5f})};
    t.materials[Role::Obstacle] = {mat("wood", rgb(0.80f, 0.64f, 0.45f), {0.5f, 0.5f})};
    t.materials[Role::Trim] = {mat("stripes", rgb(1.f, 1.f, 1.f), {0.8f, 0.8f})};
    // The indoor ceilings have some emission of their own (0.35 in `office`, 0.3 here, 0.25 in
    // `chamber`), so each new material has to pass it again: `mat` would otherwise set it to 0.
    t.materials[Role::Ceiling] = {mat("corrugated", rgb(0.62f, 0.64f, 0.66f), {0.3f, 0.3f}, 0.3f)};
    t.materials[Role::Accent] = {mat("white", rgb(1.f, 0.75f, 0.1f), {1.f, 1.f}, 0.6f)};
    t.sky.top = rgb(0.40f, 0.52f, 0.70f);
    t.sky.horizon = rgb(0.76f, 0.78f, 0.80f);
    t.sky.fog = 0.008f;
    t.sky.sunPitch = 62;
    t.sky.sunYaw = -40;
    t.sky.ambient = 0.58f;
    t.edgeProps = {"crate", "barrel", "pallet", "crate_stack"};
    t.roofProps = {"shelf", "crate_stack", "forklift", "container", "barrel", "pallet"};
    t.dirt = rgb(0.30f, 0.28f, 0.25f);
    return t;
}

// An underground hall of bare concrete: cold light, tiled walls, pipes and tanks along them.
Theme chamber() {
    // Two copies deep: steps, platforms and glass come from `office` by way of `warehouse`, and
    // the striped trim from `warehouse` itself.
    Theme t = warehouse();
    t.name = "chamber";
    t.ceiling = 8;
    t.materials[Role::Floor] = {mat("concrete", rgb(0.52f, 0.55f, 0.58f), {0.3f, 0.3f}),
                                mat("tiles", rgb(0.60f, 0.64f, 0.66f), {0.5f, 0.5f})};
    // Copies the list just set, so it must come after the floor's assignment; placed before it,
    // the roof would get the concrete of `warehouse`. It is a copy by value, so later changes to
    // the floor would not follow.
    t.materials[Role::Roof] = t.materials[Role::Floor];
    t.materials[Role::Ground] = {mat("concrete", rgb(0.40f, 0.43f, 0.46f), {0.25f, 0.25f})};
    t.materials[Role::Building] = {mat("concrete", rgb(0.50f, 0.53f, 0.56f), {0.3f, 0.3f})};
    t.materials[Role::Wall] = {mat("tiles", rgb(0.62f, 0.70f, 0.72f), {0.5f, 0.5f})};
    t.materials[Role::RunWall] = {mat("tiles", rgb(0.36f, 0.62f, 0.66f), {0.5f, 0.5f})};
    t.materials[Role::ClimbWall] = {mat("metal", rgb(0.55f, 0.58f, 0.62f), {0.5f, 0.5f})};
    t.materials[Role::Obstacle] = {mat("metal", rgb(0.30f, 0.55f, 0.60f), {0.5f, 0.5f})};
    t.materials[Role::Duct] = {mat("metal", rgb(0.62f, 0.64f, 0.66f), {0.5f, 0.5f})};
    t.materials[Role::Ceiling] = {mat("concrete", rgb(0.46f, 0.50f, 0.54f), {0.3f, 0.3f}, 0.25f)};
    t.materials[Role::Accent] = {mat("white", rgb(0.2f, 0.95f, 0.85f), {1.f, 1.f}, 0.8f)};
    t.sky.top = rgb(0.16f, 0.22f, 0.30f);
    t.sky.horizon = rgb(0.40f, 0.48f, 0.54f);
    t.sky.fog = 0.012f;
    t.sky.sunPitch = 70;
    t.sky.sunYaw = 20;
    t.sky.sunColor = rgb(0.80f, 0.92f, 1.f);
    t.sky.sunIntensity = 0.8f;
    t.sky.ambient = 0.62f;
    t.sky.ambientSky = rgb(0.56f, 0.68f, 0.76f);
    t.edgeProps = {"barrel", "pipe_run", "vent", "cabinet"};
    t.roofProps = {"water_tank", "pipe_run", "barrel", "ac_unit", "cabinet"};
    t.dirt = rgb(0.20f, 0.24f, 0.24f);
    return t;
}

Theme site() {
    // Keeps the outdoor setting, walls, floors and steps of `rooftops`, and replaces all three
    // prop lists.
    Theme t = rooftops();
    t.name = "site";
    t.skylineHeight = 24;
    t.materials[Role::Roof] = {mat("concrete", rgb(0.76f, 0.74f, 0.70f), {0.3f, 0.3f})};
    t.materials[Role::Building] = {mat("concrete", rgb(0.70f, 0.69f, 0.66f), {0.3f, 0.3f})};
    t.materials[Role::RunWall] = {mat("wood", rgb(0.82f, 0.70f, 0.50f), {0.5f, 0.5f})};
    t.materials[Role::ClimbWall] = {mat("concrete", rgb(0.66f, 0.64f, 0.60f), {0.3f, 0.3f})};
    t.materials[Role::Obstacle] = {mat("metal", rgb(0.85f, 0.55f, 0.15f), {0.5f, 0.5f})};
    t.materials[Role::Duct] = {mat("metal", rgb(0.85f, 0.45f, 0.15f), {0.5f, 0.5f})};
    t.materials[Role::Ground] = {mat("gravel", rgb(0.62f, 0.56f, 0.48f), {0.25f, 0.25f})};
    t.materials[Role::Trim] = {mat("stripes", rgb(1.f, 1.f, 1.f), {0.8f, 0.8f})};
    t.sky.top = rgb(0.34f, 0.52f, 0.78f);
    t.sky.horizon = rgb(0.88f, 0.84f, 0.76f);
    t.sky.fog = 0.007f;
    t.sky.sunPitch = 38;
    t.sky.sunYaw = 140;
    t.sky.sunColor = rgb(1.f, 0.92f, 0.80f);
    t.edgeProps = {"barrier", "cone", "rebar"};
    t.roofProps = {"mixer", "girder_stack", "portacabin", "cone", "rebar", "crate"};
    t.streetProps = {"crane", "scaffold", "girder_stack", "mixer"};
    t.dirt = rgb(0.36f, 0.30f, 0.24f);
    return t;
}

Theme carpark() {
    // Takes its sky, skyline height and street props from `street`; only three materials and two
    // prop lists are its own.
    Theme t = street();
    t.name = "carpark";
    t.materials[Role::Roof] = {mat("asphalt", rgb(0.80f, 0.80f, 0.82f), {0.3f, 0.3f})};
    t.materials[Role::Building] = {mat("concrete", rgb(0.72f, 0.72f, 0.70f), {0.3f, 0.3f})};
    t.materials[Role::Trim] = {mat("stripes", rgb(1.f, 1.f, 1.f), {0.8f, 0.8f})};
    t.edgeProps = {"car", "barrier", "sign"};
    t.roofProps = {"car", "car", "lamp"};
    return t;
}

}  // namespace

// The reference points into this theme's own lists or at the static `plain`, so it holds as long
// as the theme lives and its materials are not changed.
const Material& Theme::material(Role role, unsigned pick) const {
    static const Material plain{"white", eng::Color(0.8f, 0.8f, 0.8f, 1.f)};
    auto it = materials.find(role);
    // An empty list counts as a missing one, which also keeps the modulo below from dividing by
    // zero. The lookup uses `find` because the method is const and must not insert a role.
    if (it == materials.end() || it->second.empty()) {
        // Roles a theme leaves out look like the nearest role it has.
        if (role == Role::Floor) return material(Role::Roof, pick);
        if (role == Role::Ceiling) return material(Role::Wall, pick);
        if (role == Role::Dirt) return material(Role::Roof, pick);
        return plain;
    }
    // Wraps any pick into the list: pick 5 on the three facades of `rooftops` gives 5 % 3 = 2, the
    // last one. A fallback passes the pick on unchanged, and it wraps by the other role's count:
    // `Role::Dirt` in `chamber` with pick 3 becomes roof entry 3 % 2 = 1, the tiles.
    return it->second[pick % it->second.size()];
}

const Theme* findTheme(std::string_view name) {
    // Built once, on the first call, and const from then on, so the returned pointers stay good
    // until the program ends and callers can keep them without owning them.
    static const std::vector<Theme> themes = {rooftops(),  night(), towers(),  street(), office(),
                                              warehouse(), site(),  carpark(), chamber()};
    for (const Theme& t : themes)
        if (t.name == name) return &t;
    return nullptr;
}

std::vector<std::string> themeNames() {
    // The order here is separate from that of the table above; only the names have to agree with
    // it.
    return {"rooftops", "office", "street", "carpark", "warehouse", "site", "towers", "night", "chamber"};
}

}  // namespace courses

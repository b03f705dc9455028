/*
 * Turns a dressed blueprint, its course and its theme into the JSON of a scene. emitScene drives
 * an Emitter: volumes runs first and collects triggers, markers, collectibles and hints in a
 * Level, then the other methods each build a root object, and the roots go into one list. Objects
 * refer to each other by path strings such as "/Triggers/Finish", so a name and the paths that use
 * it have to change together. Components pass through Emitter::add, which drops types the game
 * does not register and notes them for the result.
 */
#include "courses/emit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/scene/registry.hpp"

namespace courses {

using eng::Color;
using eng::JsonValue;
using eng::Vec3;

namespace {

// Triggers sit on the layer queries ignore, so no probe of the moves ever hits one.
constexpr int kTriggerLayer = 2;

JsonValue vec(Vec3 v) {
    return JsonValue::Array{v.x, v.y, v.z};
}
JsonValue vec(eng::Vec2 v) {
    return JsonValue::Array{v.x, v.y};
}
JsonValue colour(Color c) {
    return JsonValue::Array{c.r, c.g, c.b, c.a};
}

JsonValue object(const std::string& name) {
    JsonValue o;
    o["name"] = name;
    return o;
}

// The parameters come as yaw, roll, pitch, but the array is written as pitch, yaw, roll. A
// rotation with all three angles near zero is left out, as is a scale that was not given.
void place(JsonValue& o, Vec3 position, float yaw = 0, std::optional<Vec3> scale = std::nullopt,
           float roll = 0, float pitch = 0) {
    o["position"] = vec(position);
    if (std::abs(yaw) > 1e-4f || std::abs(roll) > 1e-4f || std::abs(pitch) > 1e-4f)
        o["rotation"] = JsonValue::Array{double(pitch), double(yaw), double(roll)};
    if (scale) o["scale"] = vec(*scale);
}

// Pads to two digits: 3 gives "KillZone_03", 100 gives "KillZone_100". The buffer has room for any
// int.
std::string numbered(const std::string& base, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%02d", n);
    return base + buf;
}

// Reads the blueprint, course and theme by reference and keeps no other state than leftOut, the
// types add has refused. That set is complete once the last object is built.
struct Emitter {
    const Blueprint& bp;
    const Course& course;
    const Theme& theme;
    std::set<std::string> leftOut;

    // A component, or nothing when the game has no such type (the scene must load).
    bool add(JsonValue& o, JsonValue component) {
        // The component must carry a "type". The name is copied out first because the component
        // itself is moved away below.
        const std::string type = component.find("type")->asString();
        if (!eng::ComponentRegistry::instance().has(type)) {
            leftOut.insert(type);
            // The result lets a caller drop an object that is pointless without its component, as
            // emitScene does for AdManager.
            return false;
        }
        o["components"].push(std::move(component));
        return true;
    }

    JsonValue component(const char* type) {
        JsonValue c;
        c["type"] = type;
        return c;
    }

    // Writes just what departs from a plain box: the mesh, tiling, emission and shadow entries are
    // absent when they are "box", 1, 0 and on. The tint scales red, green and blue and leaves
    // alpha alone.
    JsonValue renderer(const Material& m, float tint, bool shadows, const char* mesh = "box") {
        JsonValue r = component("MeshRenderer");
        if (std::string(mesh) != "box") r["mesh"] = mesh;
        r["texture"] = m.texture;
        Color c = m.color;
        c.r *= tint;
        c.g *= tint;
        c.b *= tint;
        r["color"] = colour(c);
        if (m.tiling != eng::Vec2(1.f)) r["tiling"] = vec(m.tiling);
        if (m.emission > 0) r["emission"] = m.emission;
        if (!shadows) r["castShadows"] = false;
        return r;
    }

    // index is the block's place in bp.blocks, not its place in a group. It picks the material
    // variant, which has to agree with the patches laid on the block, and the tint.
    JsonValue block(const Block& b, std::size_t index, const std::string& name) {
        JsonValue o = object(name);
        // The block's lean goes in as roll and its tilt as pitch. Its size becomes the object's
        // scale, so the collider and the box mesh need no size of their own.
        place(o, b.centre, b.yaw, b.size, b.lean, b.tilt);
        if (b.solid) add(o, component("BoxCollider"));
        // A little variation of brightness, so neighbouring blocks of one material differ.
        const float tint = 0.94f + 0.12f * float((index * 2654435761u >> 8) % 1000) / 1000.f;
        // A block that is neither drawn nor solid ends up as a bare object with a place and a
        // size.
        if (b.visible || b.solid) {
            // An undrawn collider keeps a switched-off renderer: the footsteps read its texture.
            JsonValue r = renderer(theme.material(b.role, unsigned(index)), tint, b.castShadows);
            if (!b.visible) r["enabled"] = false;
            add(o, std::move(r));
        }
        return o;
    }

    // The volume's size goes into the collider and not into the object's scale, so children such
    // as the gem or the button's plate are not stretched by it.
    JsonValue trigger(const std::string& name, const Volume& v) {
        JsonValue o = object(name);
        o["layer"] = kTriggerLayer;
        place(o, v.position, v.yaw);
        JsonValue box = component("BoxCollider");
        box["isTrigger"] = true;
        box["size"] = vec(v.size);
        if (v.centre != Vec3(0.f)) box["center"] = vec(v.centre);
        add(o, std::move(box));
        return o;
    }

    // --- the course's geometry, a group a piece ------------------------------------------------

    JsonValue courseGroup() {
        // Sorts the course's blocks into one child object for each piece. A block's group reads
        // "Course/" plus the piece's name, and blocks of other groups are passed over.
        JsonValue root = object("Course");
        std::map<std::string, JsonValue> groups;
        std::map<std::string, int> counts;
        // From a block's index to its mover's, so the loop below finds a block's mover without
        // searching the list each time.
        std::map<std::size_t, std::size_t> moverOf;
        for (std::size_t i = 0; i < bp.movers.size(); ++i)
            moverOf[std::size_t(bp.movers[i].block)] = i;
        for (std::size_t i = 0; i < bp.blocks.size(); ++i) {
            const Block& b = bp.blocks[i];
            if (b.group.rfind("Course/", 0) != 0) continue;
            const std::string g = b.group.substr(7);
            // Counted by piece and name together: the second "Slab" of a piece becomes "Slab_2",
            // while the first one in another piece stays "Slab".
            const int n = ++counts[g + "/" + b.name];
            JsonValue o = block(b, i, n == 1 ? b.name : b.name + "_" + std::to_string(n));
            if (auto it = moverOf.find(i); it != moverOf.end()) {
                const Mover& m = bp.movers[it->second];
                JsonValue mp = component("MovePlatform");
                // The platform starts where the block was laid, so the block's centre serves as
                // both its position and its startPos.
                mp["startPos"] = vec(b.centre);
                mp["endPos"] = vec(m.end);
                mp["speed"] = m.speed;
                // Disabled, it does not set off at the start: its button starts it.
                if (m.waitsForButton) mp["enabled"] = false;
                add(o, std::move(mp));
            }
            groups[g]["children"].push(std::move(o));
        }
        // The map sorts pieces by name, so bp.groups supplies their order instead. A piece has to
        // be listed there to reach the scene; a listed one without blocks is skipped. The 7 is the
        // length of "Course/", which each entry must begin with.
        for (const std::string& full : bp.groups) {
            const std::string g = full.substr(7);
            auto it = groups.find(g);
            if (it == groups.end()) continue;
            JsonValue group = object(g);
            group["children"] = std::move(it->second["children"]);
            root["children"].push(std::move(group));
        }
        return root;
    }

    // Writes one flat group, such as the hall or the street's buildings. It walks all blocks to
    // keep their true index, so material and tint do not depend on the group.
    JsonValue plainGroup(const std::string& name) {
        JsonValue root = object(name);
        std::map<std::string, int> counts;
        for (std::size_t i = 0; i < bp.blocks.size(); ++i) {
            const Block& b = bp.blocks[i];
            if (b.group != name) continue;
            const int n = ++counts[b.name];
            root["children"].push(block(b, i, n == 1 ? b.name : b.name + "_" + std::to_string(n)));
        }
        return root;
    }

    // Numbers props by kind from 01 and writes just the fields that say something: no size of
    // zero, no empty texture, no white colour, no tiling of 1.
    JsonValue propGroup(const std::string& name) {
        JsonValue root = object(name);
        std::map<std::string, int> counts;
        for (const PropPlacement& p : bp.props) {
            if (p.group != name) continue;
            JsonValue o = object(numbered(p.kind, ++counts[p.kind]));
            place(o, p.position, p.yaw);
            JsonValue c = component("Prop");
            c["kind"] = p.kind;
            c["seed"] = p.seed;
            if (p.size != Vec3(0.f)) c["size"] = vec(p.size);
            if (!p.texture.empty()) c["texture"] = p.texture;
            if (p.color != Color(1.f)) c["color"] = colour(p.color);
            if (p.tiling != eng::Vec2(1.f)) c["tiling"] = vec(p.tiling);
            if (p.lit) c["lit"] = true;
            if (!p.solid) c["solid"] = false;
            add(o, std::move(c));
            // The level objects know a parked car by its marker.
            if (p.kind == "car" || p.kind == "van") add(o, component("CarLogic"));
            root["children"].push(std::move(o));
        }
        return root;
    }

    // --- level objects -------------------------------------------------------------------------

    struct Level {
        // The roots that volumes fills together. Their names are the first part of the paths
        // written there, so renaming one breaks those references. killZones is a list of such
        // paths for the game manager.
        JsonValue triggers = object("Triggers");
        JsonValue markers = object("Markers");
        JsonValue collectibles = object("Collectibles");
        JsonValue hints = object("HintCanvas");
        JsonValue killZones = JsonValue::array();
    };

    // Makes one pass over the volumes and counts each kind apart, so numbers start at 01 for every
    // kind and follow the blueprint's order. The checkpoint and collectible lists keep that order
    // too.
    void volumes(Level& l) {
        std::map<VolumeKind, int> n;
        std::string previousHint;
        JsonValue chk = JsonValue::array(), collectables = JsonValue::array();
        const Material& accent = theme.material(Role::Accent);
        for (const Volume& v : bp.volumes) {
            const int i = ++n[v.kind];
            switch (v.kind) {
                case VolumeKind::KillZone: {
                    JsonValue o = trigger(numbered("KillZone", i), v);
                    add(o, component("KillZone"));
                    l.killZones.push("/Triggers/" + numbered("KillZone", i));
                    l.triggers["children"].push(std::move(o));
                    break;
                }
                case VolumeKind::Respawn: {
                    JsonValue o = trigger("Respawn", v);
                    add(o, component("SpawnerTransform"));
                    l.triggers["children"].push(std::move(o));
                    break;
                }
                // A checkpoint becomes two objects: the trigger under Triggers and a marker of the
                // same number under Markers, which toDest, cp_vfx and the manager's list all name
                // by path.
                case VolumeKind::Checkpoint: {
                    const std::string marker = numbered("Marker", i);
                    JsonValue o = trigger(numbered("Checkpoint", i), v);
                    JsonValue ct = component("CheckpointTrigger");
                    ct["toDest"] = "/Markers/" + marker;
                    add(o, std::move(ct));
                    l.triggers["children"].push(std::move(o));
                    // The marker: two glowing posts and a bar, shown in free runs.
                    JsonValue m = object(marker);
                    place(m, v.position, v.yaw);
                    JsonValue cv = component("CheckpointVisual");
                    cv["cp_vfx"] = "/Markers/" + marker + "/Glow";
                    add(m, std::move(cv));
                    JsonValue glow = object("Glow");
                    // The posts stand 0.3 m inside the trigger's sides: a width of 4 gives 1.7
                    // either way and a bar 3.4 long. The posts are 2.6 m tall and centred at 1.3,
                    // so the bar sits at their tops.
                    const float half = v.size.x * 0.5f - 0.3f;
                    for (float s : {-1.f, 1.f}) {
                        JsonValue post = object(s < 0 ? "PostLeft" : "PostRight");
                        place(post, Vec3(s * half, 1.3f, 0.f), 0, Vec3(0.12f, 2.6f, 0.12f));
                        add(post, renderer(accent, 1.f, false));
                        glow["children"].push(std::move(post));
                    }
                    JsonValue bar = object("Bar");
                    place(bar, Vec3(0.f, 2.6f, 0.f), 0, Vec3(half * 2.f, 0.08f, 0.08f));
                    add(bar, renderer(accent, 1.f, false));
                    glow["children"].push(std::move(bar));
                    m["children"].push(std::move(glow));
                    l.markers["children"].push(std::move(m));
                    chk.push("/Markers/" + marker);
                    break;
                }
                case VolumeKind::Collectible: {
                    const std::string name = numbered("Collectible", i);
                    JsonValue o = trigger(name, v);
                    JsonValue ct = component("CollectTrigger");
                    ct["particles"] = "/Collectibles/" + name + "/Burst";
                    add(o, std::move(ct));
                    JsonValue gem = object("Gem");
                    place(gem, Vec3(0.f), 45, Vec3(0.45f, 0.45f, 0.45f));
                    JsonValue spin = component("AutoRotate");
                    spin["m_Speed"] = 90;
                    spin["isRotateY"] = true;
                    add(gem, std::move(spin));
                    // A copy of the accent material: texture, tiling and emission stay, and just
                    // the colour turns to gold.
                    Material gemLook = accent;
                    gemLook.color = Color(1.f, 0.85f, 0.2f, 1.f);
                    add(gem, renderer(gemLook, 1.f, false));
                    o["children"].push(std::move(gem));
                    JsonValue burst = object("Burst");
                    // The burst begins inactive although it is set to play on start; the trigger
                    // gets its path in "particles".
                    burst["active"] = false;
                    JsonValue pb = component("ParticleBurst");
                    pb["playOnStart"] = true;
                    add(burst, std::move(pb));
                    o["children"].push(std::move(burst));
                    // Collectibles keep their own group so the counter can list them.
                    l.collectibles["children"].push(std::move(o));
                    collectables.push("/Collectibles/" + name);
                    break;
                }
                case VolumeKind::Hint: {
                    const std::string name = numbered("Hint", i);
                    JsonValue o = trigger(name, v);
                    JsonValue t = component("Tutorial");
                    // Each hint's trigger names the panel before it as the one to switch off. The
                    // first has none before it, so the field is left out. The chain follows the
                    // order of bp.volumes.
                    if (!previousHint.empty()) t["toDeactive"] = "/HintCanvas/" + previousHint;
                    t["toActive"] = "/HintCanvas/" + name;
                    add(o, std::move(t));
                    l.triggers["children"].push(std::move(o));
                    l.hints["children"].push(hintPanel(name, v));
                    previousHint = name;
                    break;
                }
                case VolumeKind::Finish: {
                    JsonValue o = trigger("Finish", v);
                    add(o, component("EndTrigger"));
                    l.triggers["children"].push(std::move(o));
                    break;
                }
                case VolumeKind::Teleport:
                case VolumeKind::BonusExit: {
                    // Both kinds have the same shape and differ in component and field. The door
                    // names its destination in marioLevel, the exit in pos.
                    const bool in = v.kind == VolumeKind::Teleport;
                    const std::string name = numbered(in ? "BonusDoor" : "BonusExit", i);
                    const std::string to = name + "_To";
                    JsonValue o = trigger(name, v);
                    JsonValue t = component(in ? "TeleportToMario" : "EndMario");
                    t[in ? "marioLevel" : "pos"] = "/Triggers/" + to;
                    add(o, std::move(t));
                    l.triggers["children"].push(std::move(o));
                    // The destination is an object of its own next to the trigger, as in
                    // "BonusDoor_01_To", and takes the volume's yaw as its heading.
                    JsonValue target = object(to);
                    place(target, v.target, v.yaw);
                    l.triggers["children"].push(std::move(target));
                    break;
                }
                case VolumeKind::Button: {
                    const std::string name = numbered("Button", i);
                    JsonValue o = trigger(name, v);
                    JsonValue bt = component("ButtonTrigger");
                    // v.platform has to be a valid index into bp.movers, and that mover's block
                    // one into bp.blocks.
                    const Mover& m = bp.movers[std::size_t(v.platform)];
                    bt["platform"] = platformPath(m);
                    bt["button"] = "/Triggers/" + name + "/Plate";
                    bt["speed"] = 0.2;
                    // These are scene positions, whereas the plate below is placed relative to its
                    // trigger. Both put it 0.06 m up at rest, so change them together; pressed, it
                    // sinks by 0.05 m.
                    bt["startPos"] = vec(v.position + Vec3(0.f, 0.06f, 0.f));
                    bt["endPos"] = vec(v.position + Vec3(0.f, 0.01f, 0.f));
                    add(o, std::move(bt));
                    JsonValue plate = object("Plate");
                    place(plate, Vec3(0.f, 0.06f, 0.f), 0, Vec3(1.2f, 0.1f, 1.2f));
                    add(plate, renderer(accent, 1.f, false, "cylinder"));
                    o["children"].push(std::move(plate));
                    l.triggers["children"].push(std::move(o));
                    break;
                }
            }
        }
        // The manager goes on the Markers root, and just when there are checkpoints. A root
        // without children is left out of the scene by emitScene.
        if (chk.size()) {
            JsonValue cm = component("CheckpointManager");
            cm["chk"] = std::move(chk);
            add(l.markers, std::move(cm));
        }
        if (collectables.size()) {
            JsonValue cm = component("CollectManager");
            cm["collectables"] = std::move(collectables);
            add(l.collectibles, std::move(cm));
        }
    }

    std::string platformPath(const Mover& m) const {
        const Block& b = bp.blocks[std::size_t(m.block)];
        // The path carries no number, so it fits a block that is the first of its name in its
        // piece, the one courseGroup leaves unnumbered.
        return "/" + b.group + "/" + b.name;
    }

    // A hint: a dark band across the lower screen with the text, hidden until its trigger.
    JsonValue hintPanel(const std::string& name, const Volume& v) {
        // The panel's name equals its trigger's, which is how the trigger's toActive path finds it
        // under HintCanvas.
        JsonValue o = object(name);
        o["active"] = false;
        JsonValue rt = component("RectTransform");
        // Both anchors and the pivot are at the bottom middle, so the band keeps its 900 by 90
        // size and stays centred, 150 above the screen's lower edge.
        rt["anchorMin"] = JsonValue::Array{0.5, 0.0};
        rt["anchorMax"] = JsonValue::Array{0.5, 0.0};
        rt["pivot"] = JsonValue::Array{0.5, 0.0};
        rt["sizeDelta"] = JsonValue::Array{900.0, 90.0};
        rt["anchoredPosition"] = JsonValue::Array{0.0, 150.0};
        add(o, std::move(rt));
        JsonValue img = component("Image");
        img["color"] = JsonValue::Array{0.05, 0.06, 0.08, 0.72};
        img["rounding"] = 12;
        add(o, std::move(img));
        JsonValue text = object("Text");
        JsonValue trt = component("RectTransform");
        // Anchored to all four corners, the text follows the band's size, less 40 across: 860 of
        // the 900.
        trt["anchorMin"] = JsonValue::Array{0.0, 0.0};
        trt["anchorMax"] = JsonValue::Array{1.0, 1.0};
        trt["sizeDelta"] = JsonValue::Array{-40.0, 0.0};
        add(text, std::move(trt));
        JsonValue label = component("Label");
        label["text"] = v.text;
        if (!v.key.empty()) label["key"] = v.key;
        label["fontSize"] = 30;
        label["wrap"] = true;
        add(text, std::move(label));
        o["children"].push(std::move(text));
        return o;
    }

    // Builds the canvas root anew and takes over the panels gathered by volumes. The name must
    // stay "HintCanvas", because the hint triggers' paths start with it.
    JsonValue hintCanvas(JsonValue hints) {
        JsonValue c = object("HintCanvas");
        add(c, component("RectTransform"));
        JsonValue canvas = component("Canvas");
        canvas["sortingOrder"] = 5;
        add(c, std::move(canvas));
        c["children"] = std::move(hints["children"]);
        return c;
    }

    // The level manager's star limits: "<= 1:30" is (1, 30); "< 2:00" is (2, -0.001), which its
    // rule (fewer minutes, or the same minutes and seconds at most the limit) reads as "under
    // two minutes" exactly.
    static void limitFields(const std::optional<StarLimit>& l, double& minutes, double& seconds) {
        // Without a limit the caller's zeros stay as they are.
        if (!l) return;
        minutes = l->minutes;
        seconds = l->strict ? double(l->seconds) - 0.001 : double(l->seconds);
    }

    JsonValue gameManager(const JsonValue& killZones) {
        const LevelSettings& s = course.level;
        JsonValue o = object("GameManager");
        JsonValue gm = component("GameManager");
        gm["levelName"] = s.levelName;
        gm["leveltime"] = s.leveltime;
        gm["leveltimes"] = s.leveltimes;
        double m0 = 0, s0 = 0, m1 = 0, s1 = 0;
        limitFields(s.three, m0, s0);
        limitFields(s.two, m1, s1);
        // The extra star stores a time the menu rates three stars: the three-star limit itself,
        // or for "under m:ss" the whole second before it.
        double m2 = m0, s2 = s0;
        if (s.three && s.three->strict) {
            // For "under 2:00", 120 seconds give 119, stored as 1 minute 59. For "under 1:30.5",
            // 90.5 rounds up to 91 and gives 90, stored as 1:30.
            const double t = std::ceil(s.three->totalSeconds()) - 1.0;
            m2 = std::floor(t / 60.0);
            s2 = t - m2 * 60.0;
        }
        // The two arrays are read side by side: first the three-star limit, then the two-star one,
        // then the extra star's time.
        gm["levelMinute"] = JsonValue::Array{m0, m1, m2};
        gm["levelSecond"] = JsonValue::Array{s0, s1, s2};
        gm["delivery"] = s.delivery;
        gm["tutorial"] = s.tutorial;
        gm["time"] = s.time;
        gm["achievID"] = s.achievID;
        gm["leaderID"] = s.leaderID;
        gm["freeRunMode"] = false;
        gm["triggers"] = "/Triggers";
        gm["killzone"] = killZones;
        // The start raised by 5 cm, the same point that player and the first network spawn use.
        gm["spawnPosition"] = vec(bp.start + Vec3(0.f, 0.05f, 0.f));
        gm["player"] = "/Player";
        // Written under the same test by which emitScene adds LevelUI, so the path does not point
        // at an object that is not there.
        if (levelInterface()) gm["playerUI"] = "/LevelUI";
        add(o, std::move(gm));
        // The scene's own network view: "CreatePlayer" calls go through it.
        JsonValue view = component("NetworkView");
        view["viewId"] = 1;
        add(o, std::move(view));
        JsonValue net = component("NetworkGameManager");
        net["enabled"] = false;
        net["player"] = "NetworkPlayer";
        // Names the first object netSpawns makes, which stands at the course's start.
        net["spawnpoint"] = "/NetSpawns/Spawn_1";
        add(o, std::move(net));
        return o;
    }

    // Where networked players appear: a row across the first piece, facing the course.
    JsonValue netSpawns() {
        JsonValue o = object("NetSpawns");
        const float r = bp.startYaw * eng::kDeg2Rad;
        // The same axes as the dressing's frames: at yaw 0, right is +x and forward +z.
        const Vec3 right(std::cos(r), 0.f, -std::sin(r)), fwd(std::sin(r), 0.f, std::cos(r));
        // Keeps the outer spawns 0.8 m inside the lane's edge and at most 1.6 m from the middle: a
        // width of 4 gives 1.2, and from 4.8 up it stays at 1.6.
        const float spread = std::min(course.width * 0.5f - 0.8f, 1.6f);
        const Vec3 offsets[4] = {Vec3(0.f), right * spread, -right * spread, -fwd * 1.2f};
        for (int i = 0; i < 4; ++i) {
            JsonValue s = object("Spawn_" + std::to_string(i + 1));
            place(s, bp.start + offsets[i] + Vec3(0.f, 0.05f, 0.f), bp.startYaw);
            o["children"].push(std::move(s));
        }
        return o;
    }

    // Records the route and the course's terms as data on one component: where each move begins
    // and ends, its kind, heading and piece, then the finish and the star limits.
    JsonValue route(const std::string& courseFile) {
        JsonValue o = object("Route");
        JsonValue r = component("CourseRoute");
        JsonValue points = JsonValue::array();
        for (const RoutePoint& p : bp.route) {
            JsonValue j;
            j["position"] = vec(p.position);
            j["end"] = vec(p.end);
            j["move"] = std::string(moveName(p.move));
            // Present just when the point has a base move, so its absence says that there is none.
            if (p.baseMove) j["base"] = std::string(moveName(*p.baseMove));
            j["yaw"] = p.yaw;
            j["piece"] = p.piece;
            points.push(std::move(j));
        }
        r["points"] = std::move(points);
        r["finish"] = vec(bp.finish);
        r["startYaw"] = bp.startYaw;
        r["course"] = courseFile;
        const LevelSettings& l = course.level;
        auto text = [](const StarLimit& s) {
            char buf[32];
            // The seconds fill five places with leading zeros: one minute five gives "<= 1:05.00",
            // and a strict two minutes "< 2:00.00". "At least" is looked at before strict.
            std::snprintf(buf, sizeof buf, "%s %d:%05.2f",
                          s.atLeast  ? ">="
                          : s.strict ? "<"
                                     : "<=",
                          s.minutes, double(s.seconds));
            return std::string(buf);
        };
        if (l.three) r["threeStars"] = text(*l.three);
        if (l.two) r["twoStars"] = text(*l.two);
        if (l.tutorial) r["tutorial"] = true;
        if (l.delivery) {
            r["delivery"] = true;
            r["time"] = l.time;
        }
        add(o, std::move(r));
        return o;
    }

    // Each value comes from the course if it sets one and from the theme otherwise, field by
    // field, so a course can change the sun's colour and keep the theme's angle.
    JsonValue sun() {
        const ThemeSky& t = theme.sky;
        const SkySettings& s = course.sky;
        JsonValue o = object("Sun");
        o["rotation"] = JsonValue::Array{double(s.sunPitch.value_or(t.sunPitch)),
                                         double(s.sunYaw.value_or(t.sunYaw)), 0.0};
        JsonValue l = component("Light");
        l["color"] = colour(s.sunColor.value_or(t.sunColor));
        l["intensity"] = s.sunIntensity.value_or(t.sunIntensity);
        l["ambientIntensity"] = s.ambient.value_or(t.ambient);
        l["skyAmbient"] = colour(s.ambientSky.value_or(t.ambientSky));
        l["groundAmbient"] = colour(s.ambientGround.value_or(t.ambientGround));
        add(o, std::move(l));
        return o;
    }

    // Mixes course and theme as sun does. The keys are CourseSky's member names; farClipPlane is
    // not written here.
    JsonValue sky() {
        const ThemeSky& t = theme.sky;
        const SkySettings& s = course.sky;
        JsonValue o = object("Sky");
        JsonValue c = component("CourseSky");
        c["skyTopColor"] = colour(s.top.value_or(t.top));
        c["skyHorizonColor"] = colour(s.horizon.value_or(t.horizon));
        c["groundColor"] = colour(s.ground.value_or(t.ground));
        c["fogDensity"] = s.fog.value_or(t.fog);
        add(o, std::move(c));
        return o;
    }

    // The level's interface (clock, countdown, controls, end and pause windows) comes as one
    // prefab with the level components; without them there is none to place.
    static bool levelInterface() { return eng::ComponentRegistry::instance().has("UIController"); }

    // An instance of a prefab, with just its own place and overrides written out.
    JsonValue player() {
        JsonValue o;
        o["prefab"] = "ParkourPlayer";
        o["name"] = "Player";
        place(o, bp.start + Vec3(0.f, 0.05f, 0.f), bp.startYaw);
        // place leaves out a rotation near zero, but here it is written regardless, so the heading
        // is stated in the scene even when it is 0.
        if (!o.has("rotation")) o["rotation"] = JsonValue::Array{0.0, 0.0, 0.0};
        // Both types are needed: the handler's DieScreen and UI paths lead into LevelUI, which is
        // placed just when the interface is registered.
        if (levelInterface() && eng::ComponentRegistry::instance().has("FPPlayerDamageHandler")) {
            // The game's own damage handler, with the level's death screen, in the framework's place.
            JsonValue off = component("PlayerDamageHandler");
            off["enabled"] = false;
            add(o, std::move(off));
            JsonValue d = component("FPPlayerDamageHandler");
            d["FallImpactSounds"] = JsonValue::Array{"land_1", "land_2"};
            d["DeathSound"] = "death";
            d["DieScreen"] = "/LevelUI/DeathScreen";
            d["UI"] = "/LevelUI/HUD";
            add(o, std::move(d));
        }
        return o;
    }

    JsonValue levelUI() {
        JsonValue o;
        o["prefab"] = "LevelUI";
        // The player's handler and the game manager find the interface by this name.
        o["name"] = "LevelUI";
        return o;
    }
};

}  // namespace

// Lists the roots emitScene can make, including those it adds under a condition such as Street or
// AdManager. A new root there needs its name here as well. The list is built on first use and the
// reference stays valid.
const std::vector<std::string>& builtRootNames() {
    static const std::vector<std::string> names = {
        "Sun",       "Sky",      "Course",  "Surroundings", "Dressing",   "Props",
        "Skyline",   "Triggers", "Markers", "Collectibles", "HintCanvas", "GameManager",
        "NetSpawns", "Route",    "Player",  "Street",       "LevelUI",    "AdManager"};
    return names;
}

eng::JsonWriteStyle sceneStyle() {
    eng::JsonWriteStyle s;
    s.expand = {"objects", "children", "points"};
    // Three decimals are just enough for the 0.001 seconds that limitFields takes off a strict
    // limit; with two, "under 2:00" would round back to 2:00.
    s.decimals = 3;
    return s;
}

// Builds the whole scene in memory and returns it with the refused component types; it writes no
// file itself.
EmitResult emitScene(const Blueprint& bp, const Course& course, const Theme& theme,
                     const std::string& courseFile) {
    Emitter e{bp, course, theme, {}};
    Emitter::Level level;
    // Has to come before the roots below are pushed, since it fills the triggers, markers,
    // collectibles, hints and kill zone paths they are made from.
    e.volumes(level);
    JsonValue objects = JsonValue::array();
    objects.push(e.sun());
    objects.push(e.sky());
    objects.push(e.courseGroup());
    objects.push(e.plainGroup("Surroundings"));
    if (std::any_of(bp.blocks.begin(), bp.blocks.end(), [](const Block& b) { return b.group == "Street"; }))
        objects.push(e.plainGroup("Street"));
    for (const char* g : {"Dressing", "Props", "Skyline"})
        objects.push(e.propGroup(g));
    // Pushed even without children, because the game manager names "/Triggers" as its root. The
    // three after it appear just when something was put in them.
    objects.push(std::move(level.triggers));
    if (level.markers.has("children")) objects.push(std::move(level.markers));
    if (level.collectibles.has("children")) objects.push(std::move(level.collectibles));
    if (level.hints.has("children")) objects.push(e.hintCanvas(std::move(level.hints)));
    objects.push(e.gameManager(level.killZones));
    if (Emitter::levelInterface()) objects.push(e.levelUI());
    {
        JsonValue ads = object("AdManager");
        if (e.add(ads, e.component("AdManager"))) objects.push(std::move(ads));
    }
    objects.push(e.netSpawns());
    objects.push(e.route(courseFile));
    objects.push(e.player());
    EmitResult out;
    out.scene["builtFrom"] = courseFile;
    out.scene["note"] =
        "Made by the course builder from its course file. A rebuild replaces the objects it makes and "
        "keeps any other root object, so objects added by hand stay.";
    out.scene["objects"] = std::move(objects);
    // Taken last, after every call that may still add to the set.
    out.leftOut = std::move(e.leftOut);
    return out;
}

}  // namespace courses

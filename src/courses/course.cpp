/*
 * Turns the JSON text of a course into a Course, or into a list of messages that tell the course's
 * writer what to correct. parseCourse makes one Parser for the text; its course method walks the
 * top-level object and hands the start, level, sky and pieces parts to their own methods. Pieces
 * are checked against a table of rules per kind, and a lane's pieces go back through the same
 * code, so the nesting follows the document. The methods share the Parser's error list and mostly
 * carry on after a mistake, so one run can report many. A single entry in that list is enough to
 * withhold the course.
 */
#include "courses/course.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace courses {

namespace {

using eng::JsonValue;
using eng::Vec3;

// How a setting's value is checked and where it is stored; Parser::field has one case for each of
// these, so a new entry needs a case there too.
enum class Type { Number, Pair, Triple, Text, Flag, Side, Move, Lanes };

// One setting a piece may have. The rules are filled in by position, so a rule that needs a hint
// must also give min and max: the 0, 0 on text, side and lanes rules are fillers that nothing
// compares against. Triples have their entries checked against min and max as well.
struct FieldRule {
    std::string_view name;
    Type type;
    bool required = false;
    double min = -1e9, max = 1e9;  // numbers, and each entry of pairs
    std::string_view hint = {};    // how to write it, for the "needs" message
};

// Ties a kind to the name used in course files and to the settings it takes beyond the common
// ones.
struct PieceRule {
    PieceKind kind;
    std::string_view name;
    std::vector<FieldRule> fields;
};

// The ranges keep pieces inside what the moves can do, so a course that builds can be run.
const std::vector<PieceRule>& kindSpecs() {
    // Built on the first call and kept for the rest of the program, so the pointers findKind hands
    // out stay valid. The order here is the order in which messages list the kinds. Both bounds
    // are allowed values: a wallup of height 5.2 passes, one of 5.5 is reported.
    static const std::vector<PieceRule> specs = {
        {PieceKind::Roof,
         "roof",
         {{"size", Type::Pair, true, 0.5, 400, "[width, length]"},
          {"height", Type::Number, false, -50, 300},
          {"rise", Type::Number, false, -30, 30},
          {"base", Type::Number, false, -50, 300},
          {"walls", Type::Number, false, 0.3, 20}}},
        {PieceKind::Gap,
         "gap",
         {{"length", Type::Number, true, 0.5, 14}, {"drop", Type::Number, false, 1, 300}}},
        {PieceKind::WallRun,
         "wallrun",
         {{"side", Type::Side, true, 0, 0, "\"left\" or \"right\""},
          {"length", Type::Number, true, 3, 26},
          {"height", Type::Number, false, 2, 14},
          {"reach", Type::Number, false, 0.8, 8},
          {"drop", Type::Number, false, 1, 300}}},
        {PieceKind::WallUp,
         "wallup",
         {{"height", Type::Number, true, 4.8, 5.2}, {"length", Type::Number, false, 0.5, 60}}},
        {PieceKind::Ledge,
         "ledge",
         {{"height", Type::Number, true, 0.8, 3.2}, {"length", Type::Number, false, 0.5, 60}}},
        {PieceKind::Vault,
         "vault",
         {{"height", Type::Number, false, 1.2, 2.1}, {"length", Type::Number, false, 0.3, 6}}},
        {PieceKind::Pipe,
         "pipe",
         {{"length", Type::Number, false, 0.5, 8}, {"clearance", Type::Number, false, 1.1, 1.6}}},
        {PieceKind::Pit,
         "pit",
         {{"rise", Type::Number, true, 2, 8},
          {"depth", Type::Number, false, 0, 12},
          {"length", Type::Number, false, 1.5, 8},
          {"gapWidth", Type::Number, false, 1.6, 4}}},
        {PieceKind::Stairs,
         "stairs",
         {{"rise", Type::Number, true, -12, 12}, {"length", Type::Number, false, 1, 40}}},
        {PieceKind::Platform,
         "platform",
         {{"length", Type::Number, true, 2, 30},
          {"size", Type::Pair, false, 1, 20, "[width, length]"},
          {"offset", Type::Triple, false},
          {"speed", Type::Number, false, 0.1, 50},
          {"button", Type::Flag},
          {"drop", Type::Number, false, 1, 300}}},
        {PieceKind::Turn, "turn", {{"angle", Type::Number, true, -180, 180}}},
        {PieceKind::Checkpoint, "checkpoint", {}},
        {PieceKind::Collectible, "collectible", {{"offset", Type::Pair, false, -20, 20, "[right, up]"}}},
        {PieceKind::Hint, "hint", {{"text", Type::Text, true, 0, 0, "\"what to do\""}, {"key", Type::Text}}},
        {PieceKind::Finish, "finish", {}},
        {PieceKind::Lanes,
         "lanes",
         {{"lanes", Type::Lanes, true, 0, 0, "[{\"id\", \"offset\", \"pieces\"}, ...]"},
          {"route", Type::Text}}},
        {PieceKind::Waypoint,
         "waypoint",
         {{"offset", Type::Triple, true, -1e9, 1e9, "[right, up, forward]"}}},
        {PieceKind::Prop,
         "prop",
         {{"kind", Type::Text, true, 0, 0, "\"desk\""},
          {"offset", Type::Pair, false, -200, 200, "[right, forward]"},
          {"yaw", Type::Number, false, -360, 360}}},
        {PieceKind::Bonus,
         "bonus",
         {{"side", Type::Side, true, 0, 0, "\"left\" or \"right\""},
          {"rise", Type::Number, false, 10, 200},
          {"length", Type::Number, false, 12, 60}}},
    };
    return specs;
}

// Every piece takes these.
const std::vector<FieldRule>& commonFields() {
    // Of these, piece and id are read by Parser::piece itself before the loop over settings; they
    // are listed so that loop recognises them.
    static const std::vector<FieldRule> common = {
        {"piece", Type::Text}, {"id", Type::Text},    {"move", Type::Move},
        {"base", Type::Move},  {"dress", Type::Flag}, {"as", Type::Text},
    };
    return common;
}

// Null for an unknown name, an empty one included, which is how a piece without a kind is caught.
const PieceRule* findKind(std::string_view name) {
    for (const PieceRule& k : kindSpecs())
        if (k.name == name) return &k;
    return nullptr;
}

std::string knownKinds() {
    std::string s;
    for (const PieceRule& k : kindSpecs())
        s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}

// %g keeps bounds short in messages: 4.8 prints as 4.8, where std::to_string would give 4.800000.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Needs exactly n numbers. On failure the entries before the bad one may already be written, so
// callers must not use out unless this returned true.
bool readFloats(const JsonValue& v, float* out, std::size_t n) {
    if (!v.isArray() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v.items()[i].isNumber()) return false;
        out[i] = float(v.items()[i].asNumber());
    }
    return true;
}

// The state of one parse: the file name that starts each message, and the messages so far. An
// empty error list at the end is what makes the course valid, so a check that finds a problem has
// to go through fail.
struct Parser {
    std::string file;
    std::vector<std::string> errors;

    void fail(const std::string& where, const std::string& what) {
        // With a place this reads "file: piece 2 (gap): ...". An empty place, used for problems of
        // the course as a whole, leaves that part out.
        errors.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    std::string describe(const std::string& where, const Piece& p) const {
        return where + " (" + p.label() + ")";
    }

    // Checks one setting and stores it in the piece under the setting's own name. A value that
    // fails is reported and not stored. The plain returns of fail work because both functions
    // return void.
    void field(Piece& p, const FieldRule& rule, const JsonValue& v, const std::string& at) {
        const std::string name(rule.name);
        // Reports and returns false when x lies outside the rule's bounds; the bounds themselves
        // pass.
        auto range = [&](double x) {
            if (x < rule.min || x > rule.max) {
                fail(at, "\"" + name + "\" is " + number(x) + "; it must be between " + number(rule.min) +
                             " and " + number(rule.max));
                return false;
            }
            return true;
        };
        switch (rule.type) {
            case Type::Number:
                if (!v.isNumber()) return fail(at, "\"" + name + "\" should be a number");
                if (range(v.asNumber())) p.numbers[name] = v.asNumber();
                return;
            case Type::Pair:
            case Type::Triple: {
                // Starts at zero because a pair fills only the first two entries and the third is
                // stored as well: a roof size of [8, 12] becomes the vector (8, 12, 0).
                float f[3] = {0, 0, 0};
                const std::size_t n = rule.type == Type::Pair ? 2 : 3;
                if (!readFloats(v, f, n))
                    return fail(at, "\"" + name + "\" should be " +
                                        std::string(rule.hint.empty() ? (n == 2 ? "[a, b]" : "[x, y, z]")
                                                                      : rule.hint));
                // One entry out of range drops the whole vector, so a half-checked one is not
                // stored.
                for (std::size_t i = 0; i < n; ++i)
                    if (!range(f[i])) return;
                p.vectors[name] = Vec3(f[0], f[1], f[2]);
                return;
            }
            case Type::Text:
                if (!v.isString()) return fail(at, "\"" + name + "\" should be text");
                p.texts[name] = v.asString();
                return;
            case Type::Flag:
                if (!v.isBool()) return fail(at, "\"" + name + "\" should be true or false");
                p.flags[name] = v.asBool();
                return;
            // Kept among the texts, so it is read back with Piece::text like other text settings.
            case Type::Side:
                if (v.asString() != "left" && v.asString() != "right")
                    return fail(at, "\"" + name + "\" should be \"left\" or \"right\"");
                p.texts[name] = v.asString();
                return;
            case Type::Move: {
                // An unknown name gets the full list of moves in its message. Two settings share
                // this case: "move" fills p.move, and the other one, "base", fills p.baseMove.
                auto m = moveFromName(v.asString());
                if (!m) {
                    std::string known;
                    for (auto n : moveNames())
                        known += (known.empty() ? "" : ", ") + std::string(n);
                    return fail(
                        at, "\"" + name + "\" names no move ('" + v.asString() + "'; moves: " + known + ")");
                }
                (rule.name == "move" ? p.move : p.baseMove) = *m;
                return;
            }
            case Type::Lanes:
                lanes(p, v, at);
                return;
        }
    }

    // Reads the branches of a lanes piece. A faulty lane is reported and the loop goes on to the
    // next one, so mistakes in several lanes show up together.
    void lanes(Piece& p, const JsonValue& v, const std::string& at) {
        if (!v.isArray() || v.size() < 2) return fail(at, "\"lanes\" should list two or more lanes");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const JsonValue& l = v.items()[i];
            // Lanes are counted from 1 in messages. Once the id has been read, messages name the
            // lane by it instead, which is easier to find in the file.
            const std::string laneAt = at + ", lane " + std::to_string(i + 1);
            if (!l.isObject()) {
                fail(laneAt, "a lane should be an object with \"id\", \"offset\" and \"pieces\"");
                continue;
            }
            Lane lane;
            lane.id = l.find("id") ? l.find("id")->asString() : "";
            if (lane.id.empty()) fail(laneAt, "needs \"id\": a name for the lane");
            const std::string named = at + ", lane '" + lane.id + "'";
            const JsonValue* offset = l.find("offset");
            if (!offset || !offset->isNumber())
                fail(named, "needs \"offset\": metres to the right of the track's centre");
            else
                lane.offset = float(offset->asNumber());
            if (const JsonValue* w = l.find("width")) lane.width = float(w->asNumber());
            for (const auto& m : l.members())
                if (m.key != "id" && m.key != "offset" && m.key != "width" && m.key != "pieces")
                    fail(named, "unknown setting \"" + m.key + "\" (a lane takes id, offset, width, pieces)");
            const JsonValue* pieces = l.find("pieces");
            if (!pieces || !pieces->isArray() || pieces->size() == 0)
                fail(named, "needs \"pieces\": the lane's own list of pieces");
            else
                lane.pieces = pieceList(*pieces, named + ", ");
            p.lanes.push_back(std::move(lane));
        }
    }

    // Reads one piece in three steps: find the rules for its kind, check the settings that are
    // present, then look for required ones that are absent. It returns a piece even after an
    // error; the recorded message keeps such a piece from reaching the caller of parseCourse.
    Piece piece(const JsonValue& v, const std::string& where) {
        Piece p;
        p.where = where;
        if (!v.isObject()) {
            fail(where, "a piece should be an object such as {\"piece\": \"roof\", \"size\": [8, 12]}");
            return p;
        }
        const std::string kindName = v.find("piece") ? v.find("piece")->asString() : "";
        // Read ahead of the other settings so that messages can name the piece, even one whose
        // kind is unknown.
        if (const JsonValue* id = v.find("id")) p.id = id->asString();
        const PieceRule* rule = findKind(kindName);
        if (!rule) {
            fail(where + (p.id.empty() ? "" : " ('" + p.id + "')"),
                 kindName.empty() ? "needs \"piece\": its kind (" + knownKinds() + ")"
                                  : "unknown piece '" + kindName + "' (pieces: " + knownKinds() + ")");
            return p;
        }
        p.kind = rule->kind;
        // Must come after the id and the kind are set, since the label is made from both: "piece 3
        // (roof 'start')".
        const std::string at = describe(where, p);
        for (const auto& m : v.members()) {
            const FieldRule* fs = nullptr;
            for (const FieldRule& f : commonFields())
                if (f.name == m.key) fs = &f;
            // Searched after the common settings so that the kind's own rule wins when a name is
            // in both. That happens for "base": on a roof it is a number from -50 to 300, on other
            // kinds the name of a move.
            for (const FieldRule& f : rule->fields)
                if (f.name == m.key) fs = &f;
            if (!fs) {
                std::string takes;
                for (const FieldRule& f : rule->fields)
                    takes += (takes.empty() ? "" : ", ") + std::string(f.name);
                fail(at, "unknown setting \"" + m.key + "\" (" + std::string(rule->name) +
                             (takes.empty() ? " takes only id, move, base, dress, as" : " takes " + takes) +
                             ")");
                continue;
            }
            // Already used above to find the rules and the label.
            if (fs->name == "piece" || fs->name == "id") continue;
            field(p, *fs, m.value, at);
        }
        // Looks at whether the key is there, not at whether a value was stored, so a setting that
        // field has already rejected is not reported a second time as missing.
        for (const FieldRule& f : rule->fields)
            if (f.required && !v.has(f.name))
                fail(at, "needs \"" + std::string(f.name) + "\"" +
                             (f.hint.empty() ? "" : ": " + std::string(f.hint)));
        // "move" is a common, optional setting, so the table cannot require it for one kind; the
        // waypoint's need for it is checked here.
        if (p.kind == PieceKind::Waypoint && !p.move) fail(at, "needs \"move\": the move expected there");
        // Zero lies inside the allowed range of -180 to 180, so the range check lets it through.
        // hasNumber keeps an angle that is missing or was rejected from being taken for a zero.
        // The stairs check below works the same way for a rise within -12 to 12.
        if (p.kind == PieceKind::Turn && p.number("angle") == 0.f && p.hasNumber("angle"))
            fail(at, "\"angle\" 0 turns nothing");
        if (p.kind == PieceKind::Stairs && p.number("rise") == 0.f && p.hasNumber("rise"))
            fail(at, "\"rise\" 0 makes no stairs");
        return p;
    }

    // Keeps the file's order and yields one entry per element, faulty or not, so the numbers in
    // messages match positions in the list, counted from 1.
    std::vector<Piece> pieceList(const JsonValue& list, const std::string& prefix) {
        std::vector<Piece> out;
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(piece(list.items()[i], prefix + "piece " + std::to_string(i + 1)));
        return out;
    }

    // Copies the settings first and compares them with each other after the loop, because the keys
    // may come in any order.
    void level(Course& c, const JsonValue& v) {
        if (!v.isObject()) return fail("level", "should be an object of the level manager's settings");
        LevelSettings& l = c.level;
        for (const auto& m : v.members()) {
            const std::string& k = m.key;
            auto text = [&](std::string& out) {
                if (!m.value.isString()) return fail("level", "\"" + k + "\" should be text");
                out = m.value.asString();
            };
            // An unreadable limit leaves the optional empty, so the comparisons below skip it.
            auto limit = [&](std::optional<StarLimit>& out) {
                out = parseStarLimit(m.value.asString());
                if (!out)
                    fail("level", "\"" + k +
                                      "\" should read like \"<= 1:30\" or \"< 2:00\" (\">= 2:00\" on "
                                      "the time left of a delivery level)");
            };
            if (k == "levelName")
                text(l.levelName);
            else if (k == "leveltime")
                text(l.leveltime);
            else if (k == "leveltimes")
                text(l.leveltimes);
            else if (k == "achievID")
                text(l.achievID);
            else if (k == "leaderID")
                text(l.leaderID);
            else if (k == "tutorial")
                l.tutorial = m.value.asBool();
            else if (k == "delivery")
                l.delivery = m.value.asBool();
            else if (k == "time")
                l.time = float(m.value.asNumber());
            else if (k == "three")
                limit(l.three);
            else if (k == "two")
                limit(l.two);
            else
                fail("level", "unknown setting \"" + k +
                                  "\" (level takes levelName, leveltime, leveltimes, achievID, leaderID, "
                                  "tutorial, delivery, time, three, two)");
        }
        if (l.levelName.empty()) fail("level", "needs \"levelName\": the level's completion flag");
        // A tutorial may leave out the star limits, but limits it does give still go through the
        // checks below.
        if (!l.tutorial && (!l.three || !l.two))
            fail("level", "needs \"three\" and \"two\": the star limits (or \"tutorial\": true)");
        // The order of the two limits can only be judged when both count the same way. For elapsed
        // time three stars must not allow more than two: 1:30 against 2:00 is fine, the reverse is
        // reported. For time left it is the other way round: three stars must not ask for less.
        // Equal limits pass both tests.
        if (l.three && l.two && l.three->atLeast != l.two->atLeast)
            fail("level", "\"three\" and \"two\" should both be \">=\" (time left) or both \"<\"/\"<=\"");
        else if (l.three && l.two && !l.three->atLeast && l.three->totalSeconds() > l.two->totalSeconds())
            fail("level", "the three-star limit is slower than the two-star limit");
        else if (l.three && l.two && l.three->atLeast && l.three->totalSeconds() < l.two->totalSeconds())
            fail("level", "the three-star limit leaves less time than the two-star limit");
        // Checking the three-star limit is enough, since a two-star limit of the other sort has
        // been reported above.
        if (l.three && l.three->atLeast != l.delivery)
            fail("level", l.delivery ? "a delivery level rates the time left: write its limits as \">= m:ss\""
                                     : "\">=\" limits rate the time left, which only a delivery level has");
        if (l.delivery && l.time <= 0)
            fail("level", "a delivery level needs \"time\": the countdown's start in seconds");
    }

    // Settings that are absent are left untouched in the course's SkySettings, whose optional
    // fields let later code tell what the file set.
    void sky(Course& c, const JsonValue& v) {
        if (!v.isObject()) return fail("sky", "should be an object");
        SkySettings& s = c.sky;
        for (const auto& m : v.members()) {
            // Filled by readFloats inside colour, which reads it only after that succeeded; the
            // alpha is fixed at 1.
            float f[3];
            auto colour = [&](std::optional<eng::Color>& out) {
                if (!readFloats(m.value, f, 3)) return fail("sky", "\"" + m.key + "\" should be [r, g, b]");
                out = eng::Color(f[0], f[1], f[2], 1.f);
            };
            auto num = [&](std::optional<float>& out) {
                if (!m.value.isNumber()) return fail("sky", "\"" + m.key + "\" should be a number");
                out = float(m.value.asNumber());
            };
            if (m.key == "top")
                colour(s.top);
            else if (m.key == "horizon")
                colour(s.horizon);
            else if (m.key == "ground")
                colour(s.ground);
            else if (m.key == "sunColor")
                colour(s.sunColor);
            else if (m.key == "ambientSky")
                colour(s.ambientSky);
            else if (m.key == "ambientGround")
                colour(s.ambientGround);
            else if (m.key == "fog")
                num(s.fog);
            else if (m.key == "sunPitch")
                num(s.sunPitch);
            else if (m.key == "sunYaw")
                num(s.sunYaw);
            else if (m.key == "sunIntensity")
                num(s.sunIntensity);
            else if (m.key == "ambient")
                num(s.ambient);
            else
                fail("sky", "unknown setting \"" + m.key +
                                "\" (sky takes top, horizon, ground, fog, sunPitch, sunYaw, sunColor, "
                                "sunIntensity, ambient, ambientSky, ambientGround)");
        }
    }

    // Both parts may be left out, in which case the Course keeps the value it was made with.
    void start(Course& c, const JsonValue& v) {
        if (!v.isObject()) return fail("start", "should be {\"position\": [x, y, z], \"yaw\": degrees}");
        if (const JsonValue* p = v.find("position")) {
            float f[3];
            if (!readFloats(*p, f, 3))
                fail("start", "\"position\" should be [x, y, z]");
            else
                c.start = Vec3(f[0], f[1], f[2]);
        }
        if (const JsonValue* y = v.find("yaw")) c.startYaw = float(y->asNumber());
    }

    // Reads the top-level settings in file order, then checks what must be there. It gives a
    // course only when nothing was reported at any depth, nested lanes included.
    std::optional<Course> course(const JsonValue& doc) {
        if (!doc.isObject()) {
            fail("", "a course file is one object with \"scene\", \"theme\" and \"pieces\"");
            return std::nullopt;
        }
        Course c;
        c.file = file;
        for (const auto& m : doc.members()) {
            const std::string& k = m.key;
            if (k == "scene")
                c.scene = m.value.asString();
            else if (k == "theme")
                c.theme = m.value.asString();
            else if (k == "seed")
                c.seed = int(m.value.asNumber(1));
            else if (k == "ground")
                c.ground = float(m.value.asNumber());
            else if (k == "width") {
                c.width = float(m.value.asNumber(6));
                // The course's own settings have no rule table, so this range is written out here;
                // 2 and 40 themselves are allowed.
                if (c.width < 2 || c.width > 40) fail("width", "the track width should be 2 to 40 metres");
            } else if (k == "start")
                start(c, m.value);
            else if (k == "level")
                level(c, m.value);
            else if (k == "sky")
                sky(c, m.value);
            else if (k == "pieces") {
                if (!m.value.isArray()) fail("pieces", "should be a list of pieces");
                c.pieces = pieceList(m.value, "");
            } else
                fail("",
                     "unknown setting \"" + k +
                         "\" (a course takes scene, theme, seed, width, ground, start, level, sky, pieces)");
        }
        if (c.scene.empty()) fail("", "needs \"scene\": the name of the scene it becomes");
        if (c.theme.empty()) fail("", "needs \"theme\"");
        if (!doc.has("level")) fail("", "needs \"level\": the level manager's settings");
        // Separates an empty list from a missing key, so the writer gets one message that fits
        // rather than both.
        if (c.pieces.empty() && doc.has("pieces")) fail("pieces", "the course has no pieces");
        if (!doc.has("pieces")) fail("", "needs \"pieces\"");
        if (!errors.empty()) return std::nullopt;
        return c;
    }
};

}  // namespace

// The reverse of findKind. The view points at a string literal in the rules, so it stays valid; a
// kind without rules gets the general word "piece".
std::string_view pieceKindName(PieceKind kind) {
    for (const PieceRule& k : kindSpecs())
        if (k.kind == kind) return k.name;
    return "piece";
}

// The parser stores no defaults, so for an optional setting the file left out, the caller's
// fallback is the value that counts. Values are kept as double and narrowed to float here.
float Piece::number(std::string_view name, float fallback) const {
    auto it = numbers.find(name);
    return it == numbers.end() ? fallback : float(it->second);
}

eng::Vec3 Piece::vector(std::string_view name, eng::Vec3 fallback) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? fallback : it->second;
}

std::string Piece::text(std::string_view name, std::string fallback) const {
    auto it = texts.find(name);
    return it == texts.end() ? fallback : it->second;
}

bool Piece::flag(std::string_view name, bool fallback) const {
    auto it = flags.find(name);
    return it == flags.end() ? fallback : it->second;
}

// The kind and, where there is one, the id, as in "gap 'first'" or plain "gap".
std::string Piece::label() const {
    std::string s(pieceKindName(kind));
    if (!id.empty()) s += " '" + id + "'";
    return s;
}

// Whether a time t in seconds meets the limit. At exactly 120 s, "<= 2:00" and ">= 2:00" hold but
// "< 2:00" does not.
bool StarLimit::holds(double t) const {
    const double limit = totalSeconds();
    if (atLeast) return t >= limit;
    return strict ? t < limit : t <= limit;
}

// Reads a comparison, minutes, a colon and seconds, with spaces allowed before, between and after.
// Returns nothing for text in another form, such as "1:30" without its comparison sign.
std::optional<StarLimit> parseStarLimit(std::string_view text) {
    std::string s(text);
    StarLimit l;
    std::size_t at = 0;
    while (at < s.size() && s[at] == ' ')
        ++at;
    // The two-character signs must be tried before the plain "<": otherwise "<= 1:30" would match
    // "<" and the leftover "=" would stop the number from being read. After the spaces, at is at
    // most the text's length, where compare is still allowed and simply finds no match, so empty
    // text ends in the last branch.
    if (s.compare(at, 2, ">=") == 0) {
        l.atLeast = true;
        at += 2;
    } else if (s.compare(at, 2, "<=") == 0) {
        at += 2;
    } else if (s.compare(at, 1, "<") == 0) {
        l.strict = true;
        at += 1;
    } else {
        return std::nullopt;
    }
    int minutes = 0;
    float seconds = 0;
    int used = 0;
    // %n stores how many characters were read but does not count towards the result, hence 2. For
    // "<= 1:30", at is 2 and used becomes 5, which together reach the end of the text at 7.
    if (std::sscanf(s.c_str() + at, " %d:%f%n", &minutes, &seconds, &used) != 2) return std::nullopt;
    // Rejects leftovers such as the "s" in "< 2:00 s"; trailing spaces are fine.
    if (s.find_first_not_of(' ', at + std::size_t(used)) != std::string::npos) return std::nullopt;
    // Seconds must stay below 60, so "1:75" is refused rather than read as 2:15. Fractions such as
    // "1:30.5" are accepted.
    if (minutes < 0 || seconds < 0 || seconds >= 60) return std::nullopt;
    l.minutes = minutes;
    l.seconds = seconds;
    return l;
}

// The result holds either a course or at least one error, not both. The file argument is used for
// messages and kept in the course; nothing is opened here.
CourseParse parseCourse(std::string_view text, const std::string& file) {
    CourseParse out;
    eng::JsonParse json = eng::parseJson(text);
    if (!json.value) {
        // Broken JSON gives this one message, as there is no document to check further.
        out.errors.push_back(file + ": " + json.error);
        return out;
    }
    Parser p{file, {}};
    out.course = p.course(*json.value);
    out.errors = std::move(p.errors);
    if (!out.errors.empty()) out.course.reset();
    return out;
}

CourseParse readCourseFile(const std::string& path) {
    // Binary mode hands the bytes to the parser as they are, without the newline translation some
    // platforms do.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CourseParse out;
        // A file that cannot be opened is reported the same way as a faulty one, so callers have a
        // single error list to look at.
        out.errors.push_back(path + ": cannot be opened");
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseCourse(ss.str(), path);
}

}  // namespace courses

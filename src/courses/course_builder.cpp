/*
 * Turns course text into a scene and puts it on disk. buildCourseText works in memory: it parses,
 * finds the theme, checks props, lays out, dresses and emits, each stage using what the earlier
 * ones made. buildCourseFile wraps that with the disk work, carrying objects over from the
 * existing scene file before replacing it. Faults travel as strings in the result, and a course
 * that has one is not written.
 */
#include "courses/course_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "courses/dress.hpp"
#include "courses/emit.hpp"
#include "courses/layout.hpp"
#include "courses/prop.hpp"

namespace courses {

namespace fs = std::filesystem;
using eng::JsonValue;

namespace {

// Adds to the error list instead of stopping, so one build reports the faults of all pieces,
// including those nested in lanes. A roof whose "as" names an unknown prop gets two messages: one
// for the name, one for the kind of piece.
void checkProps(const Course& c, const std::vector<Piece>& pieces, std::vector<std::string>& errors) {
    for (const Piece& p : pieces) {
        if (p.kind == PieceKind::Prop && !Prop::known(p.text("kind"))) {
            std::string kinds;
            for (const std::string& k : Prop::kinds())
                kinds += (kinds.empty() ? "" : ", ") + k;
            errors.push_back(c.file + ": " + p.where + " (" + p.label() + "): no prop kind '" +
                             p.text("kind") + "' (props: " + kinds + ")");
        }
        const std::string as = p.text("as");
        if (!as.empty() && !Prop::known(as))
            errors.push_back(c.file + ": " + p.where + " (" + p.label() + "): \"as\" names no prop kind ('" +
                             as + "')");
        if (!as.empty() && p.kind != PieceKind::Vault && p.kind != PieceKind::Ledge &&
            p.kind != PieceKind::WallUp)
            errors.push_back(c.file + ": " + p.where + " (" + p.label() +
                             "): only a vault, a ledge or a wallup can have a prop stand in for it (\"as\")");
        for (const Lane& l : p.lanes)
            checkProps(c, l.pieces, errors);
    }
}

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Root objects of an old scene file that a rebuild keeps: those the builder does not make.
std::vector<JsonValue> handMade(const std::string& scenePath) {
    // An old file that is missing, does not parse or has no "objects" gives an empty list, not an
    // error, so a first build goes through the same path as a rebuild.
    std::vector<JsonValue> kept;
    auto text = readText(scenePath);
    if (!text) return kept;
    eng::JsonParse old = eng::parseJson(*text);
    if (!old.value) return kept;
    const JsonValue* objects = old.value->find("objects");
    if (!objects) return kept;
    const auto& built = builtRootNames();
    for (const JsonValue& o : objects->items()) {
        // An object without a name is matched by its prefab. The match is on this text alone, so
        // an object added by hand under a built name is not kept.
        const JsonValue* name = o.find("name");
        const std::string n =
            name ? name->asString() : (o.find("prefab") ? o.find("prefab")->asString() : "");
        if (std::find(built.begin(), built.end(), n) == built.end()) kept.push_back(o);
    }
    return kept;
}

// Writes beside the target and renames, so a reader never sees half a scene.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the test brings buffered write failures into the stream's state. The
        // enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            error = path + ": cannot be written";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is put together first because the remove below reuses ec and would overwrite
        // the reason.
        error = path + ": cannot be replaced (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

CourseBuild buildCourseText(std::string_view text, const std::string& file, const std::string& courseFile) {
    CourseBuild out;
    CourseParse parsed = parseCourse(text, file);
    if (!parsed.course) {
        out.errors = std::move(parsed.errors);
        return out;
    }
    const Course& c = *parsed.course;
    const Theme* found = findTheme(c.theme);
    if (!found) {
        std::string names;
        for (const std::string& n : themeNames())
            names += (names.empty() ? "" : ", ") + n;
        out.errors.push_back(file + ": no theme '" + c.theme + "' (themes: " + names + ")");
        return out;
    }
    // A copy, so that the course's own ground height applies to this build and leaves the shared
    // theme as it was.
    Theme own = *found;
    if (c.ground) own.ground = *c.ground;
    const Theme* theme = &own;
    // Layout runs even after prop faults, so both sets of messages come back together; dressing
    // and emitting wait until there are none.
    checkProps(c, c.pieces, out.errors);
    LayoutResult laid = layoutCourse(c, *theme);
    out.errors.insert(out.errors.end(), laid.errors.begin(), laid.errors.end());
    if (!out.errors.empty()) return out;
    dressCourse(laid.blueprint, c, *theme);
    EmitResult emitted = emitScene(laid.blueprint, c, *theme, courseFile);
    out.scene = std::move(emitted.scene);
    out.leftOut = std::move(emitted.leftOut);
    out.blueprint = std::move(laid.blueprint);
    // Moved last, because c refers into parsed.course and the stages above still read through it.
    out.course = std::move(parsed.course);
    return out;
}

BuildReport buildCourseFile(const std::string& coursePath, const std::string& assetsDir) {
    BuildReport r;
    auto text = readText(coursePath);
    if (!text) {
        r.errors.push_back(coursePath + ": cannot be opened");
        return r;
    }
    std::error_code ec;
    fs::path rel = fs::relative(fs::absolute(coursePath), fs::absolute(assetsDir), ec);
    // With assets as the folder, assets/courses/a.json is recorded as courses/a.json. A course
    // outside it would start with "..", so its path is recorded as given.
    const std::string courseFile =
        ec || rel.empty() || rel.native().rfind("..", 0) == 0 ? coursePath : rel.generic_string();
    CourseBuild b = buildCourseText(*text, coursePath, courseFile);
    r.leftOut = b.leftOut;
    if (!b.ok()) {
        r.errors = std::move(b.errors);
        return r;
    }
    r.scenePath = (fs::path(assetsDir) / "scenes" / (b.course->scene + ".json")).string();
    // Must be read before writeWhole replaces this same file.
    std::vector<JsonValue> kept = handMade(r.scenePath);
    r.keptByHand = int(kept.size());
    if (JsonValue::Array* objects = b.scene.find("objects")->mutableItems())
        for (JsonValue& o : kept)
            objects->push_back(std::move(o));
    std::string error;
    if (!writeWhole(r.scenePath, eng::writeJson(b.scene, sceneStyle()), error)) {
        r.errors.push_back(error);
        return r;
    }
    r.blocks = b.blueprint->blocks.size();
    r.props = b.blueprint->props.size();
    r.volumes = b.blueprint->volumes.size();
    r.routePoints = b.blueprint->route.size();
    r.ok = true;
    return r;
}

// Looks for a file named after the scene, while buildCourseFile names its output from the course's
// "scene" value, so the two names must agree for this to find it.
std::optional<std::string> courseFileFor(const std::string& sceneName, const std::string& assetsDir) {
    const fs::path p = fs::path(assetsDir) / "courses" / (sceneName + ".json");
    std::error_code ec;
    if (fs::exists(p, ec)) return p.string();
    return std::nullopt;
}

}  // namespace courses

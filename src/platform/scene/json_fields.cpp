/*
 * Moves field values between components and JSON. A component's fields() drives either visitor:
 * the writer adds each value to the node on top of its stack, and the reader looks each one up in
 * the node on top of its own. Lists and structs push a nested node for the visits inside them. A
 * value that is absent or does not fit leaves the field as it was. References are handed to a
 * callback with a cloned slot, and FieldValues uses both visitors to capture a component's state
 * and apply it again.
 */
#include "platform/scene/json_fields.hpp"

#include <limits>

#include "platform/core/log.hpp"
#include "platform/core/numbers.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

namespace eng {

// The length must match exactly. Elements are written as they are checked, so [1, "a"] fails with
// out[0] already set to 1; callers pass a scratch array and copy from it only on success.
bool jsonFloats(const Json& j, float* out, std::size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// --- writer --------------------------------------------------------------------------------

void JsonWriter::put(std::string_view n, Json v) {
    Json& t = top();
    // List elements are visited with an empty name, so inside an array the name is ignored and the
    // position carries the meaning.
    if (t.is_array())
        t.push_back(std::move(v));
    else
        t[std::string(n)] = std::move(v);
}

void JsonWriter::reference(std::string_view n, RefSlot& slot) {
    Object* o = slot.get();
    if (!o) {
        put(n, nullptr);
        return;
    }
    // In this mode the JSON holds an index into the pointer table instead of a path: the first
    // reference becomes {"@ref": 0}, the second {"@ref": 1}. An object referenced twice gets two
    // entries.
    if (m_mode == RefMode::Pointers && m_table) {
        m_table->push_back(o);
        put(n, Json{{"@ref", m_table->size() - 1}});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        put(n, go->path());
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        put(n, Json{{"object", c->gameObject().path()}, {"component", std::string(c->typeName())}});
    }
}

bool JsonWriter::beginList(std::string_view n, std::size_t&) {
    put(n, Json::array());
    Json& t = top();
    // put moved the new array into its parent, so its address is taken from there: the last
    // element of a list, or the member of that name. Later values go into this nested node, so the
    // parent does not grow and the pointer holds.
    m_stack.push_back(t.is_array() ? &t.back() : &t[std::string(n)]);
    return true;
}

bool JsonWriter::beginStruct(std::string_view n) {
    put(n, Json::object());
    Json& t = top();
    m_stack.push_back(t.is_array() ? &t.back() : &t[std::string(n)]);
    return true;
}

// --- reader --------------------------------------------------------------------------------

const Json* JsonReader::lookup(std::string_view n) {
    Level& level = m_stack.back();
    if (level.node->is_array()) {
        // The cursor moves on at each lookup, whether or not the value turns out to fit. Reading
        // [1, "x", 3] into whole numbers leaves the second element as it was and still gives 3 to
        // the third.
        if (level.next >= level.node->size()) return nullptr;
        return &(*level.node)[level.next++];
    }
    if (!level.node->is_object()) return nullptr;
    auto it = level.node->find(std::string(n));
    if (it == level.node->end()) return nullptr;
    return &*it;
}

void JsonReader::complain(std::string_view n, const char* expected) {
    Log::warn("scene",
              m_where + ": field '" + std::string(n) + "' should be " + expected + "; kept its default");
}

void JsonReader::value(std::string_view n, bool& v) {
    if (const Json* j = lookup(n)) {
        if (j->is_boolean())
            v = j->get<bool>();
        else if (j->is_number())
            v = j->get<double>() != 0;
        else
            complain(n, "true or false");
    }
}

std::optional<int> jsonWholeInt(const Json& j) {
    // Tested before the signed case because the library reports unsigned numbers as integers too.
    // A value above the int64 range, such as 18446744073709551615, would turn into -1 if
    // converted, so it is refused first.
    if (j.is_number_unsigned()) {
        std::uint64_t u = j.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::nullopt
                                                                           : wholeInt(std::int64_t(u));
    }
    if (j.is_number_integer()) return wholeInt(j.get<std::int64_t>());
    if (j.is_number_float()) return wholeInt(j.get<double>());
    return std::nullopt;
}

void JsonReader::value(std::string_view n, int& v) {
    if (const Json* j = lookup(n)) {
        if (j->is_number()) {
            if (auto whole = jsonWholeInt(*j))
                v = *whole;
            else
                complain(n, "a whole number within int's range");
        } else if (j->is_boolean())
            v = j->get<bool>() ? 1 : 0;
        else
            complain(n, "a number");
    }
}

void JsonReader::value(std::string_view n, float& v) {
    if (const Json* j = lookup(n)) {
        if (j->is_number())
            v = j->get<float>();
        else
            complain(n, "a number");
    }
}

void JsonReader::value(std::string_view n, double& v) {
    if (const Json* j = lookup(n)) {
        if (j->is_number())
            v = j->get<double>();
        else
            complain(n, "a number");
    }
}

void JsonReader::value(std::string_view n, std::string& v) {
    if (const Json* j = lookup(n)) {
        // Scalars are accepted as text, so 7 becomes "7" and true becomes "true". An explicit null
        // empties the string, whereas a missing key leaves it alone.
        if (j->is_string())
            v = j->get<std::string>();
        else if (j->is_number_integer())
            v = std::to_string(j->get<long long>());
        else if (j->is_number() || j->is_boolean())
            v = j->dump();
        else if (j->is_null())
            v.clear();
        else
            complain(n, "text");
    }
}

template <std::size_t N>
bool JsonReader::readFloats(std::string_view n, float (&out)[N]) {
    // Fills the caller's scratch array rather than the vector itself, so a list with one bad
    // element changes no component of the field.
    const Json* j = lookup(n);
    if (!j) return false;
    if (!jsonFloats(*j, out, N)) {
        complain(n, N == 2 ? "[x, y]" : (N == 3 ? "[x, y, z]" : "a list of four numbers"));
        return false;
    }
    return true;
}

void JsonReader::value(std::string_view n, Vec2& v) {
    float f[2];
    if (readFloats(n, f)) v = {f[0], f[1]};
}

void JsonReader::value(std::string_view n, Vec3& v) {
    float f[3];
    if (readFloats(n, f)) v = {f[0], f[1], f[2]};
}

void JsonReader::value(std::string_view n, Vec4& v) {
    float f[4];
    if (readFloats(n, f)) v = {f[0], f[1], f[2], f[3]};
}

void JsonReader::value(std::string_view n, Quat& v) {
    const Json* j = lookup(n);
    if (!j) return;
    float f[4];
    // The file puts w last while the constructor takes it first: [0, 0, 0, 1] becomes Quat(1, 0,
    // 0, 0), the identity. Normalizing brings hand-written or rounded values back to unit length.
    // The length check tells this form from three Euler angles.
    if (jsonFloats(*j, f, 4))
        v = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
    else if (jsonFloats(*j, f, 3))
        v = euler(f[0], f[1], f[2]);
    else
        complain(n, "Euler angles [pitch, yaw, roll] or a quaternion [x, y, z, w]");
}

void JsonReader::value(std::string_view n, FieldValues& v) {
    if (const Json* j = lookup(n)) {
        // Replaces the stored set with a copy of the whole object; keys held before are not merged
        // in.
        if (j->is_object())
            v.impl().json = *j;
        else
            complain(n, "an object of field values");
    }
}

void JsonReader::reference(std::string_view n, RefSlot& slot) {
    const Json* j = lookup(n);
    if (!j) return;
    if (j->is_null()) {
        slot.clear();
        return;
    }
    if (!j->is_string() && !j->is_object()) {
        complain(n, "an object path");
        return;
    }
    // The slot lives on the visitor's stack, so a clone is handed over. The clone still refers to
    // the same handle, which must therefore stay where it is until the reference is resolved. With
    // no callback set, the field keeps its reference.
    if (m_defer) m_defer(slot.clone(), *j);
}

bool JsonReader::beginList(std::string_view n, std::size_t& size) {
    const Json* j = lookup(n);
    if (!j) return false;
    if (!j->is_array()) {
        complain(n, "a list");
        return false;
    }
    // The caller resizes its list to this length before visiting the elements. Elements that were
    // already there keep the values the file does not mention.
    size = j->size();
    m_stack.push_back({j, 0});
    return true;
}

bool JsonReader::beginStruct(std::string_view n) {
    const Json* j = lookup(n);
    if (!j) return false;
    if (!j->is_object()) {
        complain(n, "an object");
        return false;
    }
    m_stack.push_back({j, 0});
    return true;
}

// --- field values --------------------------------------------------------------------------

FieldValues::FieldValues() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
FieldValues::~FieldValues() = default;
FieldValues::FieldValues(const FieldValues& o) : m_impl(std::make_unique<Impl>(*o.m_impl)) {}
FieldValues& FieldValues::operator=(const FieldValues& o) {
    *m_impl = *o.m_impl;
    return *this;
}
// The source is left with a fresh Impl rather than a null pointer, because the other members
// dereference m_impl without a check.
FieldValues::FieldValues(FieldValues&& o) noexcept : m_impl(std::make_unique<Impl>()) {
    std::swap(m_impl, o.m_impl);
}
FieldValues& FieldValues::operator=(FieldValues&& o) noexcept {
    std::swap(m_impl, o.m_impl);
    return *this;
}

FieldValues FieldValues::fromJson(std::string_view text) {
    FieldValues v;
    // With exceptions turned off, bad text gives a discarded value, which the next line tests
    // along with valid JSON that is not an object, such as [1, 2].
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        Log::warn("scene", "field values are not a JSON object: " + std::string(text.substr(0, 80)));
    else
        v.m_impl->json = std::move(j);
    return v;
}

std::string FieldValues::toJson() const {
    return m_impl->json.dump();
}
bool FieldValues::empty() const {
    return m_impl->json.empty();
}

FieldValues FieldValues::capture(Component& component) {
    JsonWriter w;
    component.fields(w);
    FieldValues v;
    v.m_impl->json = std::move(w.result());
    return v;
}

void FieldValues::applyTo(Component& component) const {
    GameObject& owner = component.gameObject();
    // The callback runs while component.fields(r) is still visiting, so capturing the owner by
    // reference is enough.
    JsonReader r(m_impl->json, "preset on '" + owner.name + "'",
                 [&owner](std::unique_ptr<RefSlot> slot, const Json& value) {
                     // Preset references are resolved at once, from the scene's roots.
                     std::string path;
                     std::string component;
                     if (value.is_string()) path = value.get<std::string>();
                     if (value.is_object()) {
                         path = value.value("object", "");
                         component = value.value("component", "");
                     }
                     GameObject* target = owner.scene().find(path);
                     // An unknown path leaves the field's present reference untouched.
                     if (!target) return;
                     if (!component.empty()) {
                         // When the object exists but has no component of that type name,
                         // setObject receives null and clears the reference. A component of a type
                         // the handle cannot hold leaves it unchanged.
                         slot->setObject(target->getComponent(component));
                     } else {
                         slot->setFromGameObject(*target);
                     }
                 });
    component.fields(r);
}

}  // namespace eng

/*
 * Fills fields from JSON text and reports every mismatch by its path. parseDataText parses the
 * text and hands a StrictReader to the visitor, whose field calls land in the value, list and
 * struct overloads. These go through lookup, which works on the top of a stack of open objects and
 * lists and notes which keys were asked for; closing an object reports the keys left over. A
 * missing key is no error and keeps the field's present value, while a wrong type adds a message
 * and reading goes on.
 */
#include "platform/scene/data_file.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/scene/field_values.hpp"

namespace eng {

namespace {

using Json = nlohmann::json;

class StrictReader final : public Fields {
  public:
    StrictReader(const Json& root, std::vector<std::string>& errors) : m_errors(errors) {
        m_stack.push_back({&root, "", 0, {}});
    }
    bool reading() const override { return true; }
    // Keys of the object being closed that no field asked for.
    void closeObject() {
        Level& top = m_stack.back();
        if (!top.node->is_object()) return;
        for (const auto& [key, value] : top.node->items())
            if (!top.seen.count(key)) error(join(top.path, key), "is not a field here");
    }

  protected:
    void value(std::string_view n, bool& v) override {
        if (const Json* j = lookup(n)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                wrong(n, "true or false");
        }
    }
    void value(std::string_view n, int& v) override {
        if (const Json* j = lookup(n)) {
            // Decided by how the number is written: 3 passes, 3.0 is a fraction to the parser and
            // is refused.
            if (j->is_number_integer())
                v = j->get<int>();
            else
                wrong(n, "a whole number");
        }
    }
    void value(std::string_view n, float& v) override {
        // Starts from the present value, so a missing or wrong field comes back unchanged through
        // the double version.
        double d = v;
        value(n, d);
        v = float(d);
    }
    void value(std::string_view n, double& v) override {
        if (const Json* j = lookup(n)) {
            if (j->is_number())
                v = j->get<double>();
            else
                wrong(n, "a number");
        }
    }
    void value(std::string_view n, std::string& v) override {
        if (const Json* j = lookup(n)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                wrong(n, "text");
        }
    }
    void value(std::string_view n, Vec2& v) override { floats(n, &v.x, 2); }
    void value(std::string_view n, Vec3& v) override { floats(n, &v.x, 3); }
    void value(std::string_view n, Vec4& v) override { floats(n, &v.x, 4); }
    void value(std::string_view n, Quat& v) override {
        Vec3 e(0.f);
        if (floats(n, &e.x, 3)) v = euler(e);
    }
    void value(std::string_view n, FieldValues& v) override {
        if (const Json* j = lookup(n)) {
            // Taken over whole: keys inside this object are not checked against any field here.
            if (j->is_object())
                v = FieldValues::fromJson(j->dump());
            else
                wrong(n, "an object");
        }
    }
    void reference(std::string_view n, RefSlot&) override {
        // The lookup also marks the key as seen, so it is reported once and not again as an
        // unknown field.
        if (lookup(n)) error(pathOf(n), "names an object, which data files cannot");
    }
    bool beginList(std::string_view n, std::size_t& size) override {
        const Json* j = lookup(n);
        if (!j) return false;
        if (!j->is_array()) {
            wrong(n, "a list");
            return false;
        }
        size = j->size();
        // pathOf runs while the parent is still on top, so the new level gets its full path.
        m_stack.push_back({j, pathOf(n), 0, {}});
        return true;
    }
    // List elements have no keys, so there is nothing left over to report.
    void endList() override { m_stack.pop_back(); }
    bool beginStruct(std::string_view n) override {
        const Json* j = lookup(n);
        if (!j) return false;
        if (!j->is_object()) {
            wrong(n, "an object");
            return false;
        }
        m_stack.push_back({j, pathOf(n), 0, {}});
        return true;
    }
    void endStruct() override {
        // Must come before the pop, since it inspects the level on top.
        closeObject();
        m_stack.pop_back();
    }

  private:
    struct Level {
        const Json* node;
        std::string path;
        std::size_t next;  // next element of a list
        std::set<std::string, std::less<>> seen;
    };

    static std::string join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    // The path of what `n` names now: a key of the object on top, or the list's next element.
    std::string pathOf(std::string_view n) const {
        const Level& top = m_stack.back();
        // lookup has already moved next past the element in question, hence the minus one: while
        // the first element of "parts" is handled, next is 1 and the path reads "parts[0]".
        if (top.node->is_array()) return top.path + "[" + std::to_string(top.next - 1) + "]";
        return join(top.path, n);
    }
    const Json* lookup(std::string_view n) {
        Level& top = m_stack.back();
        // In a list the name is ignored and each call takes the next element; past the end it
        // gives null, as for a missing key.
        if (top.node->is_array()) return top.next < top.node->size() ? &(*top.node)[top.next++] : nullptr;
        if (!top.node->is_object()) return nullptr;
        auto it = top.node->find(n);
        if (it == top.node->end()) return nullptr;
        // Noted before the caller checks the type, so a key with a wrong value gets one message,
        // not two.
        top.seen.emplace(n);
        return &*it;
    }
    bool floats(std::string_view n, float* out, std::size_t count) {
        const Json* j = lookup(n);
        if (!j) return false;
        // The length and all the elements are checked before anything is written, so a bad list
        // leaves the target untouched.
        bool ok = j->is_array() && j->size() == count;
        for (std::size_t i = 0; ok && i < count; ++i)
            ok = (*j)[i].is_number();
        if (!ok) {
            wrong(n, count == 2 ? "[x, y]" : count == 3 ? "[x, y, z]" : "a list of four numbers");
            return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            out[i] = (*j)[i].get<float>();
        return true;
    }
    void wrong(std::string_view n, const char* expected) { error(pathOf(n), std::string("should be ") + expected); }
    void error(const std::string& path, const std::string& what) {
        m_errors.push_back("field '" + path + "' " + what);
    }

    std::vector<Level> m_stack;
    std::vector<std::string>& m_errors;
};

}  // namespace

bool parseDataText(std::string_view text, const DataVisitor& visit, std::vector<std::string>& errors) {
    // The false turns exceptions off: bad text gives a discarded value, tested next. The reader
    // keeps pointers into root, so root has to outlive it.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        errors.push_back(root.is_discarded() ? "not valid JSON" : "not a JSON object");
        return false;
    }
    // The list may already hold messages from earlier calls, so success means that none were
    // added. On failure, fields that were read correctly keep their new values.
    const std::size_t before = errors.size();
    StrictReader reader(root, errors);
    visit(reader);
    // The root was pushed by the constructor and has no endStruct to close it, so its unknown keys
    // are reported here.
    reader.closeObject();
    return errors.size() == before;
}

bool readDataFile(const std::string& path, const DataVisitor& visit, std::vector<std::string>& errors) {
    std::ifstream in(path);
    if (!in) {
        // The message does not name the file; the path is known to the caller.
        errors.push_back("cannot be read");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseDataText(ss.str(), visit, errors);
}

}  // namespace eng

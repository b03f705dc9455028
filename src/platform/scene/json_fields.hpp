#pragma once

// Field visitors over JSON (engine-internal: includes nlohmann/json, never seen by the game).

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/field_values.hpp"
#include "platform/scene/fields.hpp"

namespace eng {

using Json = nlohmann::json;

struct FieldValues::Impl {
    Json json = Json::object();
};

// How references are written and read.
enum class RefMode {
    Paths,     // "/A/B" or {"object":..., "component":...} (scene files, dumps, presets)
    Pointers,  // {"@ref": index} into a side table of live objects (cloning)
};

class JsonWriter final : public Fields {
  public:
    explicit JsonWriter(RefMode mode = RefMode::Paths, std::vector<Object*>* table = nullptr)
        : m_mode(mode), m_table(table) {}
    bool reading() const override { return false; }
    Json& result() { return m_root; }

  protected:
    void value(std::string_view n, bool& v) override { put(n, v); }
    void value(std::string_view n, int& v) override { put(n, v); }
    void value(std::string_view n, float& v) override { put(n, v); }
    void value(std::string_view n, double& v) override { put(n, v); }
    void value(std::string_view n, std::string& v) override { put(n, v); }
    void value(std::string_view n, Vec2& v) override { put(n, Json::array({v.x, v.y})); }
    void value(std::string_view n, Vec3& v) override { put(n, Json::array({v.x, v.y, v.z})); }
    void value(std::string_view n, Vec4& v) override { put(n, Json::array({v.x, v.y, v.z, v.w})); }
    void value(std::string_view n, Quat& v) override { put(n, Json::array({v.x, v.y, v.z, v.w})); }
    void value(std::string_view n, FieldValues& v) override { put(n, v.impl().json); }
    void reference(std::string_view n, RefSlot& slot) override;
    bool beginList(std::string_view n, std::size_t& size) override;
    void endList() override { m_stack.pop_back(); }
    bool beginStruct(std::string_view n) override;
    void endStruct() override { m_stack.pop_back(); }

  private:
    void put(std::string_view n, Json v);
    Json& top() { return m_stack.empty() ? m_root : *m_stack.back(); }

    Json m_root = Json::object();
    std::vector<Json*> m_stack;
    RefMode m_mode;
    std::vector<Object*>* m_table;
};

class JsonReader final : public Fields {
  public:
    // Resolves a reference value later (after the whole file exists); the slot stays valid
    // as long as its component lives.
    using DeferRef = std::function<void(std::unique_ptr<RefSlot> slot, const Json& value)>;

    JsonReader(const Json& root, std::string where, DeferRef defer)
        : m_where(std::move(where)), m_defer(std::move(defer)) {
        m_stack.push_back({&root, 0});
    }
    bool reading() const override { return true; }

  protected:
    void value(std::string_view n, bool& v) override;
    void value(std::string_view n, int& v) override;
    void value(std::string_view n, float& v) override;
    void value(std::string_view n, double& v) override;
    void value(std::string_view n, std::string& v) override;
    void value(std::string_view n, Vec2& v) override;
    void value(std::string_view n, Vec3& v) override;
    void value(std::string_view n, Vec4& v) override;
    void value(std::string_view n, Quat& v) override;
    void value(std::string_view n, FieldValues& v) override;
    void reference(std::string_view n, RefSlot& slot) override;
    bool beginList(std::string_view n, std::size_t& size) override;
    void endList() override { m_stack.pop_back(); }
    bool beginStruct(std::string_view n) override;
    void endStruct() override { m_stack.pop_back(); }

  private:
    struct Level {
        const Json* node;
        std::size_t next;  // next element when the node is a list
    };
    const Json* lookup(std::string_view n);
    void complain(std::string_view n, const char* expected);
    template <std::size_t N>
    bool readFloats(std::string_view n, float (&out)[N]);

    std::vector<Level> m_stack;
    std::string m_where;
    DeferRef m_defer;
};

// A JSON number as an int: whole numbers in int's range, fractions dropped; nullopt for
// anything else (never an out-of-range conversion).
std::optional<int> jsonWholeInt(const Json& j);

// Reads a JSON number list as a vector of N floats.
bool jsonFloats(const Json& j, float* out, std::size_t n);

}  // namespace eng

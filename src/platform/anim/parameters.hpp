#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace eng {

// An animation controller's parameters by name: floats, bools, ints and triggers. Game code
// writes them; the controller's transitions and motions read them. A trigger stays set until
// a transition that waits for it is taken (or it is reset).
class AnimationParameters {
  public:
    enum class Kind { Float, Bool, Int, Trigger };
    struct Parameter {
        Kind kind = Kind::Float;
        float f = 0;
        int i = 0;
        bool b = false;
    };

    AnimationParameters();
    // A copy is a set of parameters of its own (what was found in the original is not in it).
    AnimationParameters(const AnimationParameters& other);
    AnimationParameters& operator=(const AnimationParameters& other);

    void setFloat(std::string_view name, float v);
    void setBool(std::string_view name, bool v);
    void setInteger(std::string_view name, int v);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    // Unknown names read as 0 / false.
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;
    int getInteger(std::string_view name) const;
    bool getTrigger(std::string_view name) const;
    // True once per setTrigger: reads and clears.
    bool consumeTrigger(std::string_view name);

    bool has(std::string_view name) const { return m_params.find(name) != m_params.end(); }
    const std::map<std::string, Parameter, std::less<>>& parameters() const { return m_params; }
    const Parameter* find(std::string_view name) const;
    // The parameter of that name, added when missing, now of `kind` (setFloat is
    // slot(name, Kind::Float).f = v). It stays where it is for the life of these parameters.
    Parameter& slot(std::string_view name, Kind kind);

  private:
    friend class ParameterLookup;
    std::map<std::string, Parameter, std::less<>> m_params;
    std::uint64_t m_serial;  // tells these parameters from any others, even at the same address
};

// Where a parameter of some parameters was found, kept for code that reads or writes the same
// parameter every frame (a body animator, a controller's conditions): finding it again costs a
// compare instead of a search by name. Used on other parameters, it searches again.
class ParameterLookup {
  public:
    const AnimationParameters::Parameter* find(const AnimationParameters& params, std::string_view name);
    AnimationParameters::Parameter& slot(AnimationParameters& params, std::string_view name,
                                         AnimationParameters::Kind kind);

  private:
    std::uint64_t m_serial = 0;  // of the parameters searched last (0: none yet)
    std::size_t m_count = 0;     // how many they had then: a name missing then may be there now
    AnimationParameters::Parameter* m_found = nullptr;
};

// A parameter the body animators write every frame, by its name.
class NamedParameter {
  public:
    explicit NamedParameter(std::string_view name) : m_name(name) {}
    std::string_view name() const { return m_name; }
    void setFloat(AnimationParameters& params, float v) {
        m_lookup.slot(params, m_name, AnimationParameters::Kind::Float).f = v;
    }
    void setBool(AnimationParameters& params, bool v) {
        m_lookup.slot(params, m_name, AnimationParameters::Kind::Bool).b = v;
    }
    void setTrigger(AnimationParameters& params) {
        m_lookup.slot(params, m_name, AnimationParameters::Kind::Trigger).b = true;
    }
    void resetTrigger(AnimationParameters& params) {
        m_lookup.slot(params, m_name, AnimationParameters::Kind::Trigger).b = false;
    }

  private:
    std::string_view m_name;  // a literal's: outlives the parameter
    ParameterLookup m_lookup;
};

}  // namespace eng

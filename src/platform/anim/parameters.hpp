#pragma once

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

  private:
    Parameter& slot(std::string_view name, Kind kind);
    std::map<std::string, Parameter, std::less<>> m_params;
};

}  // namespace eng

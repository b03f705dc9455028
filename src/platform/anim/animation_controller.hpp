#pragma once

// A state machine of motions by layers, driven by named parameters:
//
//     AnimationController c(boneCount);
//     const int base = c.addLayer("Base");
//     c.addState(base, "Idle", idle);
//     c.addState(base, "Run", run);
//     c.addTransition(base, {.from = "Idle", .to = "Run",
//                            .conditions = {AnimCondition::greater("Speed", 0.5f)}, .blendTime = 0.2f});
//     c.update(dt, params);   // takes at most one transition a layer, advances the clocks
//     c.evaluate(params, pose);
//
// Layers are applied in order, each over the pose of the ones before it through its bone
// mask and weight, so an upper layer can move the arms while the base layer runs the legs.
// A state without a motion is empty: its layer then adds nothing, and blending into or out of
// it fades the layer's share in or out.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/motion.hpp"
#include "platform/anim/parameters.hpp"
#include "platform/anim/pose.hpp"

namespace eng {

struct AnimCondition {
    enum class Op { IsTrue, IsFalse, Greater, Less, Equals, NotEquals, Trigger };
    std::string parameter;
    Op op = Op::IsTrue;
    float value = 0;

    static AnimCondition isTrue(std::string p) { return {std::move(p), Op::IsTrue, 0}; }
    static AnimCondition isFalse(std::string p) { return {std::move(p), Op::IsFalse, 0}; }
    static AnimCondition greater(std::string p, float v) { return {std::move(p), Op::Greater, v}; }
    static AnimCondition less(std::string p, float v) { return {std::move(p), Op::Less, v}; }
    static AnimCondition equals(std::string p, int v) { return {std::move(p), Op::Equals, float(v)}; }
    static AnimCondition notEquals(std::string p, int v) { return {std::move(p), Op::NotEquals, float(v)}; }
    static AnimCondition trigger(std::string p) { return {std::move(p), Op::Trigger, 0}; }

    // Int parameters compare by their int value, others by their float (bools read 0/1).
    bool holds(const AnimationParameters& params) const { return holds(params.find(parameter)); }
    // The same, given the parameter already found (null: there is none of that name).
    bool holds(const AnimationParameters::Parameter* p) const;
};

struct AnimTransition {
    std::string from;  // "" leaves any state (but `to` itself and those in exceptFrom)
    std::string to;
    std::vector<AnimCondition> conditions;  // all must hold
    float blendTime = 0.15f;                // seconds of cross-fade
    // At or past this normalized time of the state left (cycles for a looping one); below 0
    // the transition may happen at any time.
    float exitTime = -1.f;
    std::vector<std::string> exceptFrom;
};

class AnimationController {
  public:
    explicit AnimationController(std::size_t boneCount);

    std::size_t boneCount() const { return m_boneCount; }
    int addLayer(std::string name, BoneMask mask = {}, float weight = 1.f);
    // The first state added to a layer is where the layer starts.
    void addState(int layer, std::string name, std::shared_ptr<const Motion> motion, float speed = 1.f);
    // Transitions are tried in the order added, those from any state before the others.
    // False for a layer or state name that does not exist (a mistake in the set-up).
    bool addTransition(int layer, AnimTransition transition);
    void setLayerWeight(int layer, float weight);

    // Takes the first transition whose conditions hold on each layer (triggers it waits for
    // are used up), then moves every clock on by `dt` seconds.
    void update(float dt, AnimationParameters& params);
    // The blended pose of every layer over the rest pose.
    void evaluate(const AnimationParameters& params, Pose& out) const;
    // Straight into a state with no blend.
    void play(int layer, std::string_view state);

    int layerCount() const { return int(m_layers.size()); }
    int findLayer(std::string_view name) const;
    std::string_view currentState(int layer) const;
    // The state being blended out of ("" when not blending or fading from an interrupted blend).
    std::string_view previousState(int layer) const;
    bool blending(int layer) const;
    float blendProgress(int layer) const;  // 0..1 while blending, 1 otherwise
    const MotionTime& stateTime(int layer) const;

  private:
    struct State {
        std::string name;
        std::shared_ptr<const Motion> motion;
        float speed = 1;
    };
    struct Playing {
        int state = -1;
        MotionTime time;
    };
    struct Transition {
        int from = -1;  // -1: any
        int to = 0;
        std::vector<AnimCondition> conditions;
        mutable std::vector<ParameterLookup> lookups;  // one per condition
        float blendTime = 0;
        float exitTime = -1;
        std::vector<int> exceptFrom;
    };
    struct Layer {
        std::string name;
        BoneMask mask;
        float weight = 1;
        std::vector<State> states;
        std::vector<Transition> transitions;
        Playing current, previous;
        bool blending = false;
        bool fromFrozen = false;  // blending out of a pose frozen when a blend was cut short
        Pose frozen;
        float frozenWeight = 0;
        float blendTime = 0, blendElapsed = 0;
    };

    int findState(const Layer& layer, std::string_view name) const;
    const Transition* pick(const Layer& layer, const AnimationParameters& params) const;
    void enter(Layer& layer, const Transition& t, const AnimationParameters& params);
    void advance(const Layer& layer, Playing& p, float dt, const AnimationParameters& params) const;
    // The layer's own pose and the share it has (0 for empty states).
    float sampleLayer(const Layer& layer, const AnimationParameters& params, Pose& out) const;
    float sampleState(const Layer& layer, const Playing& p, const AnimationParameters& params,
                      Pose& out) const;

    std::size_t m_boneCount;
    std::vector<Layer> m_layers;
    mutable Pose m_scratchA, m_scratchB, m_layerPose;
};

}  // namespace eng

/*
 * Runs one state machine per layer and mixes the layers' poses into a single skeleton pose.
 * update() picks at most one transition per layer, enters it, then advances the clocks; evaluate()
 * samples the result without moving time. Layers come first, then their states, then the
 * transitions, because addTransition() turns state names into indices at once. Sampling writes to
 * scratch poses shared by the whole controller, even from const methods, so two threads must not
 * evaluate the same controller together.
 */
#include "platform/anim/animation_controller.hpp"

#include <algorithm>
#include <cassert>

#include "platform/core/log.hpp"

namespace eng {

// A missing parameter reads as false and 0: IsFalse holds, IsTrue and Trigger fail, and Less than
// 0.5 holds. In the numeric comparisons bools and triggers count as 1 or 0.
bool AnimCondition::holds(const AnimationParameters::Parameter* p) const {
    const bool isInt = p && p->kind == AnimationParameters::Kind::Int;
    const float number = !p                                            ? 0.f
                         : isInt                                       ? float(p->i)
                         : p->kind == AnimationParameters::Kind::Float ? p->f
                                                                       : (p->b ? 1.f : 0.f);
    switch (op) {
        case Op::IsTrue:
            return p && p->b;
        case Op::IsFalse:
            return !p || !p->b;
        case Op::Greater:
            return number > value;
        case Op::Less:
            return number < value;
        case Op::Equals:
            // Int parameters compare as integers, with the condition's value truncated first, so
            // 2.7 matches 2.
            return isInt ? p->i == int(value) : number == value;
        case Op::NotEquals:
            return isInt ? p->i != int(value) : number != value;
        case Op::Trigger:
            // The kind is tested too, so an ordinary bool that is true does not fire a trigger
            // condition.
            return p && p->kind == AnimationParameters::Kind::Trigger && p->b;
    }
    return false;
}

AnimationController::AnimationController(std::size_t boneCount) : m_boneCount(boneCount) {
    // sampleState() fills a pose without resizing it, so these buffers need the full bone count
    // from the start.
    m_scratchA.resize(boneCount);
    m_scratchB.resize(boneCount);
    m_layerPose.resize(boneCount);
}

int AnimationController::addLayer(std::string name, BoneMask mask, float weight) {
    Layer l;
    l.name = std::move(name);
    l.mask = std::move(mask);
    l.weight = weight;
    l.frozen.resize(m_boneCount);
    m_layers.push_back(std::move(l));
    return int(m_layers.size()) - 1;
}

void AnimationController::addState(int layer, std::string name, std::shared_ptr<const Motion> motion,
                                   float speed) {
    assert(layer >= 0 && layer < layerCount());
    Layer& l = m_layers[std::size_t(layer)];
    l.states.push_back({std::move(name), std::move(motion), speed});
    // The first state added becomes the one the layer starts in.
    if (l.current.state < 0) l.current.state = 0;
}

int AnimationController::findState(const Layer& layer, std::string_view name) const {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return int(i);
    return -1;
}

int AnimationController::findLayer(std::string_view name) const {
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].name == name) return int(i);
    return -1;
}

// An empty source name means from any state, stored as -1. An unknown name in any role rejects the
// whole transition and leaves the layer unchanged.
bool AnimationController::addTransition(int layer, AnimTransition t) {
    if (layer < 0 || layer >= layerCount()) return false;
    Layer& l = m_layers[std::size_t(layer)];
    Transition out;
    out.from = t.from.empty() ? -1 : findState(l, t.from);
    out.to = findState(l, t.to);
    if ((!t.from.empty() && out.from < 0) || out.to < 0) {
        Log::error("anim", "layer " + l.name + ": no state '" + (out.to < 0 ? t.to : t.from) +
                               "' for a transition; it is left out");
        return false;
    }
    for (const std::string& name : t.exceptFrom) {
        const int s = findState(l, name);
        if (s < 0) {
            Log::error("anim", "layer " + l.name + ": no state '" + name + "' to except; left out");
            return false;
        }
        out.exceptFrom.push_back(s);
    }
    out.conditions = std::move(t.conditions);
    // pick() walks both arrays with one index, so there must be a lookup for each condition.
    out.lookups.resize(out.conditions.size());
    out.blendTime = std::max(0.f, t.blendTime);
    out.exitTime = t.exitTime;
    // From-any transitions come first, each group in the order added.
    auto firstSpecific = std::find_if(l.transitions.begin(), l.transitions.end(),
                                      [](const Transition& x) { return x.from >= 0; });
    // pick() takes the first match, so this order is the priority. Adding specific A, any X,
    // specific B, any Y gives X, Y, A, B.
    if (out.from < 0)
        l.transitions.insert(firstSpecific, std::move(out));
    else
        l.transitions.push_back(std::move(out));
    return true;
}

void AnimationController::setLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) m_layers[std::size_t(layer)].weight = clamp01(weight);
}

// The returned pointer refers into the layer's transition list, so it holds only until a
// transition is added.
const AnimationController::Transition* AnimationController::pick(const Layer& l,
                                                                 const AnimationParameters& params) const {
    const int cur = l.current.state;
    for (const Transition& t : l.transitions) {
        if (t.from >= 0 && t.from != cur) continue;
        // A from-any transition skips its own target; otherwise a condition that stays true would
        // restart that state on every update.
        if (t.from < 0 &&
            (t.to == cur || std::find(t.exceptFrom.begin(), t.exceptFrom.end(), cur) != t.exceptFrom.end()))
            continue;
        // The time is the one left by the previous update. It does not wrap, so an exit time of
        // 1.5 waits for one and a half cycles. A negative exit time means no wait.
        if (t.exitTime >= 0.f && l.current.time.normalized < t.exitTime) continue;
        bool all = true;
        for (std::size_t i = 0; all && i < t.conditions.size(); ++i) {
            const AnimCondition& c = t.conditions[i];
            all = c.holds(t.lookups[i].find(params, c.parameter));
        }
        if (all) return &t;
    }
    return nullptr;
}

void AnimationController::enter(Layer& l, const Transition& t, const AnimationParameters& params) {
    if (l.blending) {
        // Cut short: fade from the pose as it stands now, so nothing jumps.
        l.frozenWeight = sampleLayer(l, params, l.frozen);
        l.fromFrozen = true;
    } else {
        l.previous = l.current;
        l.fromFrozen = false;
    }
    l.current = Playing{t.to, {}};
    l.blendTime = t.blendTime;
    l.blendElapsed = 0;
    // A zero blend time is a straight cut: the new state shows in full at once.
    l.blending = t.blendTime > 0.f;
}

void AnimationController::advance(const Layer& l, Playing& p, float dt,
                                  const AnimationParameters& params) const {
    if (p.state < 0) return;
    const State& s = l.states[std::size_t(p.state)];
    const float scaled = dt * s.speed;
    p.time.seconds += scaled;
    if (!s.motion) {
        // Without a motion there is no length to divide by, so exit times count in seconds of the
        // state's scaled clock.
        p.time.normalized = p.time.seconds;
        return;
    }
    const float rate = s.motion->rate(params);
    if (rate > 0.f) {
        // Cycles are accumulated, not computed from total time, so a rate that changes with the
        // parameters alters the pace without making the phase jump. A rate of 1.5 at speed 2 over
        // 0.1 s adds 0.3 cycles.
        p.time.cycles += rate * scaled;
        p.time.normalized = p.time.cycles;
    } else {
        const float d = s.motion->duration();
        // A motion with no duration counts as finished, which lets an exit time of up to 1 pass.
        p.time.normalized = d > 0.f ? p.time.seconds / d : 1.f;
    }
}

void AnimationController::update(float dt, AnimationParameters& params) {
    for (Layer& l : m_layers) {
        if (l.states.empty()) continue;
        if (const Transition* t = pick(l, params)) {
            // Only the chosen transition spends its triggers; those of rejected candidates stay
            // set. Layers share the parameters, so earlier layers get first use of a trigger.
            for (const AnimCondition& c : t->conditions)
                if (c.op == AnimCondition::Op::Trigger) params.consumeTrigger(c.parameter);
            enter(l, *t, params);
        }
        advance(l, l.current, dt, params);
        if (l.blending) {
            if (!l.fromFrozen) advance(l, l.previous, dt, params);
            // The update that enters a state already moves its fade on. With a blend time of 0.2
            // and steps of 0.1, the first update shows the halfway mix and the second ends the
            // fade.
            l.blendElapsed += dt;
            if (l.blendElapsed >= l.blendTime) l.blending = false;
        }
    }
}

// Returns the weight of the sampled pose: 1 for a motion, 0 for a state without one, whose output
// is just default bones.
float AnimationController::sampleState(const Layer& l, const Playing& p, const AnimationParameters& params,
                                       Pose& out) const {
    std::fill(out.begin(), out.end(), BonePose{});
    if (p.state < 0) return 0.f;
    const State& s = l.states[std::size_t(p.state)];
    if (!s.motion) return 0.f;
    s.motion->sample(params, p.time, out);
    return 1.f;
}

float AnimationController::sampleLayer(const Layer& l, const AnimationParameters& params, Pose& out) const {
    Pose& target = m_scratchA;
    const float wTo = sampleState(l, l.current, params, target);
    if (!l.blending) {
        out = target;
        return wTo;
    }
    const float t = l.blendTime > 0.f ? clamp01(l.blendElapsed / l.blendTime) : 1.f;
    Pose& from = m_scratchB;
    float wFrom = 0.f;
    if (l.fromFrozen) {
        from = l.frozen;
        wFrom = l.frozenWeight;
    } else {
        wFrom = sampleState(l, l.previous, params, from);
    }
    // An empty side holds no pose of its own: the other side's pose fades by weight alone.
    if (wFrom <= 0.f) {
        out = target;
    } else if (wTo <= 0.f) {
        out = from;
    } else {
        out = from;
        blendPose(out, target, t);
    }
    // Fading from an empty state to a motion, a quarter of the way in, gives the motion's whole
    // pose at weight 0.25, so the layers below show through for the rest.
    return lerpUnclamped(wFrom, wTo, t);
}

void AnimationController::evaluate(const AnimationParameters& params, Pose& out) const {
    out.assign(m_boneCount, BonePose{});
    for (const Layer& l : m_layers) {
        if (l.states.empty() || l.weight <= 0.f) continue;
        // A layer at weight 0.5 whose state has faded in to 0.5 contributes 0.25. Layers apply in
        // the order added, each over the result so far.
        const float w = sampleLayer(l, params, m_layerPose) * l.weight;
        blendPose(out, m_layerPose, w, l.mask);
    }
}

// Cuts to the state at once, dropping any fade and restarting its clock even if it was already
// playing. Unknown names and layers are ignored.
void AnimationController::play(int layer, std::string_view state) {
    if (layer < 0 || layer >= layerCount()) return;
    Layer& l = m_layers[std::size_t(layer)];
    const int s = findState(l, state);
    if (s < 0) return;
    l.current = Playing{s, {}};
    l.blending = false;
}

// The view points at the stored name, so adding states or layers may leave it dangling.
std::string_view AnimationController::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = m_layers[std::size_t(layer)];
    return l.current.state < 0 ? std::string_view{}
                               : std::string_view(l.states[std::size_t(l.current.state)].name);
}

std::string_view AnimationController::previousState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = m_layers[std::size_t(layer)];
    // A fade from a frozen pose has no single state behind it, so it reports none.
    if (!l.blending || l.fromFrozen || l.previous.state < 0) return {};
    return l.states[std::size_t(l.previous.state)].name;
}

bool AnimationController::blending(int layer) const {
    return layer >= 0 && layer < layerCount() && m_layers[std::size_t(layer)].blending;
}

float AnimationController::blendProgress(int layer) const {
    if (!blending(layer)) return 1.f;
    const Layer& l = m_layers[std::size_t(layer)];
    return l.blendTime > 0.f ? clamp01(l.blendElapsed / l.blendTime) : 1.f;
}

// A bad layer index gets a shared zero time. Otherwise the reference points into the layer and
// follows its clock until layers are added.
const MotionTime& AnimationController::stateTime(int layer) const {
    static const MotionTime none{};
    if (layer < 0 || layer >= layerCount()) return none;
    return m_layers[std::size_t(layer)].current.time;
}

}  // namespace eng

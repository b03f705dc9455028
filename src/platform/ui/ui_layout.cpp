/*
 * Computes where the interface objects under a canvas lie and collects them as a flat list of
 * nodes. run sizes the canvas and starts layoutChildren, which walks down the hierarchy, placing
 * an object before its children because they are laid out inside its rectangle. Alpha,
 * interactability and clip are passed down and narrowed on the way. Positions are written back to
 * the transforms and remembered in m_written, which is how the next pass notices moves made by
 * other code.
 */
#include "platform/ui/ui_layout.hpp"

#include <cmath>

#include "platform/scene/game_object.hpp"
#include "platform/ui/canvas.hpp"

namespace eng {

namespace {

// Scene data can hold anything; a broken number lays out as 0 instead of spreading NaN.
Vec2 finite(Vec2 v) {
    return {std::isfinite(v.x) ? v.x : 0.f, std::isfinite(v.y) ? v.y : 0.f};
}

// Lines the active children up from the top or from the left and returns the cursor, which
// includes a spacing after the last one. Padding is read as x left, y right, z top, w bottom. With
// top padding 10, spacing 5 and two children 30 high, they start at 10 and 45 and the result is
// 80.
float arrangeGroup(const LayoutGroup& group, Transform& parent) {
    float cursor = group.vertical ? group.padding.z : group.padding.x;
    for (Transform* child : parent.children()) {
        GameObject& o = child->gameObject();
        auto* rt = o.getComponent<RectTransform>();
        // Inactive children take no slot, so the rest close up.
        if (!rt || !o.activeSelf()) continue;
        if (group.vertical) {
            rt->anchorMin = {group.stretchAcross ? 0.f : 0.5f, 1.f};
            rt->anchorMax = {group.stretchAcross ? 1.f : 0.5f, 1.f};
            rt->pivot = {0.5f, 1.f};
            // The anchors span the full width, so a negative sizeDelta leaves the padding free.
            // Left 20 and right 10 in a parent 100 wide give width 70 and, with the offset of 5
            // below, a child from 20 to 90.
            if (group.stretchAcross) rt->sizeDelta.x = -(group.padding.x + group.padding.y);
            rt->anchoredPosition = {(group.padding.x - group.padding.y) * 0.5f, -cursor};
            cursor += rt->sizeDelta.y + group.spacing;
        } else {
            rt->anchorMin = {0.f, group.stretchAcross ? 0.f : 0.5f};
            rt->anchorMax = {0.f, group.stretchAcross ? 1.f : 0.5f};
            rt->pivot = {0.f, 0.5f};
            if (group.stretchAcross) rt->sizeDelta.y = -(group.padding.z + group.padding.w);
            // Bottom minus top, because y points up: a larger top padding pushes the child down.
            rt->anchoredPosition = {cursor, (group.padding.w - group.padding.z) * 0.5f};
            cursor += rt->sizeDelta.x + group.spacing;
        }
    }
    return cursor;
}

}  // namespace

void UILayout::layoutChildren(Transform& parent, const Rect& parentLocal, Frame frame, float alpha,
                              bool interactable, int depth, const Rect& clip, std::vector<UiNode>& out) {
    auto* group = parent.gameObject().getComponent<LayoutGroup>();
    // Done before the loop below, which reads the anchors, sizes and positions the group writes.
    if (group && group->enabled()) {
        float end = arrangeGroup(*group, parent);
        bool any = false;
        for (Transform* child : parent.children())
            any = any || child->gameObject().activeSelf();
        // Takes off the spacing that follows the last child and adds the padding at the far end.
        group->m_extent =
            (any ? end - group->spacing : end) + (group->vertical ? group->padding.w : group->padding.y);
    }

    std::vector<UiNode> hidden;
    for (Transform* child : parent.children()) {
        GameObject& o = child->gameObject();
        if (o.destroyPending()) continue;
        // A hidden subtree is placed too (code sets and reads positions of objects in closed
        // panels), but neither drawn nor touched: its nodes go nowhere.
        std::vector<UiNode>& sink = o.activeSelf() ? out : hidden;
        Rect childLocal;
        if (auto* rt = o.getComponent<RectTransform>()) {
            // Code (a drag, a tween) moved the transform since the last layout: keep that move.
            Vec3 current = child->localPosition();
            // Without m_hasWritten the first layout would take the starting position for a move
            // and add it to anchoredPosition.
            if (rt->m_hasWritten && (current.x != rt->m_written.x || current.y != rt->m_written.y))
                rt->anchoredPosition += Vec2(current.x - rt->m_written.x, current.y - rt->m_written.y);

            // Cleaned after the move is added, so a NaN written to the transform's x or y ends
            // here as well.
            rt->anchorMin = finite(rt->anchorMin);
            rt->anchorMax = finite(rt->anchorMax);
            rt->pivot = finite(rt->pivot);
            rt->sizeDelta = finite(rt->sizeDelta);
            rt->anchoredPosition = finite(rt->anchoredPosition);
            Vec2 parentSize = parentLocal.size();
            Vec2 aMin = parentLocal.min + rt->anchorMin * parentSize;
            Vec2 aMax = parentLocal.min + rt->anchorMax * parentSize;
            // Anchors 0 and 1 in a parent 400 wide with sizeDelta -20 give 380; equal anchors span
            // nothing, so sizeDelta is the size itself.
            Vec2 size = (aMax - aMin) + rt->sizeDelta;
            Vec2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
            Vec3 local{pivotAt.x, pivotAt.y, current.z};
            if (local != current) child->setLocalPosition(local);
            rt->m_written = local;
            rt->m_hasWritten = true;
            rt->m_size = size;
            childLocal = rt->localRect();
        } else {
            // An object without a RectTransform hands its parent's rectangle on. Subtracting its
            // own offset expresses that rectangle in its coordinates, so with scale 1 its children
            // are placed as if directly in the parent.
            Vec2 offset(child->localPosition().x, child->localPosition().y);
            childLocal = {parentLocal.min - offset, parentLocal.max - offset};
        }

        Vec3 s = child->localScale();
        // Maps a local point p to origin + scale * p in canvas space. Scales multiply down the
        // tree; rotation takes no part.
        Frame childFrame{
            frame.origin + frame.scale * Vec2(child->localPosition().x, child->localPosition().y),
            frame.scale * Vec2(s.x, s.y)};
        Vec2 a = childFrame.origin + childFrame.scale * childLocal.min;
        Vec2 b = childFrame.origin + childFrame.scale * childLocal.max;
        // A negative scale swaps the corners, and Rect::contains needs min below max.
        Rect world{glm::min(a, b), glm::max(a, b)};
        if (auto* rt = o.getComponent<RectTransform>()) rt->m_world = world;

        float childAlpha = alpha;
        bool childInteractable = interactable;
        bool blocks = true;
        // Several groups on one object add up: alphas multiply, and one enabled group that says no
        // is enough.
        for (auto* g : o.getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            childAlpha *= g->alpha;
            childInteractable = childInteractable && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
        Rect childClip = clip;
        if (auto* mask = o.getComponent<RectMask>(); mask && mask->enabled()) {
            childClip.min = glm::max(clip.min, world.min);
            // Keeps an empty overlap from turning inside out: clip 0..100 with a mask at 120..150
            // gives 120..120.
            childClip.max = glm::max(childClip.min, glm::min(clip.max, world.max));
        }
        // Pushed before the children, so a parent stands ahead of its subtree in the list and
        // siblings keep their hierarchy order.
        sink.push_back({&o, world, childAlpha, childInteractable, blocks, depth, childClip});
        std::size_t before = sink.size();
        layoutChildren(*child, childLocal, childFrame, childAlpha, childInteractable, depth + 1, childClip,
                       sink);
        // Covers the whole subtree, since the flag is not passed down the recursion; the object's
        // own node already has it.
        if (!blocks)
            for (std::size_t i = before; i < sink.size(); ++i)
                sink[i].blocksRaycasts = false;
        hidden.clear();
    }
}

void UILayout::run(Canvas& canvas, Vec2 screenPixels, std::vector<UiNode>& out) {
    out.clear();
    canvas.m_scale = canvas.scaleFor(screenPixels);
    // A scale of 1.5 turns 1920 by 1080 pixels into 1280 by 720 units. The division relies on
    // scaleFor not returning 0.
    canvas.m_size = screenPixels / canvas.m_scale;
    Vec2 size = canvas.m_size;

    Transform& t = canvas.transform();
    // A canvas at the top of the hierarchy sits with its centre on the canvas-space centre,
    // so world positions of interface objects are canvas coordinates (the layout editor
    // stores them).
    if (!t.parent()) {
        Vec3 centre{size.x * 0.5f, size.y * 0.5f, 0.f};
        if (t.localPosition() != centre) t.setLocalPosition(centre);
        if (t.localScale() != Vec3(1.f)) t.setLocalScale(Vec3(1.f));
    }
    Rect local{-size * 0.5f, size * 0.5f};
    // The canvas fills the screen whatever its RectTransform asks for; the centred pivot matches
    // the local rectangle above, which runs from minus half to plus half the size.
    if (auto* rt = canvas.getComponent<RectTransform>()) {
        rt->m_size = size;
        rt->m_world = {Vec2(0.f), size};
        rt->m_written = t.localPosition();
        rt->m_hasWritten = true;
        rt->pivot = {0.5f, 0.5f};
    }
    float alpha = 1.f;
    bool interactable = true, blocks = true;
    for (auto* g : canvas.gameObject().getComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        alpha *= g->alpha;
        interactable = interactable && g->interactable;
        blocks = blocks && g->blocksRaycasts;
    }
    UiNode root{&canvas.gameObject(), {Vec2(0.f), size}, alpha, interactable, blocks, 0};
    out.push_back(root);
    // The frame starts at the canvas centre, not at the transform's position, so rectangles come
    // out right for a canvas lower in the hierarchy too.
    layoutChildren(t, local, Frame{size * 0.5f, Vec2(1.f)}, alpha, interactable, 1, root.clip, out);
    if (!blocks)
        for (auto& n : out)
            n.blocksRaycasts = false;
}

}  // namespace eng

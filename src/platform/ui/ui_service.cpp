/*
 * Turns input into calls on widgets and draws the canvases those widgets sit on. Each frame
 * routeInput() converts touches and the mouse to window pixels and passes them to pointerDown,
 * pointerMove and pointerUp, which use hitAt() to find a handler and keep it in m_presses until
 * the release. Hit tests and drawing both start with layout(), which rebuilds m_nodes, so they
 * work on the same list, read backwards for hits and forwards for drawing. Handlers can call back
 * into the service or end a press, so presses are copied and state is stored before the calls.
 * Drawing runs from a renderer overlay, or without GL through buildDrawData().
 */
#include "platform/ui/ui_service.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/detail/gl_backend.hpp"
#include "platform/ui/detail/imgui_layer.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/list_chooser.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/window/window.hpp"

namespace eng {

// Defined here so the header needs neither Dear ImGui nor GL. The layer exists from construction,
// which lets headless runs build draw data; gl stays null until attachToRenderer() finds an active
// renderer.
struct UIService::Gpu {
    explicit Gpu(const std::string& textsFile) : layer(textsFile) {}
    detail::ImGuiLayer layer;
    std::unique_ptr<detail::GlBackend> gl;
};

namespace {

// nodes() returns a reference, so a canvas without an entry needs an empty list that outlives the
// call.
const std::vector<UiNode> kNoNodes;

// The walk starts at the parent, so the canvas does not find itself. A canvas below another one is
// left out of layout, hit tests and drawing as a canvas of its own.
bool isRootCanvas(const Canvas& canvas) {
    for (Transform* t = canvas.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

}  // namespace

UIService::UIService(Engine& engine)
    : m_engine(engine), m_gpu(std::make_unique<Gpu>(engine.assetPath("localization.csv"))) {
    // The input service samples first in each frame, so the pointer is this frame's.
    m_engine.service<Input>();
}

// Defaulted here because destroying the unique_ptr needs the complete Gpu type.
UIService::~UIService() = default;

// Only a failed lookup is remembered, by the services version at which it failed. A renderer that
// was found is looked up again on each call, so no stale pointer is kept.
Renderer* UIService::renderer() const {
    if (m_noRendererAt == m_engine.servicesVersion()) return nullptr;
    Renderer* r = m_engine.findService<Renderer>();
    if (!r) m_noRendererAt = m_engine.servicesVersion();
    return r;
}

// m_screen counts only while there is no active renderer with a non-zero size.
Vec2 UIService::screenSize() const {
    if (auto* r = renderer(); r && r->active() && r->width() > 0 && r->height() > 0)
        return {float(r->width()), float(r->height())};
    return m_screen;
}

// Lowest sortingOrder first, so back() is the top canvas. The stable sort keeps canvases of equal
// order in the order they were added, which keeps drawing and hit tests in agreement.
std::vector<Canvas*> UIService::sortedCanvases() const {
    std::vector<Canvas*> out;
    for (auto& h : m_canvases)
        if (Canvas* c = h.get(); c && c->isActiveAndEnabled() && isRootCanvas(*c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// With a top-canvas scale of 2, pixel (300, 100) becomes unit (150, 50). Without a canvas the
// scale is 1 and the point passes unchanged.
Vec2 UIService::screenToCanvas(Vec2 screen) const {
    auto canvases = sortedCanvases();
    float scale = canvases.empty() ? 1.f : canvases.back()->scaleFor(screenSize());
    return screen / scale;
}

Vec2 UIService::canvasToScreen(Vec2 canvas) const {
    auto canvases = sortedCanvases();
    float scale = canvases.empty() ? 1.f : canvases.back()->scaleFor(screenSize());
    return canvas * scale;
}

// Scales each axis by its share of the reference size and flips y. A point a quarter of the way
// down a window 720 pixels high gives (1 - 0.25) * 720 = 540.
Vec2 UIService::inputToScreen(Vec2 p) const {
    Vec2 screen = screenSize();
    return {p.x / kReferenceResolution.x * screen.x, (1.f - p.y / kReferenceResolution.y) * screen.y};
}

// Adding a canvas twice has no effect.
void UIService::addCanvas(Canvas& canvas) {
    for (auto& h : m_canvases)
        if (h.get() == &canvas) return;
    m_canvases.emplace_back(&canvas);
    // Placed at once: the start steps of a freshly loaded scene run before the next layout and
    // may read or move interface objects by their world positions.
    if (isRootCanvas(canvas)) UILayout::run(canvas, screenSize(), m_nodes[&canvas]);
}

// Also sweeps out handles whose canvas is gone. The node list is keyed by address, so it must go
// too, or a later canvas at the same address would find it.
void UIService::removeCanvas(Canvas& canvas) {
    std::erase_if(m_canvases, [&](const Handle<Canvas>& h) { return !h || h.get() == &canvas; });
    m_nodes.erase(&canvas);
}

// Clearing first drops the lists of canvases that are now disabled or nested. It also ends the
// life of any reference obtained from nodes(), so callers must fetch it again afterwards.
void UIService::layout() {
    std::erase_if(m_canvases, [](const Handle<Canvas>& h) { return !h; });
    m_nodes.clear();
    Vec2 screen = screenSize();
    for (Canvas* c : sortedCanvases())
        UILayout::run(*c, screen, m_nodes[c]);
}

const std::vector<UiNode>& UIService::nodes(const Canvas& canvas) const {
    auto it = m_nodes.find(&canvas);
    return it == m_nodes.end() ? kNoNodes : it->second;
}

// Finds the front-most object under a pixel, then the handler that answers for it. The layout is
// redone on each call because handlers may have moved or hidden objects since the last one.
UIService::Hit UIService::hitAt(Vec2 screen) {
    layout();
    auto canvases = sortedCanvases();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        Canvas* canvas = *c;
        // Each canvas has its own scale, so the pixel is converted again for each; node rects and
        // clips are in canvas units.
        Vec2 p = screen / canvas->scale();
        const auto& list = m_nodes[canvas];
        // Later nodes are drawn on top, so the list is read from its end. The test comes before
        // the decrement, so the body sees size - 1 down to 0 and an empty list is skipped.
        for (std::size_t i = list.size(); i-- > 0;) {
            const UiNode& n = list[i];
            if (!n.blocksRaycasts || !n.object->activeInHierarchy() || !n.clip.contains(p)) continue;
            bool hit = false;
            for (auto& comp : n.object->components()) {
                if (!comp->isActiveAndEnabled()) continue;
                // A widget decides by its own hit shape and raycastTarget. A component that is
                // both widget and handler takes this branch only, so switching raycastTarget off
                // also stops its rect from catching the pointer.
                if (auto* w = dynamic_cast<Widget*>(comp.get())) {
                    if (w->raycastTarget && w->hit(p)) hit = true;
                } else if (dynamic_cast<PointerHandler*>(comp.get()) && n.rect.contains(p)) {
                    hit = true;
                }
                if (hit) break;
            }
            if (!hit) continue;

            // The first object hit settles the search, even if no handler is found for it:
            // whatever lies behind it stays covered.
            Hit h{n.object, nullptr, nullptr, canvas, p};
            // Climbs from the object hit to the nearest enabled handler, so a press on a child,
            // such as a label, reaches the handler above it.
            for (Transform* t = &n.object->transform(); t && !h.handler; t = t->parent()) {
                for (auto& comp : t->gameObject().components()) {
                    if (!comp->isActiveAndEnabled()) continue;
                    if (auto* handler = dynamic_cast<PointerHandler*>(comp.get())) {
                        h.handler = handler;
                        h.handlerComponent = comp.get();
                        break;
                    }
                }
                // Checked after the components, so a handler on the canvas object itself still
                // counts, but nothing above it does.
                if (&t->gameObject() == &canvas->gameObject()) break;
            }
            // A switched-off widget still takes the press, so nothing underneath gets it.
            if (h.handler && (!n.interactable || !h.handler->acceptsPointer())) {
                h.handler = nullptr;
                h.handlerComponent = nullptr;
            }
            return h;
        }
    }
    return {};
}

// The point is in the top canvas's units. It goes through pixels because hitAt() divides by the
// scale of each canvas it tries.
GameObject* UIService::raycast(Vec2 canvasPoint) {
    return hitAt(canvasToScreen(canvasPoint)).object;
}

PointerHandler* UIService::handlerAt(Vec2 canvasPoint) {
    return hitAt(canvasToScreen(canvasPoint)).handler;
}

// Starts at the parent, so handlers on the same object as `from` are not considered. The nearest
// one that wants drags wins, which picks the inner of two nested lists.
Component* UIService::dragHandlerAbove(Component& from) const {
    for (Transform* t = from.transform().parent(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (comp->isActiveAndEnabled())
                if (auto* handler = dynamic_cast<PointerHandler*>(comp.get());
                    handler && handler->wantsDrag())
                    return comp.get();
    return nullptr;
}

// Positions and delta are in canvas units, only screenPosition is in pixels. At scale 2, pixel
// (400, 200) with a last position of (190, 100) gives position (200, 100) and delta (10, 0).
// Without a press there is no delta to measure.
PointerEvent UIService::eventFor(int pointerId, Vec2 screen, Canvas* canvas, const Press* press) const {
    PointerEvent e;
    e.pointerId = pointerId;
    e.screenPosition = screen;
    float scale = canvas ? canvas->scale() : 1.f;
    e.position = screen / scale;
    if (press) {
        e.pressPosition = press->pressPosition;
        e.delta = e.position - press->last;
    } else {
        e.pressPosition = e.position;
    }
    return e;
}

void UIService::pointerDown(int pointerId, Vec2 screen) {
    // A second press with the same id means the release never arrived. The old handler gets its
    // pointerUp first, so it is not left pressed.
    if (m_presses.count(pointerId)) pointerCancel(pointerId);
    if (pointerId == kMousePointer) m_mouse = screen;

    if (ListChooser* popup = openPopupOwner()) {
        // An open list takes the next press wherever it lands.
        layout();
        Canvas* canvas = popup->gameObject().getComponentInParent<Canvas>();
        Vec2 p = screen / (canvas ? canvas->scaleFor(screenSize()) : 1.f);
        int item = popup->itemAt(p);
        // Stored without a handler but marked as over the interface: the following moves and the
        // release find this entry and reach no widget, and pointerOverUI() stays true until the
        // release.
        m_presses[pointerId] = Press{{}, {}, p, p, true};
        if (item >= 0)
            popup->pick(item);
        else
            closePopup();
        return;
    }

    Hit h = hitAt(screen);
    // Focus goes before the handler runs, so the old field has already been told when the new
    // press is delivered. A press on the focused field itself keeps it.
    if (InputField* field = focused(); field && h.handlerComponent != field) setFocus(nullptr);
    // A press that hits nothing is recorded too, with overUI false, so pointerOverUI() keeps
    // answering by where the press began even if the pointer later moves over a widget.
    Press press{Handle<Component>(h.handlerComponent), Handle<Canvas>(h.canvas), h.point, h.point,
                h.object != nullptr};
    // Stored before the handler is called, so a handler that asks the service about this pointer,
    // or cancels it, finds the press.
    m_presses[pointerId] = press;
    if (!h.handler) return;
    PointerEvent e = eventFor(pointerId, screen, h.canvas, &press);
    h.handler->pointerDown(e);
}

// With a press under way the move is a drag for the handler that took it, wherever the pointer is
// now. Hover changes are handled only for the mouse without a press.
void UIService::pointerMove(int pointerId, Vec2 screen) {
    if (pointerId == kMousePointer) m_mouse = screen;
    auto it = m_presses.find(pointerId);
    if (it != m_presses.end()) {
        // A copy: the handlers called below may end this very press.
        Press press = it->second;
        if (Component* c = press.handler.get()) {
            PointerEvent e = eventFor(pointerId, screen, press.canvas.get(), &press);
            // The distance is taken from where the press began, not from the last move, so many
            // small steps add up. It must exceed 12 units, which is 24 pixels at scale 2. A
            // handler that wants drags itself is never replaced, so the handover happens once.
            auto* handler = dynamic_cast<PointerHandler*>(c);
            if (handler && !handler->wantsDrag() &&
                distance(glm::vec3(e.position, 0.f), glm::vec3(e.pressPosition, 0.f)) > kDragThreshold)
                if (Component* dragger = dragHandlerAbove(*c)) {
                    // The press turns into a drag of the list it lies in: no click for the button.
                    handler->pointerUp(e);
                    press.handler.reset(dragger);
                    handler = dynamic_cast<PointerHandler*>(dragger);
                    // The list gets its press at the point where the pointer first went down, with
                    // no movement yet, as if it had held the press from the start.
                    PointerEvent down = e;
                    down.position = press.pressPosition;
                    down.delta = {0.f, 0.f};
                    handler->pointerDown(down);
                    // Moving `last` back makes the first drag carry the whole distance. For a
                    // press at y 100 that is now at 115, the rebuilt event has a delta of 15, not
                    // just the latest step.
                    press.last = press.pressPosition;
                    e = eventFor(pointerId, screen, press.canvas.get(), &press);
                }
            press.last = e.position;
            // The calls above may have removed the press. Assigning only to an entry that still
            // exists keeps a finished press from coming back.
            if (auto again = m_presses.find(pointerId); again != m_presses.end()) again->second = press;
            if (handler) handler->pointerDrag(e);
        }
        return;
    }
    if (pointerId != kMousePointer) return;
    // Hover for the mouse.
    Hit h = hitAt(screen);
    Component* before = m_hovered.get();
    // Moving within the same handler sends nothing; enter and exit mark only a change. A
    // switched-off widget counts as no handler, so entering it sends the exit to the previous one.
    if (before == h.handlerComponent) return;
    PointerEvent e = eventFor(pointerId, screen, h.canvas, nullptr);
    if (auto* old = dynamic_cast<PointerHandler*>(before)) old->pointerExit(e);
    m_hovered.reset(h.handlerComponent);
    if (h.handler) h.handler->pointerEnter(e);
}

// A release without a recorded press is ignored, as after a cancel.
void UIService::pointerUp(int pointerId, Vec2 screen) {
    if (pointerId == kMousePointer) m_mouse = screen;
    auto it = m_presses.find(pointerId);
    if (it == m_presses.end()) return;
    Press press = it->second;
    // Removed before the handler is called, so during pointerUp and pointerClick the service
    // already reports the pointer as released.
    m_presses.erase(it);
    Component* c = press.handler.get();
    auto* handler = dynamic_cast<PointerHandler*>(c);
    if (!handler) return;
    PointerEvent e = eventFor(pointerId, screen, press.canvas.get(), &press);
    handler->pointerUp(e);
    // A click needs the release over the widget that took the press.
    Hit h = hitAt(screen);
    // The handle is read again because pointerUp may have destroyed the component. Without the
    // null check, a dead handler and a release over nothing would compare equal.
    if (press.handler.get() && h.handlerComponent == press.handler.get()) handler->pointerClick(e);
}

// Ends the press with pointerUp but no pointerClick. No position comes with a cancel, so the last
// known one is used.
void UIService::pointerCancel(int pointerId) {
    auto it = m_presses.find(pointerId);
    if (it == m_presses.end()) return;
    Press press = it->second;
    m_presses.erase(it);
    if (auto* handler = dynamic_cast<PointerHandler*>(press.handler.get())) {
        PointerEvent e;
        e.pointerId = pointerId;
        e.position = press.last;
        e.pressPosition = press.pressPosition;
        handler->pointerUp(e);
    }
}

void UIService::click(Vec2 canvasPoint, int pointerId) {
    pressAt(canvasPoint, pointerId);
    releaseAt(canvasPoint, pointerId);
}

// Scrolls the nearest enabled ScrollRect at or above the object hit, and only that one. The sign
// is flipped: two steps with a wheelStep of 40 scroll by -80.
void UIService::wheel(Vec2 canvasPoint, float steps) {
    if (steps == 0.f) return;
    Hit h = hitAt(canvasToScreen(canvasPoint));
    if (!h.object) return;
    for (Transform* t = &h.object->transform(); t; t = t->parent())
        if (auto* scroll = t->gameObject().getComponent<ScrollRect>();
            scroll && scroll->isActiveAndEnabled()) {
            scroll->scrollBy(Vec2(-steps * scroll->wheelStep));
            return;
        }
}

// During a press the answer is the one fixed when it began, so a drag that leaves a widget still
// belongs to the interface. A touch without a press has no position to test and gives false.
bool UIService::pointerOverUI(int pointerId) {
    auto it = m_presses.find(pointerId);
    if (it != m_presses.end()) return it->second.overUI;
    if (pointerId == kMousePointer) return hitAt(m_mouse).object != nullptr;
    return false;
}

// Needs a live handler: a press on bare interface, or one taken by an open list, is over the
// interface but not captured.
bool UIService::pointerCaptured(int pointerId) const {
    auto it = m_presses.find(pointerId);
    return it != m_presses.end() && it->second.handler.get() != nullptr;
}

// A disabled field counts as unfocused, though m_focus still holds it, so it has the focus again
// if enabled before the focus moves.
InputField* UIService::focused() const {
    auto* field = dynamic_cast<InputField*>(m_focus.get());
    return field && field->isActiveAndEnabled() ? field : nullptr;
}

// Reads m_focus directly rather than focused(), so a field that was disabled meanwhile still hears
// that it lost the focus. m_focus changes before the callbacks, so focused() already gives the new
// field inside them.
void UIService::setFocus(InputField* field) {
    auto* old = dynamic_cast<InputField*>(m_focus.get());
    if (old == field) return;
    m_focus.reset(field);
    if (old) old->focusChanged(false);
    if (field) field->focusChanged(true);
    if (auto* r = renderer(); r && r->window()) r->window()->setTextInput(field != nullptr);
}

void UIService::typeText(std::string_view utf8) {
    if (InputField* field = focused()) field->insertText(utf8);
}

void UIService::pressKey(Key key) {
    if (InputField* field = focused()) field->key(key);
}

void UIService::deviceEvent(const DeviceEvent& e) {
    // Only the keyboard: the pointer and touches come through the input service, so scripted
    // and on-screen sources reach the widgets the same way.
    switch (e.type) {
        case DeviceEventType::KeyDown:
            // Only editing keys are passed on; characters arrive as TextInput events, so
            // forwarding their keys as well would deliver them twice.
            switch (e.key) {
                case Key::Backspace:
                case Key::Return:
                case Key::Escape:
                case Key::Left:
                case Key::Right:
                case Key::Home:
                case Key::End:
                case Key::Delete:
                    pressKey(e.key);
                    break;
                default:
                    break;
            }
            break;
        case DeviceEventType::TextInput:
            typeText(e.text);
            break;
        case DeviceEventType::FocusLost:
            // Iterates over a copy because pointerCancel() erases from m_presses.
            for (auto& [id, press] : std::map<int, Press>(m_presses))
                pointerCancel(id);
            break;
        default:
            break;
    }
}

// One list is open at a time; opening the same chooser again leaves it open.
void UIService::openPopup(ListChooser& chooser) {
    if (ListChooser* old = openPopupOwner(); old && old != &chooser) closePopup();
    m_popup.reset(&chooser);
}

void UIService::closePopup() {
    m_popup.reset();
}

// A chooser that is destroyed or disabled while open counts as closed, so it neither draws its
// list nor takes the next press.
ListChooser* UIService::openPopupOwner() const {
    auto* chooser = dynamic_cast<ListChooser*>(m_popup.get());
    return chooser && chooser->isActiveAndEnabled() ? chooser : nullptr;
}

// Draws the canvases back to front, then the open list over them. scaleChanged runs before each
// canvas and before the list, so the painter has the right scale when their widgets draw in canvas
// units.
UiDrawStats UIService::drawCanvases(Painter& painter, const std::function<void(float)>& scaleChanged) {
    UiDrawStats stats;
    layout();
    for (Canvas* canvas : sortedCanvases()) {
        if (scaleChanged) scaleChanged(canvas->scale());
        bool clipped = false;
        Rect clip;
        for (const UiNode& n : m_nodes[canvas]) {
            // Affects drawing only; hitAt() does not look at alpha, so an invisible object can
            // still take presses.
            if (n.alpha <= 0.f) continue;
            // An unmasked node has bounds of ±1e9. Any bound within ±1e8 therefore means that a
            // mask applies, without comparing floats for equality.
            bool masked =
                n.clip.min.x > -1e8f || n.clip.max.x < 1e8f || n.clip.min.y > -1e8f || n.clip.max.y < 1e8f;
            // A node's clip already combines the masks above it, so at most one clip is pushed at
            // a time. Neighbours with the same clip share it; a different or absent one pops it
            // first.
            if (clipped && (!masked || n.clip.min != clip.min || n.clip.max != clip.max)) {
                painter.popClip();
                clipped = false;
            }
            if (masked && !clipped) {
                painter.pushClip(n.clip);
                clip = n.clip;
                clipped = true;
            }
            painter.alpha = n.alpha;
            for (auto& comp : n.object->components()) {
                if (!comp->isActiveAndEnabled()) continue;
                if (auto* w = dynamic_cast<Widget*>(comp.get())) {
                    w->draw(painter);
                    ++stats.widgets;
                }
            }
        }
        // Pushes and pops must balance, or this canvas's mask would cut the next one.
        if (clipped) painter.popClip();
    }
    // The last node's alpha would otherwise fade the list. The list is also drawn outside any
    // clip, so masks around its chooser do not cut it.
    painter.alpha = 1.f;
    if (ListChooser* popup = openPopupOwner()) {
        Canvas* canvas = popup->gameObject().getComponentInParent<Canvas>();
        float scale = canvas ? canvas->scale() : 1.f;
        if (scaleChanged) scaleChanged(scale);
        popup->drawList(painter, m_mouse / scale);
    }
    return stats;
}

UiDrawStats UIService::draw(Painter& painter) {
    return drawCanvases(painter, {});
}

// Borrows m_screen for the length of the build and puts it back, so a size set earlier survives.
// The frame time is a fixed 1/60 s because the engine's clock is not consulted here.
UiDrawStats UIService::buildDrawData(Vec2 pixels) {
    Vec2 saved = m_screen;
    m_screen = pixels;
    ImDrawList& list = m_gpu->layer.beginFrame(pixels, 1.f / 60.f);
    std::string assets = m_engine.assetsDir();
    detail::ImGuiPainter painter(
        list, m_gpu->layer.fonts(), pixels.y, [assets](std::string_view name) -> ImTextureID {
            // No GPU: any id stands for a picture that exists.
            return detail::spritePictureExists(name, assets) ? reinterpret_cast<ImTextureID>(std::intptr_t(1))
                                                             : nullptr;
        });
    UiDrawStats stats = drawCanvases(painter, [&](float s) { painter.setScale(s); });
    ImDrawData& data = m_gpu->layer.endFrame();
    m_screen = saved;
    stats.vertices = data.TotalVtxCount;
    stats.indices = data.TotalIdxCount;
    for (int i = 0; i < data.CmdListsCount; ++i)
        stats.commands += data.CmdLists[i]->CmdBuffer.Size;
    return stats;
}

bool UIService::hasGlyphs(std::string_view utf8) {
    return m_gpu->layer.fonts().hasAll(utf8);
}

// Called each frame until an active renderer turns up; m_attached then keeps the overlay from
// being added twice.
void UIService::attachToRenderer() {
    if (m_attached) return;
    auto* r = renderer();
    if (!r || !r->active()) return;
    m_attached = true;
    m_gpu->gl = std::make_unique<detail::GlBackend>(r->glslVersion(), m_engine.assetsDir());
    // The renderer keeps the callback and may outlive this service. m_alive dies with the service,
    // so the expired pointer tells the callback not to touch `this`.
    std::weak_ptr<bool> alive = m_alive;
    r->addOverlay([alive, this](int width, int height) {
        if (!alive.expired()) drawOverlay(width, height);
    });
}

void UIService::drawOverlay(int width, int height) {
    if (!m_gpu->gl || width <= 0 || height <= 0) return;
    Vec2 pixels{float(width), float(height)};
    m_gpu->gl->prepare(m_gpu->layer.fonts());
    ImDrawList& list = m_gpu->layer.beginFrame(pixels, m_engine.time().unscaledDeltaTime());
    detail::GlBackend& gl = *m_gpu->gl;
    detail::ImGuiPainter painter(list, m_gpu->layer.fonts(), pixels.y,
                                 [&gl](std::string_view name) { return gl.texture(name); });
    drawCanvases(painter, [&](float s) { painter.setScale(s); });
    ImDrawData& data = m_gpu->layer.endFrame();
    gl.render(data, width, height);
}

void UIService::beginFrame() {
    attachToRenderer();
    routeInput();
}

// Touches go first, then the mouse press or move, its release and the wheel. A press and release
// within one frame arrive in that order and still make a click.
void UIService::routeInput() {
    auto* input = m_engine.findService<Input>();
    if (!input) return;
    // The input service speaks reference coordinates with y down; widgets get window pixels, y up.
    auto toScreen = [&](Vec2 ref) { return inputToScreen(ref); };
    for (const Touch& t : input->touches()) {
        Vec2 p = toScreen(t.position);
        switch (t.phase) {
            case TouchPhase::Began:
                pointerDown(t.fingerId, p);
                break;
            case TouchPhase::Moved:
                pointerMove(t.fingerId, p);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                pointerUp(t.fingerId, p);
                break;
            case TouchPhase::Canceled:
                pointerCancel(t.fingerId);
                break;
        }
    }
    // A captured mouse turns the view; its position means nothing to the interface.
    if (input->pointerCaptured()) return;
    Vec2 mouse = toScreen(input->pointerPosition());
    // With the mouse emulating a touch its presses arrive as that touch; the mouse itself
    // then only hovers.
    bool pressesAsTouch = input->mousePressesAsTouch();
    // A press carries its own position, so no separate move is sent with it. Otherwise a move goes
    // out only when the position changed, which spares a hit test for a resting mouse.
    if (!pressesAsTouch && input->getMouseButtonDown(MouseButton::Left)) {
        pointerDown(kMousePointer, mouse);
    } else if (mouse != m_inputMouse) {
        pointerMove(kMousePointer, mouse);
    }
    if (!pressesAsTouch && input->getMouseButtonUp(MouseButton::Left)) pointerUp(kMousePointer, mouse);
    m_inputMouse = mouse;
    if (float steps = input->getAxisRaw("Mouse ScrollWheel"); steps != 0.f)
        wheel(screenToCanvas(mouse), steps);
}

// Tried again here so that a renderer that became active after beginFrame() need not wait for the
// next frame.
void UIService::render() {
    attachToRenderer();
}

// Presses, hover, focus and the open list are dropped without calling their handlers: no
// pointerUp, pointerExit or focusChanged is sent.
void UIService::sceneCleared() {
    m_presses.clear();
    m_hovered.reset();
    m_focus.reset();
    m_popup.reset();
    std::erase_if(m_canvases, [](const Handle<Canvas>& h) { return !h; });
}

}  // namespace eng

#pragma once

// The interface layer's service: lays the canvases out, sends the pointer and touches to the
// widget under them, keeps the keyboard focus, and draws every canvas through Dear ImGui's
// draw lists in the renderer's overlay (after the 3D pass, before the swap).
//
// The pointer and touches come from the input service each frame (so scripted and device
// input reach widgets alike), or from code (tests, bots) through pointerDown/Move/Up and
// click(). Typed text and editing keys come as device events (UIService is a
// DeviceEventSink the run loop hands them to). Positions in window pixels have the origin at
// the bottom-left, y up; click() and the *At() helpers take canvas reference units.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/keys.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/widget.hpp"
#include "platform/window/device_events.hpp"

namespace eng {

class Canvas;
class InputField;
class ListChooser;
class Painter;
class Renderer;

// One laid-out object of a canvas, in drawing order.
struct UiNode {
    GameObject* object = nullptr;
    Rect rect;
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    int depth = 0;
    // What RectMasks above (and on) the object leave visible and touchable.
    Rect clip{Vec2(-1e9f), Vec2(1e9f)};
};

struct UiDrawStats {
    int widgets = 0;
    int vertices = 0;
    int indices = 0;
    int commands = 0;
};

class UIService : public Subsystem, public DeviceEventSink {
  public:
    explicit UIService(Engine& engine);
    ~UIService() override;

    // --- screen ---
    // The window's drawable size when a renderer draws; otherwise what was set (1280x720 at
    // first), so headless layouts match the reference.
    Vec2 screenSize() const;
    void setScreenSize(Vec2 pixels) { m_screen = pixels; }
    // Window pixels to the reference units of the top canvas (of the first when none).
    Vec2 screenToCanvas(Vec2 screen) const;
    Vec2 canvasToScreen(Vec2 canvas) const;
    // The input service's pointer and touch positions (reference coordinates, origin top-left,
    // y down) in window pixels, and in the top canvas's units: the interface point under them,
    // where the layout editor drags the touch buttons to.
    Vec2 inputToScreen(Vec2 inputPosition) const;
    Vec2 inputToCanvas(Vec2 inputPosition) const { return screenToCanvas(inputToScreen(inputPosition)); }

    // --- canvases ---
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // Lays out every canvas now (done before routing and drawing anyway).
    void layout();
    // Nodes of the canvases, in drawing order per canvas (after layout()).
    const std::vector<UiNode>& nodes(const Canvas& canvas) const;

    // --- pointer (window pixels) ---
    void pointerDown(int pointerId, Vec2 screen);
    void pointerMove(int pointerId, Vec2 screen);
    void pointerUp(int pointerId, Vec2 screen);
    void pointerCancel(int pointerId);
    // The mouse moving without a press (hover).
    void hover(Vec2 screen) { pointerMove(kMousePointer, screen); }
    // In canvas reference units: a press and release at one point.
    void click(Vec2 canvasPoint, int pointerId = kMousePointer);
    void pressAt(Vec2 canvasPoint, int pointerId = kMousePointer) {
        pointerDown(pointerId, canvasToScreen(canvasPoint));
    }
    void dragTo(Vec2 canvasPoint, int pointerId = kMousePointer) {
        pointerMove(pointerId, canvasToScreen(canvasPoint));
    }
    void releaseAt(Vec2 canvasPoint, int pointerId = kMousePointer) {
        pointerUp(pointerId, canvasToScreen(canvasPoint));
    }
    // True when the pointer's press began on the interface (or, for the mouse without a
    // press, when it is over it now): the game should not act on it too.
    bool pointerOverUI(int pointerId = kMousePointer);
    // Mouse-wheel steps (positive away from the user) over a canvas point: the scrolling list
    // there moves back toward its start.
    void wheel(Vec2 canvasPoint, float steps);
    // True while some widget holds this pointer (the look pad should then not turn the view).
    bool pointerCaptured(int pointerId) const;

    // The top-most object whose widget catches the pointer at `canvasPoint`, or null.
    GameObject* raycast(Vec2 canvasPoint);
    // The handler a press there would reach (null when nothing takes it).
    PointerHandler* handlerAt(Vec2 canvasPoint);

    // --- keyboard focus ---
    InputField* focused() const;
    void setFocus(InputField* field);
    void typeText(std::string_view utf8);
    void pressKey(Key key);
    // DeviceEventSink: keys, text, mouse and touch from the window.
    void deviceEvent(const DeviceEvent& event) override;

    // --- popups (a drop-down's list) ---
    void openPopup(ListChooser& chooser);
    void closePopup();
    ListChooser* openPopupOwner() const;

    // --- drawing ---
    // Every canvas through `painter`, then the open popup (headless code and tests use it).
    UiDrawStats draw(Painter& painter);
    // Builds this frame's Dear ImGui draw lists for a screen of `pixels` without touching GL.
    UiDrawStats buildDrawData(Vec2 pixels);
    // True when the fonts have a glyph for every character of `utf8` (building the atlas, and
    // adding missing characters to it, as drawing does).
    bool hasGlyphs(std::string_view utf8);

    // --- Subsystem ---
    void beginFrame() override;
    void render() override;
    void sceneCleared() override;

  private:
    struct Press {
        Handle<Component> handler;
        Handle<Canvas> canvas;
        Vec2 pressPosition{0.f};
        Vec2 last{0.f};
        bool overUI = false;
    };
    struct Hit {
        GameObject* object = nullptr;
        PointerHandler* handler = nullptr;
        Component* handlerComponent = nullptr;
        Canvas* canvas = nullptr;
        Vec2 point{0.f};
    };
    Hit hitAt(Vec2 screen);
    Component* dragHandlerAbove(Component& from) const;
    // Reference units a press may move before it becomes a drag of the list it lies in.
    static constexpr float kDragThreshold = 12.f;
    std::vector<Canvas*> sortedCanvases() const;
    PointerEvent eventFor(int pointerId, Vec2 screen, Canvas* canvas, const Press* press) const;
    UiDrawStats drawCanvases(Painter& painter, const std::function<void(float)>& scaleChanged);
    void attachToRenderer();
    void routeInput();
    void drawOverlay(int width, int height);

    struct Gpu;
    Engine& m_engine;
    Vec2 m_screen{1280.f, 720.f};
    Vec2 m_mouse{-1.f, -1.f};
    Vec2 m_inputMouse{-1.f, -1.f};
    std::vector<Handle<Canvas>> m_canvases;
    std::map<const Canvas*, std::vector<UiNode>> m_nodes;
    std::map<int, Press> m_presses;
    Handle<Component> m_hovered;
    Handle<Component> m_focus;
    Handle<Component> m_popup;
    std::unique_ptr<Gpu> m_gpu;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_attached = false;
    // The engine's renderer, or null; a lookup that found none is not repeated until the
    // engine's services change (a headless run asks every frame).
    Renderer* renderer() const;
    mutable std::uint64_t m_noRendererAt = ~std::uint64_t(0);
};

}  // namespace eng

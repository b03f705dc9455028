#pragma once

// The renderer service: draws the scene's MeshRenderers from its main Camera, lit by its
// Light, with a shadow map, fog and a sky gradient, then particle bursts, then the crosshair,
// then the overlays (the UI layer's draw lists), then the frame-time readout, then swaps.
//
// Installed only when there is a window: `engine.setService(std::make_unique<Renderer>(engine,
// window))`. Headless nothing installs it and nothing draws; `engine.service<Renderer>()`
// made without a window is inert (render() does nothing).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

class Window;
class TextureLibrary;

struct RenderSettings {
    // Texels a side; 0 picks (2048 on a GPU, 1024 on a software rasteriser), -1 turns shadows off.
    int shadowMapSize = 0;
    bool crosshair = true;
    bool frameTimeOverlay = false;
};

struct RenderStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    int meshes = 0;   // mesh renderers in the scene
    int visible = 0;  // of those, inside the camera's view and drawn
    int batches = 0;  // instanced groups in the colour pass
    int particles = 0;
    int blobShadows = 0;          // far figures whose shadow was drawn as a patch on the ground
    int shadowRenders = 0;        // 1 when the still world's shadow map was drawn this frame, 0 when kept
    int movingShadowRenders = 0;  // 1 when moving casters (bodies) were drawn over it this frame
    double cpuMs = 0;             // time spent in render() on the CPU, swap excluded
};

class Renderer : public Subsystem {
  public:
    // Inert: no window, no drawing.
    explicit Renderer(Engine& engine);
    // Draws into `window`'s GL context, which must outlive the renderer.
    Renderer(Engine& engine, Window& window);
    ~Renderer() override;

    bool active() const;
    Window* window() const { return m_window; }
    RenderSettings& settings() { return m_settings; }
    const RenderStats& stats() const { return m_stats; }
    int width() const;
    int height() const;

    // Overlays draw after the 3D pass and the crosshair, in the order added, before the
    // frame-time readout and the buffer swap. GL state when called: the default framebuffer bound, viewport
    // 0,0,w,h, depth test and face culling off, alpha blending on (src alpha, one minus src alpha), no
    // program or vertex array bound. An overlay may change state; the renderer sets what it needs again.
    // Returns an id for removeOverlay.
    using Overlay = std::function<void(int width, int height)>;
    int addOverlay(Overlay overlay);
    void removeOverlay(int id);
    // The GLSL header matching the context ("#version 330 core" or "#version 300 es"), for
    // code that brings its own shaders (the UI's ImGui backend).
    std::string glslVersion() const;

    // The next rendered frame is read back before the swap; capture() returns the last one.
    void captureNextFrame() { m_captureNext = true; }
    const Image& capture() const { return m_capture; }
    // Renders nothing by itself: saves the next rendered frame as PNG at `path`.
    void saveScreenshot(std::string path);
    bool screenshotPending() const { return !m_screenshotPath.empty(); }

    // Frame step 6.
    void render() override;
    // Draw calls since the renderer started; stats() has the last frame's.
    std::int64_t totalDrawCalls() const { return m_totalDrawCalls; }
    // Blocks until the GPU has finished the frame's work (benchmarks time whole frames).
    void waitIdle();
    // The names of the textures every level can use (see TextureLibrary).
    static const std::vector<std::string>& textureNames();

  private:
    struct Gpu;
    Engine& m_engine;
    Window* m_window = nullptr;
    std::unique_ptr<Gpu> m_gpu;
    RenderSettings m_settings;
    RenderStats m_stats;
    std::vector<std::pair<int, Overlay>> m_overlays;
    int m_nextOverlay = 1;
    bool m_captureNext = false;
    Image m_capture;
    std::string m_screenshotPath;
    std::int64_t m_totalDrawCalls = 0;
    std::vector<float> m_frameTimes;  // ms, recent frames, for the overlay
    double m_lastFrameClock = 0;
};

}  // namespace eng

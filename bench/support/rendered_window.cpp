/*
 * Opening installs a window-backed renderer as an engine service, and the destructor body swaps in
 * a windowless one before m_window is destroyed.
 */
#include "support/rendered_window.hpp"

#include <cstdlib>

#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/window/window.hpp"

namespace bench {

RenderedWindow::RenderedWindow(eng::Engine& engine) : m_engine(engine) {}

RenderedWindow::~RenderedWindow() {
    if (m_window) m_engine.setService(std::make_unique<eng::Renderer>(m_engine));
}

bool RenderedWindow::open() {
    setenv("LP_NUM_THREADS", "2", /*overwrite=*/0);
    eng::Window::useOffscreenWithoutDisplay();
    eng::WindowOptions wo;
    wo.width = 960;
    wo.height = 540;
    wo.vsync = false;
    wo.resizable = false;
    m_window = eng::Window::open(wo);
    if (!m_window) return false;
    // From here on m_window is set, so the destructor swaps the renderer back even if active()
    // returns false.
    m_renderer = &m_engine.setService(std::make_unique<eng::Renderer>(m_engine, *m_window));
    return m_renderer->active();
}

}  // namespace bench

/*
 * Turns ImGui draw data into OpenGL draw calls and owns the textures these calls refer to. The GL
 * objects are made on first use by init(), which prepare(), texture() and render() each go
 * through. In a frame, prepare() brings the font texture up to date, painting looks sprites up
 * through texture(), and render() uploads and draws the finished lists. Texture ids travel through
 * ImGui as pointer-sized integers and are turned back into GL names when drawn.
 */
#include "platform/ui/detail/gl_backend.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/render/gl_program.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/render/texture_library.hpp"

namespace eng::detail {

namespace {

constexpr std::string_view kChannel = "ui";

std::string picturePath(std::string_view name, const std::string& assetsDir) {
    return assetsDir + "/textures/" + std::string(name) + ".png";
}

bool generated(std::string_view name) {
    const auto& names = TextureLibrary::builtInNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

GLuint upload(int width, int height, const void* rgba, bool smooth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this
    // setting the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

}  // namespace

// Answers without decoding a picture or touching GL, so it needs no context.
bool spritePictureExists(std::string_view name, const std::string& assetsDir) {
    if (name.empty()) return false;
    return generated(name) || std::filesystem::exists(picturePath(name, assetsDir));
}

Image loadSpritePicture(std::string_view name, const std::string& assetsDir) {
    if (name.empty()) return {};
    std::string path = picturePath(name, assetsDir);
    // A file on disk overrides a generated texture of the same name. Whatever loadPng returns is
    // final; the generated one is not tried after it.
    if (std::filesystem::exists(path)) return loadPng(path);
    if (generated(name)) return TextureLibrary::generate(name);
    return {};
}

GlBackend::GlBackend(std::string glslVersion, std::string assetsDir)
    : m_glsl(std::move(glslVersion)), m_assets(std::move(assetsDir)) {}

GlBackend::~GlBackend() {
    // GL objects die with their context; delete them only while it is still the current one.
    if (!m_context || SDL_GL_GetCurrentContext() != m_context) return;
    for (auto& [name, id] : m_textures)
        glDeleteTextures(1, &id);
    if (m_fontTexture) glDeleteTextures(1, &m_fontTexture);
    if (m_ebo) glDeleteBuffers(1, &m_ebo);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_program) glDeleteProgram(m_program);
}

// Runs its setup once. A failed program build is remembered in m_failed, so later calls return
// false at once instead of compiling again every frame.
bool GlBackend::init() {
    if (m_program) return true;
    if (m_failed) return false;
    m_context = SDL_GL_GetCurrentContext();
    // GLSL ES version lines such as "#version 300 es" contain " es". ES fragment shaders have no
    // default float precision, so one must be declared, and it has to come after the version line.
    bool es = m_glsl.find(" es") != std::string::npos;
    std::string header = m_glsl + "\n" + (es ? "precision mediump float;\n" : "");
    std::string vertex = header +
                         "uniform mat4 uProjection;\n"
                         "layout(location = 0) in vec2 aPosition;\n"
                         "layout(location = 1) in vec2 aUV;\n"
                         "layout(location = 2) in vec4 aColor;\n"
                         "out vec2 vUV;\n"
                         "out vec4 vColor;\n"
                         "void main() {\n"
                         "    vUV = aUV;\n"
                         "    vColor = aColor;\n"
                         "    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);\n"
                         "}\n";
    std::string fragment = header +
                           "uniform sampler2D uTexture;\n"
                           "in vec2 vUV;\n"
                           "in vec4 vColor;\n"
                           "out vec4 fragColor;\n"
                           "void main() { fragColor = vColor * texture(uTexture, vUV); }\n";
    m_program = buildGlProgram(vertex, fragment, "interface", kChannel);
    if (!m_program) {
        m_failed = true;
        return false;
    }
    m_projLocation = glGetUniformLocation(m_program, "uProjection");
    m_texLocation = glGetUniformLocation(m_program, "uTexture");

    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ebo);
    // The vertex array records the attribute layout and the index buffer binding. Each attribute
    // also takes the array buffer bound at the time of its pointer call, so both buffers are bound
    // before the attributes are described.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
    // GL_TRUE maps the colour bytes 0..255 to 0..1 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          (void*)offsetof(ImDrawVert, col));
    glBindVertexArray(0);
    return true;
}

void GlBackend::prepare(FontAtlas& fonts) {
    if (!init()) return;
    // Built before the versions are compared, so characters requested since the last build reach
    // the GPU in this call.
    fonts.build();
    if (m_fontTexture && m_fontVersion == fonts.version()) return;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    fonts.atlas().GetTexDataAsRGBA32(&pixels, &w, &h);
    if (m_fontTexture) glDeleteTextures(1, &m_fontTexture);
    m_fontTexture = upload(w, h, pixels, true);
    // Draw commands copy the atlas's texture id while lists are being filled, which is why a new
    // texture has to be set here before painting.
    fonts.atlas().SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(m_fontTexture)));
    m_fontVersion = fonts.version();
}

// Each name is loaded at most once. Found pictures stay in m_textures until destruction and misses
// stay in m_unknown, so a missing sprite costs one search and one warning. A failed init() returns
// null without marking the name unknown.
ImTextureID GlBackend::texture(std::string_view name) {
    if (auto it = m_textures.find(name); it != m_textures.end())
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(it->second));
    if (m_unknown.count(name) || !init()) return nullptr;
    Image picture = loadSpritePicture(name, m_assets);
    if (picture.empty()) {
        m_unknown.insert(std::string(name));
        Log::warn(kChannel, "no picture \"" + std::string(name) + "\" for a sprite; drawing its colour");
        return nullptr;
    }
    GLuint id = upload(picture.width, picture.height, picture.pixels.data(), true);
    m_textures.emplace(std::string(name), id);
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id));
}

// Of the state set here, only the scissor test, the vertex array and the program are reset at the
// end. Blending stays on, and depth testing and culling stay off.
void GlBackend::render(const ImDrawData& data, int width, int height) {
    if (!init() || width <= 0 || height <= 0 || data.CmdListsCount == 0) return;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that it adds up as coverage: alpha 0.5 over an opaque pixel
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);

    // Pixels with the origin at the top-left, as ImGui draws.
    float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Stored column by column. For a 1280x720 display at position 0, x 0 and 1280 map to -1 and 1,
    // and y 0 and 720 map to 1 and -1, which puts y 0 at the top.
    const float projection[16] = {
        2.f / (r - l),     0, 0,   0, 0, 2.f / (t - b), 0, 0, 0, 0, -1.f, 0, (r + l) / (l - r),
        (t + b) / (b - t), 0, 1.f,
    };
    glUseProgram(m_program);
    glUniformMatrix4fv(m_projLocation, 1, GL_FALSE, projection);
    glUniform1i(m_texLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);

    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Indices count from the start of their own list's vertices, so both buffers are refilled
        // for each list before its commands are drawn.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Commands carrying a user callback are skipped, not called.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            // The clip rectangle is moved to the display's origin and cut to the target. One
            // display unit counts as one pixel; no framebuffer scale is applied.
            float x0 = std::max(cmd.ClipRect.x - l, 0.f), y0 = std::max(cmd.ClipRect.y - t, 0.f);
            float x1 = std::min(cmd.ClipRect.z - l, float(width)),
                  y1 = std::min(cmd.ClipRect.w - t, float(height));
            // An empty intersection draws nothing, and glScissor rejects negative sizes.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL measures the scissor box from the bottom: with height 720, a clip from y 100 to
            // 300 starts at 720 - 300 = 420 and is 200 high.
            glScissor(GLint(x0), GLint(float(height) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
            // Only IdxOffset is applied. ImGui leaves a command's vertex offset at zero unless the
            // backend flags announce support for it, which ImGuiLayer's constructor does not do.
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           (void*)(std::intptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }
    // A scissor test left on would also limit later glClear calls.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace eng::detail

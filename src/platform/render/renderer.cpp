/*
 * Draws the engine's current scene into a window with OpenGL. Gpu holds the GL objects and the
 * caches that outlive a frame: meshes, textures, shadow maps and the multisampled target.
 * Renderer::render gathers a draw list, culls it into instance buffers, brings the shadow maps up
 * to date, draws the world, then the 2D parts on top, and swaps last. Shadow maps are redrawn only
 * when their light view or casters change, which is why they remember what they were drawn from.
 * GL calls here need the window's context to be current, and without a window or a working Gpu
 * render returns at once.
 */
#include "platform/render/renderer.hpp"

#include "platform/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "platform/core/log.hpp"
#include "platform/render/components.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/shaders.hpp"
#include "platform/render/texture_library.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"
#include "platform/window/window.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

// Builds both stages from one named source for desktop GL or GLES. A zero program is what
// Gpu::init takes as failure.
GLuint linkProgram(const shaders::ProgramSource& src, bool gles) {
    return buildGlProgram(shaders::shaderSource(src.vertex, gles, false),
                          shaders::shaderSource(src.fragment, gles, true), src.name, "render");
}

// One mesh on the GPU. Attributes 0 to 2 come from its own vertex buffer; 3 to 8 are per instance
// and are pointed at a shared buffer by bindInstances just before a draw.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;

    // Fills the buffers, making them on the first call; a later call reuses the same names and
    // replaces the contents. The index buffer binding is part of the vertex array's state, so it
    // must be bound while the vertex array is.
    void upload(const MeshData& data) {
        if (!vao) {
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ibo);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const auto stride = GLsizei(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Locations 3 to 6 take the four columns of the model matrix, 7 the colour and 8 the
        // params. Divisor 1 moves them on once per instance. They have no pointer yet, so
        // bindInstances has to run before this array is drawn.
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        // Stays zero for a mesh without indices, and drawBatch then skips it.
        indexCount = GLsizei(data.indices.size());
    }
    void destroy() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

// Points the bound vertex array's per-instance attributes at `first` in `buffer`.
void bindInstances(GLuint buffer, std::size_t first) {
    // The instanced draw call used here has no parameter for a first instance, so the offset goes
    // into the attribute pointers instead: first = 10 makes them start 10 * sizeof(InstanceData)
    // bytes into the buffer. The pointers take the buffer bound at this moment.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(InstanceData);
    const auto stride = GLsizei(sizeof(InstanceData));
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(
            3 + i, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + i * sizeof(Vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, params)));
}

// Position in pixels, then colour. The fields are packed floats, and the overlay vertex array in
// Gpu::init reads them by this layout, so a change here needs one there.
struct OverlayVertex {
    float x, y;
    float r, g, b, a;
};

// Appends two triangles, a b d and a d e, that share the diagonal from a to d. Overlays are drawn
// with culling off, so their winding does not matter.
void addRect(std::vector<OverlayVertex>& v, float x0, float y0, float x1, float y1, Color c) {
    OverlayVertex a{x0, y0, c.r, c.g, c.b, c.a}, b{x1, y0, c.r, c.g, c.b, c.a}, d{x1, y1, c.r, c.g, c.b, c.a},
        e{x0, y1, c.r, c.g, c.b, c.a};
    v.insert(v.end(), {a, b, d, a, d, e});
}

// Lets stb_easy_font lay the text out as quads at the origin, then scales and moves them to x, y
// and splits each into two triangles. The static buffer is shared between calls, so only one
// thread may run this at a time.
void addText(std::vector<OverlayVertex>& v, float x, float y, float scale, const std::string& text, Color c) {
    static char buffer[64 * 1024];
    // stb_easy_font_print takes a pointer to non-const char, hence the copy.
    std::string copy = text;
    // A quad is four vertices of 16 bytes, so the 64 KiB buffer holds 1024 quads; the library
    // stops adding quads when it is full. The null colour is fine because the colour is taken from
    // `c` below.
    int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    struct EasyVertex {
        float x, y, z;
        unsigned char rgba[4];
    };
    auto* q = reinterpret_cast<const EasyVertex*>(buffer);
    for (int i = 0; i < quads; ++i) {
        const EasyVertex* k = q + i * 4;
        auto at = [&](int j) {
            return OverlayVertex{x + k[j].x * scale, y + k[j].y * scale, c.r, c.g, c.b, c.a};
        };
        v.insert(v.end(), {at(0), at(1), at(2), at(0), at(2), at(3)});
    }
}

// A rectangle of shadow-map texels, x0,y0 inclusive to x1,y1 exclusive; empty when x1 <= x0.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A rectangle with no height counts as empty too.
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // Grows to the smallest rectangle around both. Empty ones are left out, so adding {100, 100,
    // 120, 120} to a fresh rectangle gives just that and does not stretch it to the corner at 0,
    // 0.
    void add(const TexelRect& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
    // Grows by a margin and clips to the map. With by = 2 and size = 2048, {1, 50, 2047, 90}
    // becomes {0, 48, 2048, 92}. A rectangle wholly off the map comes out empty: x from -30 to -10
    // gives x0 = 0 and x1 = -8.
    TexelRect grownWithin(int by, int size) const {
        return {std::max(x0 - by, 0), std::max(y0 - by, 0), std::min(x1 + by, size), std::min(y1 + by, size)};
    }
};

// A depth texture the light's view is drawn into, and what was drawn, so an unchanged view
// is not drawn again.
struct ShadowMap {
    GLuint tex = 0, fbo = 0;
    int size = 0;
    // False while the texture has storage but nothing remembered as drawn into it.
    bool valid = false;
    Mat4 viewProj{0.f};
    // Which shapes the casters belong to, as made by layoutOf in render; the instance data alone
    // does not tell.
    std::vector<std::uint64_t> layout;
    std::vector<InstanceData> casters;
    // Counts the times it was drawn; the full map keeps the count of the still one it copies.
    int generation = 0;
    // Starts at -1, which no still map's generation can equal since that counts up from 0, so the
    // first full map is made from a whole copy.
    int copiedGeneration = -1;
    // Where the moving casters were drawn over the still world's shadows (the full map only).
    TexelRect movingDrawn;

    // Gives the map storage of want x want texels and does nothing when it already has it. New
    // storage has undefined contents, so `valid` is cleared first and the next `holds` says no.
    // The texture and framebuffer names are kept when only the size changes.
    void ensure(int want) {
        if (want == size && tex) return;
        valid = false;
        if (!tex) {
            glGenTextures(1, &tex);
            glGenFramebuffers(1, &fbo);
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, want, want, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear filtering together with the compare mode makes one lookup blend the results of
        // neighbouring depth comparisons, which softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        // There is no colour attachment, so drawing to and reading from colour are turned off.
        // Both settings belong to the framebuffer object and need setting only here.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::error("render", "the shadow map's framebuffer is incomplete; shadows will be missing");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        size = want;
    }
    // True when the map already shows this view of these casters in this grouping.
    bool holds(int want, const Mat4& lightVP, const std::vector<std::uint64_t>& wantLayout,
               const std::vector<InstanceData>& wantCasters) const {
        // The sizes are compared before std::equal, which would otherwise read past the end of a
        // shorter wantCasters. The instances are compared byte by byte: values that are equal but
        // stored differently, such as 0 and -0, cost a needless redraw and never keep an outdated
        // map.
        return tex && valid && size == want && viewProj == lightVP && layout == wantLayout &&
               casters.size() == wantCasters.size() &&
               std::equal(casters.begin(), casters.end(), wantCasters.begin(),
                          [](const InstanceData& a, const InstanceData& b) {
                              return std::memcmp(&a, &b, sizeof(InstanceData)) == 0;
                          });
    }
    // Records what the map is about to show; render calls it just before drawing. Raising
    // `generation` on the still map is what tells the full map that its copy is out of date.
    void remember(const Mat4& lightVP, std::vector<std::uint64_t> drawnLayout,
                  const std::vector<InstanceData>& drawnCasters) {
        viewProj = lightVP;
        layout = std::move(drawnLayout);
        casters = drawnCasters;
        valid = true;
        ++generation;
    }
    // Leaves size and valid as they are; `ensure` and `holds` both look at `tex`, so a destroyed
    // map is not taken for a usable one.
    void destroy() {
        if (tex) glDeleteTextures(1, &tex);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        tex = fbo = 0;
    }
};

}  // namespace

// The GL side of the renderer and the CPU lists it fills anew for a frame. It owns the GL names it
// makes, so the context must be current when it is destroyed.
struct Renderer::Gpu {
    bool ok = false;
    bool gles = false;
    GLuint lit = 0, plain = 0, shadow = 0, blob = 0, sky = 0, particle = 0, overlay = 0;
    // Locations that were not found are stored as -1 as well, so the driver is asked once per
    // name.
    std::map<std::string, GLint, std::less<>> uniforms;  // "program.name" -> location
    std::array<GpuMesh, kMeshKindCount> shapes;          // Triangles' slot stays empty
    // Uploaded triangle meshes by mesh id; customSeen holds the ids asked for this frame, and
    // pruneCustom drops the others.
    std::map<std::uint64_t, GpuMesh> custom;
    std::map<std::uint64_t, bool> customSeen;
    GLuint instanceVbo = 0, casterVbo = 0, movingCasterVbo = 0;
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    // The still world's shadows, kept while nothing in them changes, and the same with the
    // moving casters (bodies) drawn over a copy of it, made again whenever one moves.
    ShadowMap stillShadow, fullShadow;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaW = 0, msaaH = 0, msaaSamples = 0;
    // 1 means no anisotropic filtering.
    float anisotropy = 1.f;
    bool softwareRasteriser = false;
    bool warnedMsaa = false;
    std::map<std::string, GLuint, std::less<>> textures;
    TextureLibrary library;
    DrawList list;
    // Cleared but not freed between frames, so their memory is reused.
    std::vector<InstanceData> instances, casters, movingCasters;
    std::vector<float> particles;
    std::vector<OverlayVertex> overlayVerts;

    // Looks a uniform up by program number and name, for example "7.uFogColor". GL ignores writes
    // to location -1, so callers may set a uniform that a program does not have.
    GLint u(GLuint program, const char* name) {
        std::string key = std::to_string(program) + "." + name;
        auto it = uniforms.find(key);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(program, name);
        uniforms.emplace(key, loc);
        return loc;
    }

    // Builds the programs first and gives up before uploading anything if one is missing; `ok`
    // then stays false and the destructor frees the programs that did link.
    bool init(bool useGles) {
        gles = useGles;
        lit = linkProgram(shaders::kLit, gles);
        plain = linkProgram(shaders::kPlain, gles);
        shadow = linkProgram(shaders::kShadow, gles);
        blob = linkProgram(shaders::kBlob, gles);
        sky = linkProgram(shaders::kSky, gles);
        particle = linkProgram(shaders::kParticle, gles);
        overlay = linkProgram(shaders::kOverlay, gles);
        if (!lit || !plain || !shadow || !blob || !sky || !particle || !overlay) return false;
        for (int k = 0; k < kMeshKindCount; ++k)
            if (MeshKind(k) != MeshKind::Triangles) shapes[k].upload(makeMesh(MeshKind(k)));
        glGenBuffers(1, &instanceVbo);
        glGenBuffers(1, &casterVbo);
        glGenBuffers(1, &movingCasterVbo);
        // The sky triangle has no vertex data, but a core profile still refuses to draw without a
        // bound vertex array.
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        // A particle is eight floats: position and size in attribute 3, colour in attribute 4.
        // Divisor 1 makes the four corners of its strip share them. The pointers stay good when
        // render refills the buffer, because its name does not change.
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glVertexAttribDivisor(3, 1);
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<void*>(4 * sizeof(float)));
        glVertexAttribDivisor(4, 1);
        glGenVertexArrays(1, &overlayVao);
        glGenBuffers(1, &overlayVbo);
        // The overlay's attributes advance per vertex, so they take no divisor.
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                              reinterpret_cast<void*>(offsetof(OverlayVertex, r)));
        glBindVertexArray(0);
        // glGetString may return null, and a std::string must not be built from that.
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::string renderer = name ? name : "";
        // Mesa names its CPU rasterisers in this string. The flag later picks cheaper texture
        // filtering, a smaller default shadow map, a single shadow tap and a depth pass ahead of
        // the lit one.
        softwareRasteriser =
            renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
        // Anisotropic filtering multiplies the texture fetches, which a CPU pays for in full.
        if (!softwareRasteriser && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
            float maxAniso = 1.f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
            // Four at most, even where the driver offers more, to bound the texture fetches.
            anisotropy = std::min(maxAniso, 4.f);
        }
        ok = true;
        return true;
    }

    // Works for a half-built Gpu as well: the GL delete calls ignore names that are zero.
    ~Gpu() {
        for (auto& m : shapes)
            m.destroy();
        for (auto& [id, m] : custom)
            m.destroy();
        for (auto& [name, t] : textures)
            glDeleteTextures(1, &t);
        GLuint buffers[] = {instanceVbo, casterVbo, movingCasterVbo, particleVbo, overlayVbo};
        glDeleteBuffers(5, buffers);
        GLuint arrays[] = {emptyVao, particleVao, overlayVao};
        glDeleteVertexArrays(3, arrays);
        stillShadow.destroy();
        fullShadow.destroy();
        releaseMsaa();
        for (GLuint p : {lit, plain, shadow, blob, sky, particle, overlay})
            if (p) glDeleteProgram(p);
    }

    // Uploads an image the first time its name is asked for and keeps it until the Gpu goes. The
    // upload binds to the active texture unit, so call it with unit 0 active, as drawLit does;
    // otherwise it would replace the shadow map on unit 1.
    GLuint texture(const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        const Image& img = library.get(name);
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.pixels.data());
        // The minifying filter below reads mip levels, and without the full chain the texture
        // would be incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        // Blending two mip levels doubles the fetches; a CPU cannot spare them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        softwareRasteriser ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (anisotropy > 1.f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        textures.emplace(name, t);
        return t;
    }

    // Finds the GPU mesh for a batch, uploading a triangle mesh when its id is new. A cached copy
    // is found by meshId alone, so changed corners show up only under a new id. The result may be
    // null, and it stays good until pruneCustom, since std::map does not move its entries.
    const GpuMesh* mesh(const DrawBatch& b) {
        if (b.kind != MeshKind::Triangles) return &shapes[int(b.kind)];
        // Marked before the lookup, so a mesh found in the cache also counts as used and survives
        // pruneCustom.
        customSeen[b.meshId] = true;
        auto it = custom.find(b.meshId);
        if (it != custom.end()) return &it->second;
        if (!b.owner) return nullptr;
        MeshData data = makeTriangles(b.owner->vertices, b.owner->triangles, b.owner->gameObject().name);
        // A mesh whose triangles were all dropped is cached too, so it is not rebuilt, nor its bad
        // indices logged, again while it goes on being drawn.
        GpuMesh& m = custom[b.meshId];
        m.upload(data);
        return &m;
    }

    // GPU copies of triangle meshes that nothing drew this frame are let go.
    void pruneCustom() {
        // Has to run after the frame's last draw, as it frees what mesh() handed out. A mesh
        // needed again later is simply uploaded anew.
        for (auto it = custom.begin(); it != custom.end();) {
            if (!customSeen.count(it->first)) {
                it->second.destroy();
                it = custom.erase(it);
            } else {
                ++it;
            }
        }
        customSeen.clear();
    }

    // Sets the remembered size to zero along with the names, so msaaTarget makes a new target the
    // next time one is wanted.
    void releaseMsaa() {
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        if (msaaColor) glDeleteRenderbuffers(1, &msaaColor);
        if (msaaDepth) glDeleteRenderbuffers(1, &msaaDepth);
        msaaFbo = msaaColor = msaaDepth = 0;
        msaaW = msaaH = msaaSamples = 0;
    }

    // The multisampled picture the world is drawn into when anti-aliasing is on; 0 when off
    // or when this GL cannot have it.
    GLuint msaaTarget(int w, int h, int samples) {
        // Turning anti-aliasing off frees the target's memory at once.
        if (samples <= 0) {
            if (msaaFbo) releaseMsaa();
            return 0;
        }
        // Setting the environment variable to anything at all lets multisampling through here.
        if (softwareRasteriser && !std::getenv("PARKOUR_SOFTWARE_MSAA")) {
            // Mesa's software rasteriser takes tens of seconds a frame multisampling triangles
            // that reach far off screen (any large floor); a picture without smooth edges is
            // the better deal there.
            if (!warnedMsaa) Log::info("render", "software rasteriser: anti-aliasing stays off");
            warnedMsaa = true;
            return 0;
        }
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // A request for 8 where the driver allows 4 becomes 4. The lowered number is what gets
        // stored and compared below, so the same request finds its target again next frame.
        samples = std::min(samples, int(maxSamples));
        // A single sample smooths nothing, so the extra target and its copy are spared.
        if (samples <= 1) return 0;
        if (msaaFbo && msaaW == w && msaaH == h && msaaSamples == samples) return msaaFbo;
        // A new window size or sample count needs new storage, so the old target goes first.
        releaseMsaa();
        glGenFramebuffers(1, &msaaFbo);
        glGenRenderbuffers(1, &msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        // Depth needs the same sample count as colour, or the framebuffer is incomplete.
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::warn("render", "no multisampled framebuffer here; anti-aliasing off");
            releaseMsaa();
            return 0;
        }
        // Recorded only once the target is known to be complete, as these values are what allows
        // it to be reused.
        msaaW = w;
        msaaH = h;
        msaaSamples = samples;
        return msaaFbo;
    }

    // Draws the collected rectangles and text in one call and empties the list, so the next user
    // starts afresh. It sets no blend, depth or cull state; render's overlayState must have run
    // before it.
    void drawOverlayVerts(int w, int h, RenderStats& st) {
        if (overlayVerts.empty()) return;
        glUseProgram(overlay);
        glUniform2f(u(overlay, "uScreen"), float(w), float(h));
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayVerts.size() * sizeof(OverlayVertex)),
                     overlayVerts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(overlayVerts.size()));
        ++st.drawCalls;
        st.triangles += std::int64_t(overlayVerts.size() / 3);
        overlayVerts.clear();
    }
};

namespace {

// The light's view of the part of the world near the camera, moved in whole shadow-map
// texels so shadow edges do not crawl as the camera moves.
Mat4 lightMatrix(const Camera& cam, const Light& light, int size, float& texelWorld) {
    // Looks along the light at a square area ahead of the camera and returns projection times
    // view. With shadowDistance 60 the radius is 30, the centre lies 18 units ahead and moves in
    // steps of 3.75. In a map of 2048 texels, texelWorld is then 60 / 2048, about 0.029 units.
    Vec3 dir = light.direction();
    // A direction of zero length gives lookAt nothing to look along, so it falls back to straight
    // down.
    if (sqrMagnitude(dir) < 1e-6f) dir = axis::down;
    // Half the shadowed width, and at least 2.5 however small shadowDistance is.
    float radius = std::max(light.shadowDistance, 5.f) * 0.5f;
    Vec3 centre = cam.transform().position() + cam.transform().forward() * (radius * 0.6f);
    // The shadowed area moves in steps of an eighth of its size, so a still or slowly turning
    // camera keeps the same map, and an unchanged map need not be drawn again.
    const float step = radius / 8.f;
    centre = glm::round(centre / step) * step;
    // When the light is nearly vertical the usual up vector would be almost parallel to it, and
    // lookAt could not form its side axis.
    Vec3 up = std::abs(dir.y) > 0.99f ? axis::forward : axis::up;
    float back = radius + 150.f;  // casters well behind the shadowed area (tall buildings)
    Mat4 view = glm::lookAt(centre - dir * back, centre, up);
    // The centre lies `back` away from the eye and the far plane two radii beyond that. For radius
    // 30 this is 180 and 240.
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius * 2.f);
    // Finds where the world origin falls in texels and shifts the projection so that it lands on a
    // whole one. At size 2048 an origin.x of 0.1 is 102.4 texels, rounds to 102, and gives an
    // offset of -0.4 * 2 / 2048. An orthographic projection keeps w at 1, so no divide is needed.
    Vec4 origin = proj * view * Vec4(0, 0, 0, 1);
    Vec2 texel = Vec2(origin.x, origin.y) * (float(size) * 0.5f);
    Vec2 offset = (glm::round(texel) - texel) * (2.f / float(size));
    proj[3][0] += offset.x;
    proj[3][1] += offset.y;
    texelWorld = 2.f * radius / float(size);
    return proj * view;
}

Vec3 rgb(Color c) {
    return Vec3(c.r, c.g, c.b);
}

}  // namespace

// Without a window there is nothing to draw into: active() is false and render does nothing.
Renderer::Renderer(Engine& engine) : m_engine(engine) {}

// The context has to be current before Gpu::init makes its first GL call.
Renderer::Renderer(Engine& engine, Window& window) : m_engine(engine), m_window(&window) {
    window.makeCurrent();
    auto gpu = std::make_unique<Gpu>();
    if (gpu->init(window.gles())) {
        m_gpu = std::move(gpu);
    } else {
        Log::error("render", "the renderer cannot start; nothing will be drawn");
        // A Gpu that failed is kept so that its destructor frees what it made; with `ok` false,
        // active() keeps everyone else from using it.
        m_gpu = std::move(gpu);
        m_gpu->ok = false;
    }
}

Renderer::~Renderer() {
    // Members are destroyed after this body, and Gpu's destructor makes GL calls, so the context
    // is made current here.
    if (m_window) m_window->makeCurrent();
}

bool Renderer::active() const {
    return m_gpu && m_gpu->ok && m_window;
}
int Renderer::width() const {
    return m_window ? m_window->width() : 0;
}
int Renderer::height() const {
    return m_window ? m_window->height() : 0;
}

// Overlays are drawn in the order they were added, later ones on top. The returned id is the
// handle for removeOverlay.
int Renderer::addOverlay(Overlay overlay) {
    m_overlays.push_back({m_nextOverlay, std::move(overlay)});
    return m_nextOverlay++;
}

// An unknown id removes nothing. An overlay removed while render is calling overlays may still be
// called in that frame, because render walks a copy of the list.
void Renderer::removeOverlay(int id) {
    std::erase_if(m_overlays, [id](const auto& o) { return o.first == id; });
}

std::string Renderer::glslVersion() const {
    return std::string(shaders::versionLine(m_window && m_window->gles()));
}

// Only notes the path; the picture is read at the end of the next frame that render completes. A
// second call before then replaces the first path.
void Renderer::saveScreenshot(std::string path) {
    if (!active()) {
        Log::error("render", "no window to take a screenshot from: " + path + " not written");
        return;
    }
    m_screenshotPath = std::move(path);
}

// Blocks until the GPU has finished the commands given so far.
void Renderer::waitIdle() {
    if (active()) glFinish();
}

const std::vector<std::string>& Renderer::textureNames() {
    return TextureLibrary::builtInNames();
}

// Draws one frame. The order is fixed: instance buffers are filled before any draw, shadows before
// the colour pass that samples them, the multisampled picture is copied before 2D goes on top, and
// read-back comes before the swap.
void Renderer::render() {
    if (!active()) return;
    Gpu& g = *m_gpu;
    const auto start = Clock::now();
    const double nowMs = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
    // Times run from the start of one call to the start of the next, so they include the work
    // outside render. The first call has nothing to measure from. The newest 120 are kept, oldest
    // first.
    if (m_lastFrameClock > 0) {
        m_frameTimes.push_back(float(nowMs - m_lastFrameClock));
        if (m_frameTimes.size() > 120) m_frameTimes.erase(m_frameTimes.begin());
    }
    m_lastFrameClock = nowMs;

    const int w = width(), h = height();
    // A window without area, as when minimised, has nothing to draw.
    if (w <= 0 || h <= 0) return;
    RenderStats st;
    Scene& scene = m_engine.scene();
    // Must come before a view-projection matrix is read below, so that the cameras work with this
    // frame's window size.
    for (Camera* c : scene.findComponents<Camera>())
        c->setPixelSize(Vec2(float(w), float(h)));
    Camera* cam = Camera::main(scene);
    Light* light = Light::main(scene);

    Mat4 lightVP(1.f);
    float texelWorld = 0.f;
    bool shadowOn = false;
    // Negative turns shadows off, zero picks a size by device, and a positive size is held within
    // 256 to 8192, so 100 becomes 256.
    const int shadowSize = m_settings.shadowMapSize < 0   ? 0
                           : m_settings.shadowMapSize > 0 ? std::clamp(m_settings.shadowMapSize, 256, 8192)
                           : g.softwareRasteriser         ? 1024
                                                          : 2048;
    const bool wantShadows = cam && light && light->shadows && shadowSize > 0;
    if (wantShadows) lightVP = lightMatrix(*cam, *light, shadowSize, texelWorld);

    // --- gather, leave out what neither the camera nor the light can see, upload once ---
    ViewDistance viewDistance;
    if (cam) {
        // Far enough that a body stands under this many pixels tall, a limb is a few pixels
        // wide and the far shapes' fewer sides do not show.
        constexpr float kBodyHeight = 1.8f, kFarBodyPixels = 150.f;
        // The clamp keeps the tangent above zero and finite for the division below.
        const float halfTan = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.f, 179.f)) * 0.5f);
        viewDistance.eye = cam->transform().position();
        // The distance at which a body of 1.8 units covers 150 pixels. For a 1080 pixel high
        // window and a 60 degree view that is 1.8 * 1080 / (150 * 2 * 0.577), about 11.2 units.
        viewDistance.farFrom = kBodyHeight * float(h) / (kFarBodyPixels * 2.f * halfTan);
        if (light) viewDistance.sunDirection = light->direction();
    }
    g.list.gather(
        scene, [&](const std::string& name) { return g.library.resolve(name); }, viewDistance);
    // One batch's slice of the shared lists: first and count in `instances`, the caster pair in
    // `casters` or `movingCasters` depending on the batch's `moving`.
    struct Range {
        std::size_t first = 0, count = 0, casterFirst = 0, casterCount = 0;
    };
    std::vector<Range> ranges(g.list.batches.size());
    g.instances.clear();
    g.casters.clear();
    g.movingCasters.clear();
    // Without a camera, or without shadows, the matching frustum comes from an identity matrix;
    // the tests below check `cam` or `wantShadows` before using it.
    const Frustum view = Frustum::fromMatrix(cam ? cam->viewProjection() : Mat4(1.f));
    const Frustum sun = Frustum::fromMatrix(lightVP);
    // Where the moving casters fall in the shadow map, in its texels.
    TexelRect movingArea;
    // Adds a sphere's footprint to movingArea, rounded outwards. With a light radius of 30 and
    // 2048 texels, a sphere of radius 1 reaches 1 / 30 * 1024, about 34 texels each way. The
    // result may lie partly off the map; grownWithin clips it later.
    auto markMoving = [&](Vec3 centre, float radius) {
        const Vec4 c = lightVP * Vec4(centre, 1.f);
        const float half = float(shadowSize) * 0.5f;
        // The light's view is orthographic: a sphere's reach across the map is its radius
        // times the scale of each of the map's axes.
        const float rx = radius * glm::length(Vec3(lightVP[0][0], lightVP[1][0], lightVP[2][0])) * half;
        const float ry = radius * glm::length(Vec3(lightVP[0][1], lightVP[1][1], lightVP[2][1])) * half;
        const float x = (c.x + 1.f) * half, y = (c.y + 1.f) * half;
        movingArea.add({int(std::floor(x - rx)), int(std::floor(y - ry)), int(std::ceil(x + rx)),
                        int(std::ceil(y + ry))});
    };
    for (std::size_t i = 0; i < g.list.batches.size(); ++i) {
        const DrawBatch& b = g.list.batches[i];
        Range& r = ranges[i];
        std::vector<InstanceData>& casters = b.moving ? g.movingCasters : g.casters;
        r.first = g.instances.size();
        r.casterFirst = casters.size();
        // Walks b.shadowCasters alongside the instances, which relies on its indices rising. With
        // {1, 4} it waits at 1, matches when k is 1, then waits for 4.
        std::size_t nextCaster = 0;
        for (std::size_t k = 0; k < b.instances.size(); ++k) {
            const InstanceData& d = b.instances[k];
            const Vec3 centre(d.model[3]);
            const float radius = boundingRadius(b.kind, d.model);
            if (cam && view.intersectsSphere(centre, radius)) g.instances.push_back(d);
            bool caster = nextCaster < b.shadowCasters.size() && b.shadowCasters[nextCaster] == int(k);
            if (caster) {
                ++nextCaster;
                // Tested against the light's view and not the camera's: something behind the
                // camera can still throw a shadow into the picture.
                if (wantShadows && sun.intersectsSphere(centre, radius)) {
                    casters.push_back(d);
                    if (b.moving) markMoving(centre, radius);
                }
            }
        }
        // These cast a shadow but are not added to the colour pass.
        for (const InstanceData& d : b.shadowOnly) {
            const Vec3 centre(d.model[3]);
            const float radius = boundingRadius(b.kind, d.model);
            if (wantShadows && sun.intersectsSphere(centre, radius)) {
                casters.push_back(d);
                if (b.moving) markMoving(centre, radius);
            }
        }
        r.count = g.instances.size() - r.first;
        r.casterCount = casters.size() - r.casterFirst;
    }
    // Far figures' shadow patches follow the batches in the instance buffer.
    const std::size_t blobFirst = g.instances.size();
    if (wantShadows && cam)
        for (const InstanceData& d : g.list.blobShadows)
            if (view.intersectsSphere(Vec3(d.model[3]), boundingRadius(MeshKind::Plane, d.model)))
                g.instances.push_back(d);
    const std::size_t blobCount = g.instances.size() - blobFirst;
    // Each list goes up once, and the draws below pick their slices by offset. glBufferData
    // replaces the whole store, so the driver need not wait for last frame's draws to finish with
    // the old one.
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instances.size() * sizeof(InstanceData)), g.instances.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.casterVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.casters.size() * sizeof(InstanceData)), g.casters.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.movingCasterVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.movingCasters.size() * sizeof(InstanceData)),
                 g.movingCasters.data(), GL_STREAM_DRAW);
    st.meshes = int(g.list.meshCount);
    st.visible = int(blobFirst);
    st.blobShadows = int(blobCount);

    // Draws one batch's slice for either the shadow or the colour pass. The caller sets the
    // program and GL state. A batch with nothing left after culling returns before g.mesh, so its
    // triangle mesh is neither uploaded nor marked as used.
    auto drawBatch = [&](std::size_t i, bool casters) {
        const DrawBatch& b = g.list.batches[i];
        std::size_t count = casters ? ranges[i].casterCount : ranges[i].count;
        if (count == 0) return;
        const GpuMesh* m = g.mesh(b);
        if (!m || m->indexCount == 0) return;
        glBindVertexArray(m->vao);
        bindInstances(!casters   ? g.instanceVbo
                      : b.moving ? g.movingCasterVbo
                                 : g.casterVbo,
                      casters ? ranges[i].casterFirst : ranges[i].first);
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
        ++st.drawCalls;
        st.triangles += std::int64_t(m->indexCount / 3) * std::int64_t(count);
    };

    // --- shadow map ---
    // The still world's map from the last frame holds when the light's view, its casters and
    // their grouping are all what they were. Moving casters (animated bodies) are drawn over a
    // copy of it, so a body taking a step does not draw the whole city's shadows again.
    auto layoutOf = [&](bool moving) {
        std::vector<std::uint64_t> layout;
        for (std::size_t i = 0; i < g.list.batches.size(); ++i)
            if (ranges[i].casterCount && g.list.batches[i].moving == moving)
                layout.insert(layout.end(), {std::uint64_t(g.list.batches[i].kind), g.list.batches[i].meshId,
                                             std::uint64_t(ranges[i].casterCount)});
        return layout;
    };
    // Sets the state both shadow passes share. Depth writing has to be on before the caller's
    // glClear, which obeys the depth mask. The polygon offset pushes stored depths away from the
    // light so that surfaces do not shade themselves, and it is switched off after both passes.
    auto beginShadowPass = [&](ShadowMap& map) {
        glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
        glViewport(0, 0, map.size, map.size);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(g.shadow);
        glUniformMatrix4fv(g.u(g.shadow, "uLightViewProj"), 1, GL_FALSE, &lightVP[0][0]);
    };
    const ShadowMap* sampled = nullptr;
    // With no casters at all the maps are left alone and shadowOn stays false.
    if (wantShadows && (!g.casters.empty() || !g.movingCasters.empty())) {
        ShadowMap& still = g.stillShadow;
        ShadowMap& full = g.fullShadow;
        std::vector<std::uint64_t> stillLayout = layoutOf(false);
        // When only moving things cast, the still map is an empty, cleared one; it is drawn once
        // and then held like any other.
        if (!still.holds(shadowSize, lightVP, stillLayout, g.casters)) {
            still.ensure(shadowSize);
            // Takes stillLayout by move, so it must not be read after this.
            still.remember(lightVP, std::move(stillLayout), g.casters);
            ++st.shadowRenders;
            beginShadowPass(still);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Both sides cast: a single plane or an open mesh still throws a shadow.
            glDisable(GL_CULL_FACE);
            for (std::size_t i = 0; i < g.list.batches.size(); ++i)
                if (!g.list.batches[i].moving) drawBatch(i, true);
        }
        sampled = &still;
        // With no moving casters the still map is sampled directly and the copy is saved.
        if (!g.movingCasters.empty()) {
            std::vector<std::uint64_t> movingLayout = layoutOf(true);
            // The full map is the still one as it is now, with last frame's bodies over it.
            const bool overThisStill = full.copiedGeneration == still.generation && full.tex && full.valid &&
                                       full.size == shadowSize && full.viewProj == lightVP;
            if (!overThisStill || !full.holds(shadowSize, lightVP, movingLayout, g.movingCasters)) {
                full.ensure(shadowSize);
                full.remember(lightVP, std::move(movingLayout), g.movingCasters);
                ++st.movingShadowRenders;
                // Only where the bodies were and are now can it differ from the still map.
                TexelRect restore{0, 0, shadowSize, shadowSize};
                // The old footprint has to be wiped and the new one needs clean still shadows
                // beneath it. Bodies going from {100, 100, 140, 160} to {104, 100, 144, 160}
                // restore {98, 98, 146, 162}, two texels of margin included. Otherwise the whole
                // map is copied.
                if (overThisStill) {
                    restore = full.movingDrawn;
                    restore.add(movingArea);
                    restore = restore.grownWithin(2, shadowSize);
                }
                // Only now may the old footprint be overwritten, as `restore` has just used it.
                full.movingDrawn = movingArea;
                full.copiedGeneration = still.generation;
                if (!restore.empty()) {
                    // The copy stands in for a clear. GL copies depth only between matching
                    // formats and with GL_NEAREST; both maps get their storage from
                    // ShadowMap::ensure at the same size.
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, full.fbo);
                    glBlitFramebuffer(restore.x0, restore.y0, restore.x1, restore.y1, restore.x0, restore.y0,
                                      restore.x1, restore.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
                }
                beginShadowPass(full);
                // Body parts are closed shapes: the faces turned from the light make the same
                // outline at half the triangles.
                glEnable(GL_CULL_FACE);
                glCullFace(GL_FRONT);
                glFrontFace(GL_CW);
                for (std::size_t i = 0; i < g.list.batches.size(); ++i)
                    if (g.list.batches[i].moving) drawBatch(i, true);
                glCullFace(GL_BACK);
            }
            sampled = &full;
        }
        // Left on, the offset would also shift depths in the colour pass.
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadowOn = true;
    }

    // --- colour pass ---
    const QualitySettings* quality = m_engine.findService<QualitySettings>();
    // Without quality settings anti-aliasing is off. A target of 0 is the window's own
    // framebuffer.
    const GLuint target = g.msaaTarget(w, h, quality ? quality->antiAliasing : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    // glClear leaves depth untouched while the depth mask is off.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // With the sky on this is the horizon colour, the same one the fog fades to. Without a camera
    // only this background and the 2D parts appear.
    Color clear = !cam           ? Color(0.06f, 0.06f, 0.07f, 1.f)
                  : cam->drawSky ? cam->skyHorizonColor
                                 : cam->backgroundColor;
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cam) {
        const Mat4 vp = cam->viewProjection();
        const Vec3 camPos = cam->transform().position();
        // The view mirrors z (our forward is +z), which turns the outward winding around.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);

        // Points towards the light, hence the minus. Without a light the direct colour is zero and
        // only the fixed ambient colours light the scene.
        Vec3 toLight = light ? -light->direction() : normalized(Vec3(0.3f, 1.f, 0.2f));
        Vec3 lightColor = light ? rgb(light->color) * light->intensity : Vec3(0.f);
        float ambient = light ? light->ambientIntensity : 1.f;
        Vec3 skyAmbient = light ? rgb(light->skyAmbient) * ambient : Vec3(0.9f);
        Vec3 groundAmbient = light ? rgb(light->groundAmbient) * ambient : Vec3(0.6f);
        Vec3 fogColor = rgb(cam->drawSky ? cam->skyHorizonColor : cam->backgroundColor);

        // Uniform values belong to a program, so each one is made current and given the same set.
        for (GLuint p : {g.plain, g.lit, g.blob}) {
            glUseProgram(p);
            glUniformMatrix4fv(g.u(p, "uViewProj"), 1, GL_FALSE, &vp[0][0]);
            glUniformMatrix4fv(g.u(p, "uLightViewProj"), 1, GL_FALSE, &lightVP[0][0]);
            // One and a half texels in world units: about 0.044 for 60 units across 2048 texels.
            glUniform1f(g.u(p, "uShadowNormalOffset"), texelWorld * 1.5f);
            // Texture units: 0 for the surface's own texture, 1 for the shadow map.
            glUniform1i(g.u(p, "uAlbedo"), 0);
            glUniform1i(g.u(p, "uShadowMap"), 1);
            // One filtered tap on a CPU, four (softer) on a GPU.
            glUniform1f(g.u(p, "uShadowOn"), !shadowOn ? 0.f : g.softwareRasteriser ? 1.f : 2.f);
            float texel = sampled ? 1.f / float(sampled->size) : 0.f;
            glUniform2f(g.u(p, "uShadowTexel"), texel, texel);
            glUniform3fv(g.u(p, "uLightDir"), 1, &toLight[0]);
            glUniform3fv(g.u(p, "uLightColor"), 1, &lightColor[0]);
            glUniform3fv(g.u(p, "uSkyAmbient"), 1, &skyAmbient[0]);
            glUniform3fv(g.u(p, "uGroundAmbient"), 1, &groundAmbient[0]);
            glUniform3fv(g.u(p, "uCameraPos"), 1, &camPos[0]);
            glUniform3fv(g.u(p, "uFogColor"), 1, &fogColor[0]);
            glUniform1f(g.u(p, "uFogDensity"), std::max(cam->fogDensity, 0.f));
        }
        glActiveTexture(GL_TEXTURE1);
        // A sampler2DShadow must always see a depth texture, even with shadows off.
        if (!sampled) {
            if (!g.stillShadow.tex) g.stillShadow.ensure(256);
            sampled = &g.stillShadow;
        }
        glBindTexture(GL_TEXTURE_2D, sampled->tex);
        glActiveTexture(GL_TEXTURE0);

        // Opaque untextured body parts take the cheaper program of the same look.
        GLuint program = g.lit;
        auto drawLit = [&](std::size_t i) {
            const DrawBatch& b = g.list.batches[i];
            const GLuint want = b.moving && !b.transparent && b.texture == "white" ? g.plain : g.lit;
            if (want != program) glUseProgram(program = want);
            if (want == g.lit) glBindTexture(GL_TEXTURE_2D, g.texture(b.texture));
            drawBatch(i, false);
            ++st.batches;
        };
        // Draws the visible batches of one kind, opaque or see-through, in list order. `skip` may
        // be null; it is a plain function pointer, so a lambda passed for it cannot capture.
        auto drawPass = [&](bool transparent, bool (*skip)(const DrawBatch&)) {
            for (std::size_t i = 0; i < g.list.batches.size(); ++i) {
                const DrawBatch& b = g.list.batches[i];
                if (b.transparent != transparent || ranges[i].count == 0 || (skip && skip(b))) continue;
                drawLit(i);
            }
        };
        // Body parts are small shapes covering few pixels each: a depth pass would cost their
        // triangles twice to save little shading, so they draw after it, writing depth themselves.
        bool (*bodyParts)(const DrawBatch&) = [](const DrawBatch& b) { return b.moving; };
        if (g.softwareRasteriser) {
            // Depth first, so every pixel is shaded once: on a CPU the lit shader is the frame.
            glUseProgram(g.shadow);
            glUniformMatrix4fv(g.u(g.shadow, "uLightViewProj"), 1, GL_FALSE, &vp[0][0]);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            for (std::size_t i = 0; i < g.list.batches.size(); ++i)
                if (!g.list.batches[i].transparent && !bodyParts(g.list.batches[i])) drawBatch(i, false);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glUseProgram(program = g.lit);
            // Bodies go in while depth is still being written, so they hide what is behind them in
            // the pass that follows.
            for (std::size_t i = 0; i < g.list.batches.size(); ++i) {
                const DrawBatch& b = g.list.batches[i];
                if (b.transparent || !bodyParts(b) || ranges[i].count == 0) continue;
                drawLit(i);
            }
            // Depth is complete by now. GL_LEQUAL, set above, lets a surface pass against its own
            // stored depth.
            glDepthMask(GL_FALSE);
        }
        drawPass(false, g.softwareRasteriser ? bodyParts : nullptr);

        if (blobCount) {
            // Over the opaque world, under the sky (which covers a patch reaching past an edge
            // into the open): each multiplies what is below it, writing no depth.
            glUseProgram(g.blob);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // The result is patch colour times picture colour: 0.6 over 0.5 leaves 0.3, and a
            // white patch changes nothing.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            const GpuMesh& plane = g.shapes[int(MeshKind::Plane)];
            glBindVertexArray(plane.vao);
            // The patches start right after the batches' instances in the same buffer.
            bindInstances(g.instanceVbo, blobFirst);
            glDrawElementsInstanced(GL_TRIANGLES, plane.indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(blobCount));
            ++st.drawCalls;
            st.triangles += std::int64_t(plane.indexCount / 3) * std::int64_t(blobCount);
            glDisable(GL_BLEND);
            glEnable(GL_CULL_FACE);
            glUseProgram(program = g.lit);
        }
        glDepthMask(GL_TRUE);

        // Drawn after the opaque world as one triangle without vertex data. The inverse matrix
        // leads from the screen back into the world. Depth writing stays off from here until the
        // particles are done.
        if (cam->drawSky) {
            Mat4 inv = glm::inverse(vp);
            Vec3 top = rgb(cam->skyTopColor), horizon = rgb(cam->skyHorizonColor),
                 ground = rgb(cam->groundColor);
            Vec3 sunColor = light ? rgb(light->color) : Vec3(0.f);
            glUseProgram(g.sky);
            glUniformMatrix4fv(g.u(g.sky, "uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
            glUniform3fv(g.u(g.sky, "uCameraPos"), 1, &camPos[0]);
            glUniform3fv(g.u(g.sky, "uTop"), 1, &top[0]);
            glUniform3fv(g.u(g.sky, "uHorizon"), 1, &horizon[0]);
            glUniform3fv(g.u(g.sky, "uGround"), 1, &ground[0]);
            glUniform3fv(g.u(g.sky, "uSunDir"), 1, &toLight[0]);
            glUniform3fv(g.u(g.sky, "uSunColor"), 1, &sunColor[0]);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(g.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++st.drawCalls;
            st.triangles += 1;
            glEnable(GL_CULL_FACE);
        }

        // See-through meshes after the sky, blended, not hiding each other.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // The sky changed the current program, so it is set again together with the variable that
        // drawLit checks.
        glUseProgram(program = g.lit);
        drawPass(true, nullptr);

        // Eight floats for each particle, in the order the particle vertex array expects; the
        // count below divides by the same eight.
        g.particles.clear();
        for (ParticleBurst* burst : scene.findComponents<ParticleBurst>()) {
            for (const ParticleBurst::Particle& p : burst->particles()) {
                Color c = burst->colorAt(p);
                g.particles.insert(g.particles.end(), {p.position.x, p.position.y, p.position.z, burst->size,
                                                       c.r, c.g, c.b, c.a});
            }
        }
        if (!g.particles.empty()) {
            auto count = GLsizei(g.particles.size() / 8);
            Quat rot = cam->transform().rotation();
            // The camera's own right and up axes, so the quads face it.
            Vec3 right = rot * axis::right, up = rot * axis::up;
            glUseProgram(g.particle);
            glUniformMatrix4fv(g.u(g.particle, "uViewProj"), 1, GL_FALSE, &vp[0][0]);
            glUniform3fv(g.u(g.particle, "uRight"), 1, &right[0]);
            glUniform3fv(g.u(g.particle, "uUp"), 1, &up[0]);
            glBindVertexArray(g.particleVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.particles.size() * sizeof(float)), g.particles.data(),
                         GL_STREAM_DRAW);
            glDisable(GL_CULL_FACE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // glows add up
            // Four strip corners make two triangles per particle. Adding gives the same sum in any
            // order, so no sorting is needed.
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
            ++st.drawCalls;
            st.triangles += 2 * count;
            st.particles = count;
        }
        // The next frame's clears need depth writing on.
        glDepthMask(GL_TRUE);
    }
    // Merges the samples into the window's framebuffer. The areas have the same size, as GL
    // requires when copying from a multisampled source. Only colour is copied; the 2D parts use no
    // depth.
    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Placed after the shadow and colour passes, so a mesh used by either counts as seen.
    g.pruneCustom();

    // --- 2D on top ---
    auto overlayState = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(0);
        glBindVertexArray(0);
        glActiveTexture(GL_TEXTURE0);
    };
    overlayState();
    if (m_settings.crosshair && cam) {
        // Four short arms around a gap, white on a dark outline, readable on sky and wall alike.
        float cx = std::floor(float(w) * 0.5f), cy = std::floor(float(h) * 0.5f);
        // One step per 540 pixels of height, rounded and at least 1: at 1080 it is 2, giving a gap
        // of 8 and arms 14 long.
        float s = std::max(1.f, std::round(float(h) / 540.f));
        float gap = 4 * s, len = 7 * s, t = 1 * s, o = 1 * s;
        // Adds the arms and a centre dot, widened by `grow`. Even at outline width the pieces stay
        // apart, the dot reaching 2 * s and the arms starting at 3 * s, so the see-through dark
        // does not double up.
        auto arms = [&](float grow, Color c) {
            addRect(g.overlayVerts, cx - t - grow, cy - gap - len - grow, cx + t + grow, cy - gap + grow, c);
            addRect(g.overlayVerts, cx - t - grow, cy + gap - grow, cx + t + grow, cy + gap + len + grow, c);
            addRect(g.overlayVerts, cx - gap - len - grow, cy - t - grow, cx - gap + grow, cy + t + grow, c);
            addRect(g.overlayVerts, cx + gap - grow, cy - t - grow, cx + gap + len + grow, cy + t + grow, c);
            addRect(g.overlayVerts, cx - t - grow, cy - t - grow, cx + t + grow, cy + t + grow, c);
        };
        // The outline goes in first so that the white lands on top of it.
        arms(o, Color(0.f, 0.f, 0.f, 0.55f));
        arms(0.f, Color(1.f, 1.f, 1.f, 0.95f));
        g.drawOverlayVerts(w, h, st);
    }
    // Walks a copy, so a callback may add or remove overlays without upsetting the loop.
    for (auto& [id, overlay] : std::vector(m_overlays)) {
        overlayState();
        overlay(w, h);
        ++st.drawCalls;  // at least one; the UI's own count is its own
    }
    if (m_settings.frameTimeOverlay) {
        overlayState();
        float avg = 0, worst = 0;
        for (float f : m_frameTimes) {
            avg += f;
            worst = std::max(worst, f);
        }
        // Guards the division when no frame has been measured yet. An average of 20 ms shows as 50
        // fps.
        if (!m_frameTimes.empty()) avg /= float(m_frameTimes.size());
        const float x = 10, y = 10, bw = 250, bh = 96;
        addRect(g.overlayVerts, x, y, x + bw, y + bh, Color(0.f, 0.f, 0.f, 0.6f));
        char line[160];
        std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  (worst %.1f)", avg, avg > 0 ? 1000.f / avg : 0.f,
                      worst);
        addText(g.overlayVerts, x + 8, y + 6, 2.f, line, Color(1.f));
        // These are the previous frame's totals, as this frame is still being counted.
        std::snprintf(line, sizeof line, "%d draws  %.1fk tris  %d meshes", m_stats.drawCalls,
                      double(m_stats.triangles) / 1000.0, m_stats.meshes);
        addText(g.overlayVerts, x + 8, y + 26, 1.f, line, Color(0.85f, 0.9f, 1.f, 1.f));
        // The last frames as bars, with the 60 and 30 fps lines for scale.
        const float gy = y + bh - 8, scale = 1.5f;
        // At 1.5 pixels per millisecond the 60 fps line sits about 25 pixels above the base and
        // the 30 fps line about 50.
        addRect(g.overlayVerts, x + 8, gy - 16.7f * scale, x + bw - 8, gy - 16.7f * scale + 1,
                Color(0.3f, 1.f, 0.4f, 0.6f));
        addRect(g.overlayVerts, x + 8, gy - 33.3f * scale, x + bw - 8, gy - 33.3f * scale + 1,
                Color(1.f, 0.7f, 0.2f, 0.6f));
        // 234 pixels shared by 120 frames, 1.95 each, so a full history just fills the panel.
        float bar = (bw - 16) / 120.f;
        for (std::size_t i = 0; i < m_frameTimes.size(); ++i) {
            // Cut at 40 ms, which makes the tallest bar 60 pixels.
            float ms = std::min(m_frameTimes[i], 40.f);
            // The limits lie just above the two lines' 33.3 and 16.7, so a frame right on pace
            // keeps the better colour.
            Color c = ms > 33.4f   ? Color(1.f, 0.3f, 0.2f, 0.9f)
                      : ms > 16.8f ? Color(1.f, 0.8f, 0.2f, 0.9f)
                                   : Color(0.4f, 0.9f, 1.f, 0.9f);
            float bx = x + 8 + float(i) * bar;
            addRect(g.overlayVerts, bx, gy - ms * scale, bx + std::max(bar - 0.5f, 1.f), gy, c);
        }
        g.drawOverlayVerts(w, h, st);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Taken before the read-back and the swap, so waiting there does not count as drawing time.
    st.cpuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // --- read back, then show ---
    if (m_captureNext || !m_screenshotPath.empty()) {
        // Must happen before the swap, after which the back buffer's contents are undefined.
        m_capture.width = w;
        m_capture.height = h;
        // Four bytes per pixel, 8,294,400 for 1920 x 1080. The cast comes first so that the
        // product is worked out in size_t.
        m_capture.pixels.assign(std::size_t(w) * h * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_capture.pixels.data());
        // GL reads from the bottom row up; pictures are stored from the top.
        std::vector<std::uint8_t> row(std::size_t(w) * 4);
        // Swaps each row with its mirror from the other end. With an odd height the middle row
        // stays: for h = 5 it swaps 0 with 4 and 1 with 3.
        for (int y = 0; y < h / 2; ++y) {
            std::uint8_t* a = &m_capture.pixels[std::size_t(y) * w * 4];
            std::uint8_t* b = &m_capture.pixels[std::size_t(h - 1 - y) * w * 4];
            std::copy(a, a + row.size(), row.begin());
            std::copy(b, b + row.size(), a);
            std::copy(row.begin(), row.end(), b);
        }
        // Blending leaves arbitrary alpha behind, which would make the saved picture partly
        // see-through.
        for (std::size_t i = 3; i < m_capture.pixels.size(); i += 4)
            m_capture.pixels[i] = 255;
        m_captureNext = false;
        if (!m_screenshotPath.empty()) {
            if (savePng(m_capture, m_screenshotPath))
                Log::info("render", "screenshot saved: " + m_screenshotPath);
            // Cleared even when saving failed, so one request makes one attempt.
            m_screenshotPath.clear();
        }
    }
    // Published whole at the end, so readers do not see a half-counted frame.
    m_stats = st;
    m_totalDrawCalls += st.drawCalls;
    m_window->swap();
}

}  // namespace eng

/*
 * Builds the GLSL text of the programs that draw the scene and hands it out as named vertex and
 * fragment pairs. Larger shaders are joined from fragments: shared instance inputs go in front of
 * each mesh vertex body, and the sun and shadow code goes between a fragment shader's declarations
 * and its main(). The pairs carry no #version line, so a caller passes each half through
 * shaderSource(), which adds the header for desktop GL or GLES. The joined strings are made during
 * static initialisation, from top to bottom, so each must stand above the pair that uses it.
 */
#include "platform/render/shaders.hpp"

namespace eng::shaders {

namespace {

// Where the renderer binds a vertex's values (0-2) and an instance's (3-8: its model matrix by
// columns, a colour and four parameters, whose meaning each program gives), for every program
// that draws the built-in shapes instanced. Inputs a program does not read cost it nothing.
constexpr std::string_view kMeshInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
)";

// With columns of the form rotation times scale, dividing the normal by the squared scale and
// multiplying by the model leaves rotation * (normal / scale), which stays perpendicular on
// stretched shapes. The 1e-8 floor prevents a division by zero for a flattened axis. World tiling
// picks the face's plane from the normal's largest component: a face one unit wide scaled to 6
// gets a u range of 6, so at tiling 1 the texture repeats six times.
constexpr std::string_view kLitVertexBody = R"(
// iParams: tiling xy, world tiling flag, emission

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
out float vEmission;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Model = rotation * scale, so the inverse transpose is model * scale^-2.
    vec3 scale2 = max(vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz),
                           dot(iModel2.xyz, iModel2.xyz)), vec3(1e-8));
    vec3 n = normalize(mat3(model) * (aNormal / scale2));
    vec2 uv = aUv;
    if (iParams.z > 0.5) {
        // Metres along the face, so a long wall repeats its bricks instead of stretching one.
        vec3 p = aPosition * sqrt(scale2);
        vec3 a = abs(aNormal);
        uv = a.x >= a.y && a.x >= a.z ? vec2(p.z * sign(aNormal.x), p.y)
                                      : (a.y >= a.z ? vec2(p.x, p.z * sign(aNormal.y)) : vec2(-p.x * sign(aNormal.z), p.y));
    }
    vUv = uv * iParams.xy;
    vWorld = world.xyz;
    vNormal = n;
    vColor = iColor;
    vEmission = iParams.w;
    // Sampling the shadow a little off the surface keeps lit faces from shadowing themselves.
    vShadowPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";
const std::string kLitVertex = std::string(kMeshInputs) + std::string(kLitVertexBody);

// The sun's light on a surface: the shadow map's lookup and the sky and ground ambient, shared
// by the lit programs' fragment shaders (which declare vShadowPos before it).
constexpr std::string_view kSunLight = R"(
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform vec2 uShadowTexel;
uniform vec3 uLightDir;  // toward the light
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;

float sunVisibility(float facing) {
    if (uShadowOn < 0.5 || facing <= 0.0) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One tap is already a 2x2 filtered comparison; four give softer edges where fill is cheap.
    if (uShadowOn < 1.5) return texture(uShadowMap, p);
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    return s * 0.25;
}

// What a surface of `albedo` facing `n` gets from the sun and the sky.
vec3 sunAndSky(vec3 albedo, vec3 n) {
    float facing = dot(n, uLightDir);
    float sun = max(facing, 0.0) * sunVisibility(facing);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    return albedo * (ambient + uLightColor * sun);
}
)";

// vShadowPos has to be declared here because kSunLight, joined on next, reads it. uFogColor is
// left out since kSunLight already declares it.
constexpr std::string_view kLitFragmentMain = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
in float vEmission;

uniform sampler2D uAlbedo;
uniform vec3 uCameraPos;
uniform float uFogDensity;

layout(location = 0) out vec4 fragColor;
)";

// Emission fades from sunlit colour to the tint itself, keeping a quarter of the texture's
// contrast, so at 1 neither sun nor shadow matters. Fog comes last and covers glowing surfaces
// too. It grows with the square of distance times density: at density 0.01, 50 units give about
// 0.22 and 100 units about 0.63.
constexpr std::string_view kLitFragmentBody = R"(
void main() {
    vec3 tex = texture(uAlbedo, vUv).rgb;
    vec3 albedo = tex * vColor.rgb;
    vec3 lit = sunAndSky(albedo, normalize(vNormal));
    lit = mix(lit, vColor.rgb * (0.75 + 0.25 * tex), vEmission);
    float d = length(vWorld - uCameraPos) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    fragColor = vec4(mix(lit, uFogColor, fog), vColor.a);
}
)";

// The parts of bodies (small, opaque, plain): the lit program's look with fewer values handed
// from corner to pixel, which a software rasteriser pays for on every triangle, and no texture
// read. Fog is taken at the corners: across a part a few centimetres wide it does not change.
constexpr std::string_view kPlainVertexBody = R"(
// iParams: tiling xy, world tiling flag, emission

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform vec3 uCameraPos;
uniform float uFogDensity;

out vec3 vNormal;
out vec4 vColor;  // rgb, and the emission in a (the parts are opaque)
out vec4 vShadowPos;
out float vFog;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 scale2 = max(vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz),
                           dot(iModel2.xyz, iModel2.xyz)), vec3(1e-8));
    vec3 n = normalize(mat3(model) * (aNormal / scale2));
    vNormal = n;
    vColor = vec4(iColor.rgb, iParams.w);
    vShadowPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    float d = length(world.xyz - uCameraPos) * uFogDensity;
    vFog = 1.0 - exp(-d * d);
    gl_Position = uViewProj * world;
}
)";
// Uses the same input locations as the lit program, so the same instance layout feeds both; the
// texture coordinates and the tiling values are simply not read.
const std::string kPlainVertex = std::string(kMeshInputs) + std::string(kPlainVertexBody);

// vColor.a carries emission here, not opacity as in the lit program.
constexpr std::string_view kPlainFragmentMain = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadowPos;
in float vFog;
layout(location = 0) out vec4 fragColor;
)";

// Full emission gives the bare tint, which is what the lit program gives with a white texture
// (0.75 + 0.25 = 1). Alpha is fixed at 1 because the input's alpha slot is taken.
constexpr std::string_view kPlainFragmentBody = R"(
void main() {
    vec3 lit = mix(sunAndSky(vColor.rgb, normalize(vNormal)), vColor.rgb, vColor.a);
    fragColor = vec4(mix(lit, uFogColor, vFog), 1.0);
}
)";

// The order matters: GLSL needs names declared before use, so the inputs precede the sun code and
// the sun code precedes the main() that calls sunAndSky().
const std::string kLitFragment =
    std::string(kLitFragmentMain) + std::string(kSunLight) + std::string(kLitFragmentBody);
const std::string kPlainFragment =
    std::string(kPlainFragmentMain) + std::string(kSunLight) + std::string(kPlainFragmentBody);

// Far figures' shadows: a soft patch on the ground that multiplies what is drawn there by what
// the sun's share of the light would leave (so it is as dark as the shadow map's shadow on that
// ground), less where the ground is already in a shadow and as fog hides it.
constexpr std::string_view kBlobVertexBody = R"(
// iColor.a: the strength; iParams.x: the straight middle's length in half widths

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uShadowNormalOffset;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;

out vec2 vLocal;  // in half widths: x across, y along from the middle
out vec4 vShadowPos;
flat out vec3 vShade;
flat out float vFacing;
flat out float vCore;
out float vStrength;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(iModel1.xyz);
    vCore = 0.5 * iParams.x;
    vLocal = vec2(aUv.x * 2.0 - 1.0, (aUv.y * 2.0 - 1.0) * (vCore + 1.0));
    vFacing = dot(n, uLightDir);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vShade = ambient / max(ambient + uLightColor * max(vFacing, 0.0), vec3(1e-4));
    float d = length(world.xyz - uCameraPos) * uFogDensity;
    vStrength = iColor.a * exp(-d * d);
    vShadowPos = uLightViewProj * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";
// The patch's normal is the model's second column, so its local y axis must point away from the
// ground. With iParams.x = 4, vCore is 2 and vLocal.y runs from -3 to 3: a straight part from -2
// to 2 and a round cap of one half width at each end. vShade is ambient over total light, so
// ambient 0.3 with 0.7 of sun gives 0.3.
const std::string kBlobVertex = std::string(kMeshInputs) + std::string(kBlobVertexBody);

// The flat values depend only on the instance, so they need no interpolation. The qualifiers must
// match those in the vertex shader.
constexpr std::string_view kBlobFragmentMain = R"(
in vec2 vLocal;
in vec4 vShadowPos;
flat in vec3 vShade;
flat in float vFacing;
flat in float vCore;
in float vStrength;
layout(location = 0) out vec4 fragColor;
)";

// The output is a factor for the colour already drawn, so it needs multiplying blending; white
// leaves the ground unchanged. At the centre with strength 1 and shade 0.3, a is 0.85 and the
// factor 0.405. Where the shadow map already hides the sun, a becomes 0, so ground is not darkened
// twice. A round patch has vCore 0: the 1e-3 floor avoids dividing by zero and the narrowing drops
// out.
constexpr std::string_view kBlobFragmentBody = R"(
void main() {
    // 0 on the middle line, 1 at the rim; a figure's shadow has gaps (between the legs, beside
    // the arms), so even its middle is not quite the full shade. A long one narrows from the
    // shoulders' shadow to the head's, at the far end (+y).
    float along = clamp((vLocal.y + vCore) / max(2.0 * vCore, 1e-3), 0.0, 1.0);
    float width = 1.0 - 0.4 * smoothstep(0.55, 1.0, along) * min(vCore, 1.0);
    float d = length(vec2(vLocal.x / width, max(abs(vLocal.y) - vCore, 0.0)));
    float a = vStrength * 0.85 * (1.0 - smoothstep(0.35, 1.0, d)) * sunVisibility(vFacing);
    fragColor = vec4(mix(vec3(1.0), vShade, a), 1.0);
}
)";

const std::string kBlobFragment =
    std::string(kBlobFragmentMain) + std::string(kSunLight) + std::string(kBlobFragmentBody);

// Uses the plain position without the normal offset; the programs that receive shadows apply that
// offset when they look the map up, and must use the same light matrix.
constexpr std::string_view kShadowVertexBody = R"(
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";
const std::string kShadowVertex = std::string(kMeshInputs) + std::string(kShadowVertexBody);

// No colour output is declared; depth is written by the fixed pipeline, but the stage still needs
// a main().
constexpr std::string_view kShadowFragment = R"(
void main() {}
)";

// One triangle that covers the screen, at the far plane, so it only fills what no mesh drew.
constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel's far-plane point to get a view direction, so uInvViewProj and uCameraPos
// must come from the same camera. Upward, y = 0.25 is already halfway to uTop; downward, uGround
// is reached in full at y = -0.25. The negation and the max() keep pow() from getting a negative
// base, which is undefined. The three sun powers add a small disc, a halo and a wide glow.
constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;  // toward the sun
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.5)) : mix(uHorizon, uGround, pow(min(-y * 4.0, 1.0), 0.7));
    float sun = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (pow(sun, 1200.0) * 2.0 + pow(sun, 40.0) * 0.25 + pow(sun, 6.0) * 0.08);
    fragColor = vec4(c, 1.0);
}
)";

// Locations 3 and 4 mean something else here than in kMeshInputs, so the two must not be joined.
// Vertex ids 0 to 3 give the corners in triangle strip order, with no vertex buffer for them.
// Corners lie half the size from the centre, so uRight and uUp must be unit length for the size to
// hold.
constexpr std::string_view kParticleVertex = R"(
layout(location = 3) in vec4 iCentre;  // xyz, size
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vCorner = c;
    vColor = iColor;
    vec3 p = iCentre.xyz + (uRight * c.x + uUp * c.y) * (iCentre.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, which saves a square root. Past the rim it is
// discarded, so glow never goes negative; colour falls from 1.4 to 0.8 times the tint while alpha
// fades to 0.
constexpr std::string_view kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    float glow = 1.0 - r;
    fragColor = vec4(vColor.rgb * (0.8 + 0.6 * glow), vColor.a * glow);
}
)";

// On an 800 by 600 screen, pixel (400, 150) becomes (0, -0.5) and, once y is flipped, (0, 0.5),
// the upper half. uScreen must not be zero.
constexpr std::string_view kOverlayVertex = R"(
layout(location = 0) in vec2 aPosition;  // window pixels, y down
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vColor = aColor;
    vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

constexpr std::string_view kOverlayFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace

const ProgramSource kLit{"lit", kLitVertex, kLitFragment};
const ProgramSource kPlain{"plain", kPlainVertex, kPlainFragment};
const ProgramSource kShadow{"shadow", kShadowVertex, kShadowFragment};
const ProgramSource kBlob{"blob", kBlobVertex, kBlobFragment};
// Takes three vertices and no attributes: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3). Its
// depth is exactly 1, so against a buffer cleared to 1 the depth test must let equal values pass.
const ProgramSource kSky{"sky", kSkyVertex, kSkyFragment};
const ProgramSource kParticle{"particle", kParticleVertex, kParticleFragment};
const ProgramSource kOverlay{"overlay", kOverlayVertex, kOverlayFragment};

// A new program has to be added to this list as well, or code that walks it will miss it. The list
// holds addresses of objects that live as long as the process, so the pointers stay valid.
const std::vector<const ProgramSource*>& all() {
    static const std::vector<const ProgramSource*> programs{&kLit, &kPlain,    &kShadow, &kBlob,
                                                            &kSky, &kParticle, &kOverlay};
    return programs;
}

// Both results are string literals, so the view never dangles.
std::string_view versionLine(bool gles) {
    return gles ? "#version 300 es" : "#version 330 core";
}

// The #version line must come first, before the precision lines and the body. GLES gives fragment
// shaders no default float precision, so without that line their floats would not compile. Using
// highp also matches the vertex stage, which GLES requires for uniforms declared in both, such as
// uLightDir in the blob program.
std::string shaderSource(std::string_view body, bool gles, bool fragment) {
    std::string s(versionLine(gles));
    s += '\n';
    if (gles) s += fragment ? "precision highp float;\nprecision highp int;\n" : "precision highp float;\n";
    s += body;
    return s;
}

}  // namespace eng::shaders

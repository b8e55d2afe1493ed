/*
 * Holds the GLSL text for each step of the picture as string constants, vertex and fragment stages
 * in pairs. The depth pair fills the sun's shadow map, which the lit pair reads back; sky, sprites
 * and lines complete the view, and the present pair scales a smaller view up to its target. The
 * stages meet the C++ side only through uniform names and attribute locations, so a change to
 * either must be made in both places. Location 0 is the position wherever a vertex buffer is read,
 * 2 the texture coordinate, 3 a vertex colour and 4 to 11 the data of one instance.
 */
#pragma once
// The renderer's shader sources (GLSL 3.30 core, kept within GLSL ES 3.00: no geometry
// shaders, no GL 4 built-ins). The #version line is added by Program::build.
//
// The lit fragment shader is built in variants (kLitVariantDefines): a CPU rasteriser runs every
// branch of a shader for every pixel whatever the condition, so the point-light loop and the
// shadow lookup are compiled in only where a batch needs them.

namespace engine::render::shaders {

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// One object of an instanced batch (DrawInstance).
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission; // rgb, w: smoothness
layout(location = 10) in vec4 iUvST;    // xy tiling, zw offset
layout(location = 11) in vec4 iFlags;   // x: unlit, y: receives shadows
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uShadowTexel; // x: world size of one shadow texel
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec2 vFlags;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 m = mat3(model);
    // The cofactor matrix is the inverse transpose times the determinant: normals stay at right
    // angles to scaled surfaces, and a mirrored object keeps them pointing out.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float side = dot(m[0], cof[0]) < 0.0 ? -1.0 : 1.0;
    vec4 wp = model * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = normalize(cof * aNormal) * side;
    vUv = aUv * iUvST.xy + iUvST.zw;
    vColor = iColor;
    vEmission = iEmission;
    vFlags = iFlags.xy;
    // Looking the shadow up a little off the surface keeps flat ground from shadowing itself.
    vShadowPos = uLightViewProj * vec4(wp.xyz + vNormal * uShadowTexel.x * 1.5, 1.0);
    gl_Position = uViewProj * wp;
}
)";

/// The #define lines of lit variant `i`: bit 0 point lights, bit 1 the sun's shadow.
inline constexpr const char* kLitVariantDefines[4] = {"", "#define POINT_LIGHTS\n", "#define SUN_SHADOW\n",
                                                      "#define POINT_LIGHTS\n#define SUN_SHADOW\n"};

// The light arrays hold 8 entries, matching Renderer::kMaxPointLights, and uPointCount must not
// exceed that. Unlit surfaces skip lighting, exposure and tone curve but still take fog. The
// shadow is looked up only where the surface faces the sun; 1 means lit, and it fades out over the
// outer twelfth of the map. A point light of range 10 at distance 5 falls to (1 - 0.5) squared,
// 0.25, and reaches zero at its range, so the early `continue` leaves no seam. Tone curve at 1.0:
// over is 0.4, expNeg(1) is 0.375, and the result is 0.6 + 0.4 * 0.625 = 0.85.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec2 vFlags;
uniform sampler2D uTex;
uniform vec3 uSunDir;   // the way the sunlight travels
uniform vec3 uSunColor; // zero without a sun
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog; // start, end, on
uniform float uExposure;
uniform int uPointCount;
uniform vec4 uPointPos[8];   // xyz, range
uniform vec3 uPointColor[8];
out vec4 fragColor;

float sunShadow() {
#ifdef SUN_SHADOW
    if (vFlags.y < 0.5) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One hardware-filtered tap: linear filtering on a depth-compare sampler blends the four
    // nearest comparisons (2 x 2 percentage-closer filtering).
    float s = texture(uShadowMap, p);
    // Fade out towards the edge of the shadowed area instead of a hard border.
    vec2 e = min(p.xy, 1.0 - p.xy);
    float edge = clamp(min(e.x, e.y) * 12.0, 0.0, 1.0);
    return mix(1.0, s, edge);
#else
    return 1.0;
#endif
}

// e^-u for u >= 0, within 0.03 of it (1 / the first four terms of e^u): the highlights and the
// tone curve's shoulder need no more, and a CPU rasteriser pays for an exp2 or a pow with a long
// polynomial per pixel where this is three multiply-adds and a division.
float expNeg(float u) { return 1.0 / (1.0 + u * (1.0 + u * (0.5 + u * (1.0 / 6.0)))); }
vec3 expNeg(vec3 u) { return 1.0 / (1.0 + u * (1.0 + u * (0.5 + u * (1.0 / 6.0)))); }

// A Blinn-Phong highlight, cos^power of the angle between the normal and the half vector: x^p is
// e^(p ln x), and -ln x is (1 - x) + (1 - x)^2 / 2 near the highlight, where it counts.
float highlight(float cosHalf, float power) {
    float t = 1.0 - max(cosHalf, 0.0);
    return expNeg(power * t * (1.0 + 0.5 * t));
}

// The tone curve: the light a surface sends (exposed) to the screen's 0..1. Up to the knee it
// is the light itself, so colours and shadows read as authored; above it a shoulder bends
// towards white without reaching it, so a white bus in full sun keeps its shading instead of
// burning out to one flat white. Continuous in value and slope at the knee.
vec3 toneMap(vec3 c) {
    const float knee = 0.6;
    vec3 over = max(c - knee, 0.0);
    vec3 shoulder = knee + (1.0 - knee) * (1.0 - expNeg(over * (1.0 / (1.0 - knee))));
    return mix(c, shoulder, step(knee, c));
}

void main() {
    vec4 base = vColor * texture(uTex, vUv);
    vec3 toCam = uCamPos - vWorldPos;
    float camDist = length(toCam);
    float fog = 0.0;
    if (uFog.z > 0.5) {
        fog = clamp((camDist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        // Past the fog's end nothing but the fog colour shows: skip the lighting.
        if (fog >= 1.0) {
            fragColor = vec4(uFogColor, base.a);
            return;
        }
    }
    float smoothness = vEmission.w;
    vec3 color;
    if (vFlags.x > 0.5) {
        color = base.rgb + vEmission.rgb;
    } else {
        vec3 n = normalize(vNormal);
        vec3 v = toCam / max(camDist, 1e-4);
        vec3 l = -uSunDir;
        float ndl = max(dot(n, l), 0.0);
        float sh = ndl > 0.0 ? sunShadow() : 1.0;
        vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        float power = mix(8.0, 96.0, smoothness);
        float specular = highlight(dot(n, normalize(l + v)), power) * smoothness * 0.6;
        color = base.rgb * (ambient + uSunColor * ndl * sh) + uSunColor * specular * ndl * sh;
#ifdef POINT_LIGHTS
        for (int i = 0; i < uPointCount; ++i) {
            vec3 d = uPointPos[i].xyz - vWorldPos;
            float d2 = dot(d, d);
            if (d2 >= uPointPos[i].w * uPointPos[i].w) continue; // out of the light's range
            float dist = sqrt(d2);
            float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
            fall *= fall;
            vec3 pl = d / max(dist, 1e-4);
            float pd = max(dot(n, pl), 0.0);
            float ps = highlight(dot(n, normalize(pl + v)), power) * smoothness * 0.6;
            color += uPointColor[i] * fall * (base.rgb * pd + ps * pd);
        }
#endif
        color = toneMap(color * uExposure + vEmission.rgb);
    }
    // Fog is a colour of the screen (the sky's horizon), so it mixes in after the tone curve.
    fragColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// Reads the transform from the same locations 4 to 7 as the lit vertex shader, so a batch can be
// drawn with just the first four instance vec4s. The lit lookup matches the map only if uViewProj
// here is the matrix that shader gets as uLightViewProj. No normal offset is applied here; it
// belongs to the lookup alone.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0)); }
)";

// The shadow map has no colour buffer: a fragment shader that writes nothing lets the depth
// test alone do the work.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// A triangle that covers the screen, at the far plane; the colour comes from the view direction.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar; // the far plane's point under the pixel, homogeneous (linear across the screen)
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The divide by vFar.w is done per pixel because only the homogeneous point interpolates linearly.
// The sky colour is reached at up = 0.55, about 33 degrees above the horizon, and the ground
// colour at 0.08 below it; halfway, at up = 0.275, the mix is 0.5^0.7, about 0.62 sky. uSunDir is
// the way the light travels, so the sun lies along its negative. The power of 900 draws the small
// disk and the power of 12 a wide glow; dead centre they add 1.68 times the sun colour, with no
// tone curve after.
inline constexpr const char* kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uCamPos;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uSunDisk;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uCamPos);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uSky, pow(clamp(up / 0.55, 0.0, 1.0), 0.7))
                       : mix(uHorizon, uGround, clamp(-up / 0.08, 0.0, 1.0));
    if (uSunDisk != 0) {
        float s = max(dot(dir, -uSunDir), 0.0);
        c += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.18);
    }
    fragColor = vec4(c, 1.0);
}
)";

// The 3D view, drawn smaller than the target, scaled up to it: a triangle over the screen.
inline constexpr const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is written as 1 because the view's own alpha is whatever its passes left there. The
// enlargement is smoothed by the linear filter set on the view texture, and clamping at the edges
// keeps the border from blending with the opposite side.
inline constexpr const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uView;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uView, vUv).rgb, 1.0); }
)";

// Sprites are small and come in heaps (a fire is hundreds of blended layers), so what can be is
// worked out per corner: the fog across one sprite changes by less than a level of colour.
inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uFog; // start, end, on
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFog = uFog.z > 0.5 ? clamp((length(uCamPos - aPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 0.0;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Colour goes fully to the fog while alpha drops only by half, so a sprite in full fog still
// covers what is behind it with fog colour. With alpha 0.8 and vFog 0.5 the result is 0.8 * 0.75 =
// 0.6. No light, exposure or tone curve is applied.
inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.a * (1.0 - vFog * 0.5));
}
)";

// Positions are already in world space, so there is no model matrix. The colour sits at location 3
// as in the sprite shader, and locations 0 and 3 must match the position and colour set up for the
// line vertices.
inline constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The colour goes out as given, without light, fog or tone curve, so lines stay readable at any
// distance.
inline constexpr const char* kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

} // namespace engine::render::shaders

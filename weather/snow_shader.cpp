/*
 * Supplies the GLSL and the property table of the "Snow" surface shader. The vertex stage lowers
 * each vertex by the height map's red value times the trench depth, and the fragment stage reads
 * the same map again to tilt the normal. Colour and ambient darkening come from the occlusion map
 * instead, so the two maps have to show the same tracks. Without HEIGHT_MAP the surface stays flat
 * and unpressed.
 */
#include "weather/snow_shader.h"

#include <string>

namespace snow {

namespace {

// The depth is read per vertex (the surface's grid decides how sharp a trench is) and again
// per pixel for the shading, whose slope comes from neighbouring texels: a trench's walls catch
// the sun on one side and fall into shade on the other, visible from a chase camera.
const char* kSnowVertex = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 3) in vec2 uv;
uniform mat4 viewProj, shadowMatrix;
uniform sampler2D heightMap;
uniform float trenchDepth;
out vec3 worldPos;
out vec4 shadowPos;
out vec2 texCoord;
void main() {
  float pressed = 0.0;
#ifdef HEIGHT_MAP
  pressed = textureLod(heightMap, uv, 0.0).r;
#endif
  vec4 w = MODEL * vec4(position - vec3(0.0, pressed * trenchDepth, 0.0), 1.0);
  worldPos = w.xyz;
  shadowPos = shadowMatrix * w;
  shadowPos.z -= 0.002;
  texCoord = uv;
  gl_Position = viewProj * w;
}
)";

const char* kSnowFragment = R"(
in vec3 worldPos;
in vec4 shadowPos;
in vec2 texCoord;
out vec4 outColor;
uniform vec3 eye, sunDirection;
uniform vec4 sun, skyAmbient, groundAmbient, baseColor;
uniform float shadowStrength, shadowDistance, probe, trenchDepth, surfaceSize;
uniform sampler2D heightMap, occlusionMap;
uniform sampler2DShadow shadowMap;
void main() {
  vec3 n = vec3(0.0, 1.0, 0.0);
  float pressed = 0.0;
#ifdef HEIGHT_MAP
  vec2 texel = 1.0 / vec2(textureSize(heightMap, 0));
  float l = texture(heightMap, texCoord - vec2(texel.x, 0.0)).r;
  float r = texture(heightMap, texCoord + vec2(texel.x, 0.0)).r;
  float d = texture(heightMap, texCoord - vec2(0.0, texel.y)).r;
  float u = texture(heightMap, texCoord + vec2(0.0, texel.y)).r;
  // Height falls as the snow is pressed: the slope across two texels of the surface.
  float span = max(surfaceSize, 0.01) * 2.0 * texel.x;
  n = normalize(vec3((r - l) * trenchDepth / span, 1.0, (u - d) * trenchDepth / span));
  pressed = texture(occlusionMap, texCoord).r;
#endif
  float lit = 1.0;
#ifdef SHADOW
  lit = mix(1.0, texture(shadowMap, shadowPos.xyz), clamp(shadowStrength, 0.0, 1.0));
  vec3 fromEye = worldPos - eye;
  lit = mix(lit, 1.0, step(shadowDistance * shadowDistance, dot(fromEye, fromEye)));
#endif
  // Pressed snow is packed and grey-blue, in its own shadow at the bottom of a trench.
  vec3 albedo = mix(baseColor.rgb, vec3(0.55, 0.6, 0.7), clamp(pressed, 0.0, 1.0));
  vec3 light = mix(groundAmbient.rgb, skyAmbient.rgb, 0.5 + 0.5 * n.y) * probe * (1.0 - 0.35 * pressed) +
               sun.rgb * max(dot(n, -sunDirection), 0.0) * lit;
  vec3 c = albedo * light;
  c = fogged(c, worldPos, worldPos - eye);
  outColor = vec4(grade(c), 1.0);
}
)";

}  // namespace

ShaderKind snowShaderKind() {
  using K = ShaderProperty::Kind;
  ShaderKind k;
  k.name = "Snow";
  k.vertex = kSnowVertex;
  k.fragment = kSnowFragment;
  // The second name in each row must match a uniform in the GLSL above. "_SurfaceSize" must be the
  // surface's real width: a 20 m surface left at 40 gets half its true slope. "_OcclusionMap" is
  // read only under HEIGHT_MAP, so alone it changes nothing.
  k.properties = {{"_Color", "baseColor", K::Color, {0.96f, 0.97f, 1, 1}, 0, {}},
                  {"_HeightMap", "heightMap", K::Texture, {}, 0, {"HEIGHT_MAP"}},
                  {"_OcclusionMap", "occlusionMap", K::Texture, {}, 0, {}},
                  {"_Depth", "trenchDepth", K::Float, {}, kSnowTrenchDepth, {}},
                  {"_SurfaceSize", "surfaceSize", K::Float, {}, 40, {}}};
  return k;
}

}  // namespace snow

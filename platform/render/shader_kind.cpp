/*
 * Keeps the shader kinds that materials name, starting with two built from one pair of GLSL
 * sources. A kind carries its sources, the table tying material properties to uniforms, and the
 * defines it fixes; the #ifdef blocks in the fragment source do the rest, so "Unlit" is the "Lit"
 * program with one define more. The constructor registers both through the same add() that later
 * kinds use, and find() serves both lookups by name and add()'s check for duplicates.
 */
#include "platform/render/shader_kind.h"

#include <algorithm>

namespace snow {

namespace {

// The sun and the sky light a facet the same all over (the models are flat-shaded facets): that
// light is worked out per vertex, and per pixel only what varies across a face (shadow, fog,
// point lights, textures). Software GL shades every pixel, so each instruction there counts.
const char* kLitVertex = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 uv;
uniform mat4 viewProj, shadowMatrix;
uniform vec3 sunDirection;
uniform vec4 skyAmbient, groundAmbient;
uniform float probe;
out vec3 worldPos, worldNormal, ambientLight;
out vec4 vertexColor, shadowPos;
out vec2 texCoord;
out float sunFacing, snowFacing;
void main() {
  vec4 w = MODEL * vec4(position, 1.0);
  worldPos = w.xyz;
  vec3 n = normalize(NORMAL_MATRIX * normal);
  worldNormal = n;
  float facing = dot(n, -sunDirection);
  sunFacing = max(facing, 0.0);
  ambientLight = mix(groundAmbient.rgb, skyAmbient.rgb, 0.5 + 0.5 * n.y) * probe;
  // Snow settles on what faces up first, on the sides later and thinner underneath: a full
  // cover whitens the sides too, half of one only what faces up.
  snowFacing = 0.6 + 0.8 * clamp(n.y * 0.5 + 0.5, 0.0, 1.0);
  // The shadow map's coordinates vary linearly across a triangle; surfaces at a grazing angle
  // to the sun need more bias against acne.
  shadowPos = shadowMatrix * w;
  shadowPos.z -= 0.0015 + 0.003 * (1.0 - abs(facing));
  vertexColor = color;
  texCoord = uv;
  gl_Position = viewProj * w;
}
)";

const char* kLitFragment = R"(
in vec3 worldPos, worldNormal, ambientLight;
in vec4 vertexColor, shadowPos;
in vec2 texCoord;
in float sunFacing, snowFacing;
out vec4 outColor;
uniform vec3 eye;
uniform vec4 sun;
uniform vec4 baseColor, emission;
uniform float snow, shadowStrength, shadowDistance;
uniform int pointCount;
uniform vec4 pointPos[4], pointColor[4];
uniform sampler2D baseMap, emissionMap;
uniform sampler2DShadow shadowMap;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
void main() {
  vec4 albedo = vertexColor * baseColor;
#ifdef BASE_MAP
  albedo *= texture(baseMap, texCoord);
#endif
#ifdef SNOW
  float s = clamp(clamp(snow, 0.0, 1.0) * snowFacing, 0.0, 1.0);
  // Slightly uneven, as fresh snow is: a fine grain over the cover.
  float grain = hash(floor(worldPos * 20.0));
  albedo.rgb = mix(albedo.rgb, vec3(0.93, 0.95, 0.99) * (0.94 + 0.06 * grain), s);
#endif
  float lit = 1.0;
#ifdef SHADOW
  lit = mix(1.0, texture(shadowMap, shadowPos.xyz), clamp(shadowStrength, 0.0, 1.0));
  // None past the shadow distance.
  vec3 fromEye = worldPos - eye;
  lit = mix(lit, 1.0, step(shadowDistance * shadowDistance, dot(fromEye, fromEye)));
#endif
#ifdef UNLIT
  vec3 c = albedo.rgb;
#else
  vec3 light = ambientLight + sun.rgb * (sunFacing * lit);
#ifdef POINTS
  vec3 n = normalize(worldNormal);
  for (int i = 0; i < pointCount; ++i) {
    vec3 d = pointPos[i].xyz - worldPos;
    float k = clamp(1.0 - length(d) / max(pointPos[i].w, 0.01), 0.0, 1.0);
    light += pointColor[i].rgb * k * k * max(dot(n, normalize(d)), 0.0);
  }
#endif
  vec3 c = albedo.rgb * light;
#ifdef SNOW
  // A glint here and there on snow in the sun.
  if (s > 0.3 && lit > 0.5 && grain > 0.997) c += vec3(0.35) * s;
#endif
#endif
#ifdef EMISSION
  vec3 e = emission.rgb;
#ifdef EMISSION_MAP
  e *= texture(emissionMap, texCoord).rgb;
#endif
  c += e;
#endif
  c = fogged(c, worldPos, worldPos - eye);
  outColor = vec4(grade(c), 1.0);
}
)";

// The fallbacks are neutral: white leaves the vertex colour as it is, while zero snow and black
// emission add nothing.
std::vector<ShaderProperty> litProperties() {
  using K = ShaderProperty::Kind;
  ShaderProperty color{"_Color", "baseColor", K::Color, {1, 1, 1, 1}, 0, {}};
  ShaderProperty snow{"_Snow", "snow", K::Float, {}, 0, {"SNOW"}};
  ShaderProperty emission{"_EmissionColor", "emission", K::Color, {0, 0, 0, 1}, 0, {"EMISSION"}};
  ShaderProperty baseMap{"_BaseMap", "baseMap", K::Texture, {}, 0, {"BASE_MAP"}};
  // Needs EMISSION too, since the sampling sits inside that block. The map multiplies the emission
  // colour, so it shows only with an _EmissionColor other than black.
  ShaderProperty emissionMap{"_EmissionMap", "emissionMap", K::Texture, {}, 0, {"EMISSION_MAP", "EMISSION"}};
  return {color, snow, emission, baseMap, emissionMap};
}

}  // namespace

ShaderRegistry::ShaderRegistry() {
  add({"Lit", kLitVertex, kLitFragment, litProperties(), {}});
  // The same surfaces without the sun's or the sky's light: markings, lamps.
  add({"Unlit", kLitVertex, kLitFragment, litProperties(), {"UNLIT"}});
}

ShaderRegistry::~ShaderRegistry() = default;

bool ShaderRegistry::add(ShaderKind kind) {
  // The first kind to take a name keeps it; a later one cannot replace it.
  if (kind.name.empty() || find(kind.name)) return false;
  // Each kind has its own allocation, so pointers handed out by find() stay good when the vector
  // grows.
  kinds_.push_back(std::make_unique<ShaderKind>(std::move(kind)));
  return true;
}

const ShaderKind* ShaderRegistry::find(std::string_view name) const {
  auto it = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k->name == name; });
  return it == kinds_.end() ? nullptr : it->get();
}

}  // namespace snow

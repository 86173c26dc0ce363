/*
 * Draws one frame of a render list into the bound framebuffer: the sun's depth map when it is out
 * of date, the opaque items, the sky behind them, then the blended particles. Shader programs are
 * put together from shared text and feature bits, and kept for reuse. Meshes and textures are
 * uploaded on first use or when their version changes, and let go after a frame that did not ask
 * for them. The GL context has to be current throughout, and init has to succeed before draw,
 * which relies on the vertex arrays made there.
 */
#include "platform/window/scene_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace snow {

namespace {

// One oversized triangle instead of a quad, made from the vertex number alone: ids 0, 1 and 2 give
// (-1,-1), (3,-1) and (-1,3), which covers the whole -1..1 square with no vertex buffer.
const char* kSkyVertex = R"(#version 330 core
out vec2 ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  ndc = p;
  // At the far plane: drawn after the world, only where nothing else is.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Software GL runs both sides of every branch: features are compiled in or left out.
const char* kGrade = R"(
vec3 grade(vec3 c) {
#ifdef LUT
  // A cool, slightly contrasty look for the colour lookup.
  c = clamp((c - 0.5) * 1.12 + 0.5, 0.0, 1.0);
  return c * vec3(0.97, 1.0, 1.05);
#else
  return c;
#endif
}
)";

// Takes each pixel back to a world point on the far plane and colours by the direction to it from
// the eye. Below the horizon the blend is complete at dir.y = -0.2, since 0.2 * 5 = 1. The version
// line is left to withGrade.
const char* kSkyFragment = R"(
in vec2 ndc;
out vec4 outColor;
uniform mat4 invViewProj;
uniform vec3 eye;
uniform vec4 horizon, zenith, belowHorizon;
void main() {
  vec4 far = invViewProj * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - eye);
  vec3 c = dir.y >= 0.0 ? mix(horizon.rgb, zenith.rgb, pow(dir.y, 0.55))
                        : mix(horizon.rgb, belowHorizon.rgb, min(1.0, -dir.y * 5.0));
  outColor = vec4(grade(c), 1.0);
}
)";

// The sun and the sky light a facet the same all over (the models are flat-shaded facets): that
// light is worked out per vertex, and per pixel only what varies across a face (shadow, fog,
// point lights, textures). Software GL shades every pixel, so each instruction there counts.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
layout(location = 3) in vec2 uv;
uniform mat4 model, viewProj, shadowMatrix;
uniform mat3 normalMatrix;
uniform vec3 sunDirection;
uniform vec4 skyAmbient, groundAmbient;
uniform float probe;
out vec3 worldPos, worldNormal, ambientLight;
out vec4 vertexColor, shadowPos;
out vec2 texCoord;
out float sunFacing, snowFacing;
void main() {
  vec4 w = model * vec4(position, 1.0);
  worldPos = w.xyz;
  vec3 n = normalize(normalMatrix * normal);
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

// Fog applies to unlit surfaces too; only the light sum is skipped for them. A point light fades
// with the square of what is left of its range: at 5 m of a 10 m range k is 0.5, so a quarter of
// its colour arrives. Distance fog of density 0.01 at 100 m gives 1 - exp(-1), about 63 % fog. The
// arrays of 4 have to match the number of point lights draw collects.
const char* kLitFragment = R"(
in vec3 worldPos, worldNormal, ambientLight;
in vec4 vertexColor, shadowPos;
in vec2 texCoord;
in float sunFacing, snowFacing;
out vec4 outColor;
uniform vec3 eye;
uniform vec4 sun, fogColor, heightFogColor;
uniform vec4 baseColor, emission;
uniform float fogDensity, heightFog, heightFogTop, snow, shadowStrength;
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
  vec3 toEye = worldPos - eye;
  // Exponential squared fog: the squared distance needs no square root.
  c = mix(c, fogColor.rgb, 1.0 - exp(-dot(toEye, toEye) * fogDensity * fogDensity));
#ifdef HEIGHT_FOG
  float below = clamp((heightFogTop - worldPos.y) / max(heightFogTop, 1.0), 0.0, 1.0);
  c = mix(c, heightFogColor.rgb, heightFog * below * (1.0 - exp(-length(toEye) * 0.03)));
#endif
  outColor = vec4(grade(c), 1.0);
}
)";

// Reads only the position attribute, so the shadow pass can draw the same mesh buffers as the lit
// pass.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 model, viewProj;
void main() { gl_Position = viewProj * model * vec4(position, 1.0); }
)";

// Empty because the depth test writes the fragment's depth by itself and there is no colour to
// give.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 point;  // xyz, size (m)
uniform mat4 viewProj;
uniform float pixelsPerMetre;
out float fade;
void main() {
  gl_Position = viewProj * vec4(point.xyz, 1.0);
  gl_PointSize = clamp(point.w * pixelsPerMetre / max(gl_Position.w, 0.1), 1.0, 48.0);
  fade = clamp(gl_Position.w / 2.0, 0.0, 1.0);
}
)";

// Turns the square point into a soft disc: r is the squared distance from its middle, so corners
// are discarded and opacity falls to 0 at the rim.
const char* kParticleFragment = R"(
in float fade;
out vec4 outColor;
uniform vec4 color;
void main() {
  vec2 p = gl_PointCoord * 2.0 - 1.0;
  float r = dot(p, p);
  if (r > 1.0) discard;
  outColor = vec4(grade(color.rgb), color.a * fade * (1.0 - r * r));
}
)";

// The order matters: GLSL wants the version line first, and the defines have to come before
// kGrade, which already tests LUT.
std::string withGrade(const char* body, const std::string& defines = {}) {
  return std::string("#version 330 core\n") + defines + kGrade + body;
}

glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
// glm's constructor takes w first, whatever order it stores them in.
glm::quat toGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Mirroring z also reverses the winding of every triangle on screen, so the world pass has to keep
// face culling off or be told the other front face.
glm::mat4 viewProjection(const CameraItem& cam, int width, int height) {
  // The world looks along +z; GL's eye space along -z: mirror z after the inverse placement.
  glm::mat4 camWorld = glm::translate(glm::mat4(1), toGlm(cam.position)) * glm::mat4_cast(toGlm(cam.rotation));
  glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(camWorld);
  // A window of no height, as when minimised, would otherwise divide by zero.
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  return glm::perspective(cam.fieldOfView * kDeg2Rad, aspect, cam.nearClip, cam.farClip) * view;
}

// Texels of the sun's shadow map a side: fewer for a world drawn at fewer pixels, whose
// pixels each cover more ground.
int shadowMapSide(int width, int height) { return std::max(width, height) >= 1000 ? 1024 : 512; }

}  // namespace

// Stops at the first shader that fails, with its name put before the GL's message in `error`. The
// vertex arrays are made only once all of them have built.
bool ScenePass::init(std::string& error) {
  struct Build {
    GlProgram& program;
    const char* name;
    std::string vertex, fragment;
  };
  Build builds[] = {{depth_, "shadow", kDepthVertex, kDepthFragment}};
  for (Build& b : builds)
    if (!b.program.build(b.vertex.c_str(), b.fragment.c_str(), error)) {
      error = std::string(b.name) + " shader: " + error;
      return false;
    }
  // Every feature once, so a shader that does not build is known before the first frame.
  for (auto [kind, bits] : {std::pair{kSky, kLut}, {kLit, 0x1ffu & ~kUnlit}, {kLit, kUnlit}, {kParticles, kLut}})
    if (!variant(kind, bits, error)) return false;
  // The core profile refuses to draw with no vertex array bound, even when the shader reads no
  // attributes, so the sky gets an empty one.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(0);
  // Four floats a particle: position, then size. The vertex array remembers the buffer bound at
  // this call, so draw only has to refill that buffer.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

// Returns the program for a kind and set of features, building it on first request. The kind sits
// above bit 16 of the key, so feature bits have to stay below that or two kinds would share
// entries. A failed build leaves the slot empty, and the next request tries again.
GlProgram* ScenePass::variant(unsigned kind, unsigned bits, std::string& error) {
  auto& slot = variants_[kind << 16 | bits];
  if (slot) return slot.get();
  static const std::pair<unsigned, const char*> kDefines[] = {{kLut, "LUT"},
                                                              {kShadow, "SHADOW"},
                                                              {kBaseMap, "BASE_MAP"},
                                                              {kSnow, "SNOW"},
                                                              {kUnlit, "UNLIT"},
                                                              {kPoints, "POINTS"},
                                                              {kEmission, "EMISSION"},
                                                              {kEmissionMap, "EMISSION_MAP"},
                                                              {kHeightFog, "HEIGHT_FOG"}};
  std::string defines;
  for (auto [bit, name] : kDefines)
    if (bits & bit) defines += std::string("#define ") + name + "\n";
  auto program = std::make_unique<GlProgram>();
  const char* vertex = kind == kSky ? kSkyVertex : kind == kLit ? kLitVertex : kParticleVertex;
  std::string fragment = withGrade(kind == kSky   ? kSkyFragment
                                   : kind == kLit ? kLitFragment
                                                  : kParticleFragment,
                                   defines);
  if (!program->build(vertex, fragment.c_str(), error)) {
    error = std::string(kind == kSky ? "sky" : kind == kLit ? "lit" : "particle") + " shader: " + error;
    return nullptr;
  }
  slot = std::move(program);
  return slot.get();
}

// Null when the build fails, with the message dropped; callers have to check and skip what they
// were about to draw.
GlProgram* ScenePass::variant(unsigned kind, unsigned bits) {
  std::string error;
  GlProgram* p = variant(kind, bits, error);
  // Drawn without that item rather than stopping: the variants were all built once at start.
  return p;
}

// Needs the context the objects were made in to be current still, as GL names mean nothing outside
// it.
ScenePass::~ScenePass() {
  if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// Finds the GL copy by the mesh's address, with the life token telling a new mesh at an old
// address apart. Data is uploaded again only when the version differs. Asking for a mesh also
// marks it as seen, which keeps it past the end of draw.
const GlMesh& ScenePass::mesh(const Mesh& m) {
  auto& slot = meshes_[&m];
  // Another mesh made where a freed one was is not the same mesh.
  if (!slot || slot->life != m.lifeToken()) {
    slot = std::make_unique<Cached<Mesh, GlMesh>>();
    slot->life = m.lifeToken();
  }
  slot->seen = true;
  if (slot->version != m.version()) {
    slot->gl.upload(m.data());
    slot->version = m.version();
  }
  return slot->gl;
}

// Same scheme as mesh, for textures. Null in gives null out, which draw reads as "leave this map's
// feature out of the shader".
const GlColorTexture* ScenePass::texture(Texture* t) {
  if (!t) return nullptr;
  auto& slot = textures_[t];
  if (!slot || slot->life != t->lifeToken()) {
    slot = std::make_unique<Cached<Texture, GlColorTexture>>();
    slot->life = t->lifeToken();
  }
  slot->seen = true;
  if (slot->version != t->version()) {
    slot->gl.update(*t);
    slot->version = t->version();
  }
  return &slot->gl;
}

// Expects the target to be bound, its viewport set and its depth cleared by the caller, as none of
// that is done here. Counts are added to `stats`, not started from zero. On return depth testing
// and blending are off, ready for flat drawing on top.
void ScenePass::draw(const RenderList& list, int width, int height, float shadowDistance, RenderStats& stats) {
  // Everything starts the frame unmarked; what mesh and texture do not mark again is erased at the
  // end.
  for (auto& [k, c] : meshes_) c->seen = false;
  for (auto& [k, c] : textures_) c->seen = false;
  const glm::mat4 viewProj = viewProjection(list.camera, width, height);
  const LightItem* sun = list.sun();

  auto modelOf = [](const DrawItem& d) { return glm::make_mat4(d.model.m); };

  // The sun's shadow map: a square of ground around what the camera looks at.
  bool shadows = false;
  glm::mat4 shadowMatrix(1);
  if (sun && sun->shadows && sun->shadowStrength > 0 && std::isfinite(shadowDistance) && shadowDistance > 0) {
    const int side = shadowMapSide(width, height);
    // The map is centred ahead of the camera, since little behind it is seen. A distance of 120 m
    // gives a half side of 60 m and a centre 48 m ahead, so with the sun overhead and the camera
    // looking along an axis it spans 12 m behind to 108 m ahead.
    float half = std::min(shadowDistance, 500.0f) * 0.5f;
    Vec3 forward = list.camera.rotation * Vec3::forward();
    Vec3 flat = Vec3{forward.x, 0, forward.z}.normalized();
    glm::vec3 centre = toGlm(list.camera.position + flat * half * 0.8f);
    glm::vec3 dir = glm::normalize(toGlm(sun->direction));
    // lookAt breaks down when the view direction and up are parallel, so a sun nearly straight
    // overhead takes z as up.
    glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye stands 200 m towards the sun from the centre. With the 1..400 depth range below,
    // casters from 199 m before the centre to 200 m past it are kept.
    glm::mat4 view = glm::lookAt(centre - dir * 200.0f, centre, up);
    // Whole shadow-map texels per step, so shadows do not shimmer as the camera moves.
    float texel = 2 * half / static_cast<float>(side);
    glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
    float dx = std::fmod(origin.x, texel), dy = std::fmod(origin.y, texel);
    glm::mat4 proj = glm::ortho(-half - dx, half - dx, -half - dy, half - dy, 1.0f, 400.0f);
    glm::mat4 lightViewProj = proj * view;
    // What the map shows: its placement and each caster's mesh and placement. When none of it
    // changed (a parked truck, an idle showroom) last frame's map still holds.
    std::vector<const DrawItem*> casters;
    std::vector<std::uint64_t> key{static_cast<std::uint64_t>(side)};
    // Floats go in by their bit patterns, so the comparison is exact: the smallest move of a
    // caster or the light redraws the map.
    auto addFloats = [&key](const float* f, int n) {
      for (int i = 0; i < n; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, f + i, sizeof bits);
        key.push_back(bits);
      }
    };
    addFloats(glm::value_ptr(lightViewProj), 16);
    for (const DrawItem& d : list.draws) {
      if (!d.castShadows) continue;
      // Outside the square the map covers, it casts no shadow anything here could show.
      glm::vec4 c = view * glm::vec4(toGlm(d.centre), 1);
      // The radius widens the test so an item straddling the edge still casts: with a half side of
      // 60 m and a radius of 2 m, it is dropped only once its centre is over 62 m out.
      if (std::fabs(c.x) > half + d.radius || std::fabs(c.y) > half + d.radius) continue;
      casters.push_back(&d);
      key.push_back(reinterpret_cast<std::uintptr_t>(d.mesh));
      key.push_back(d.mesh->version());
      addFloats(d.model.m, 16);
    }
    if (key == shadowKey_) {
      shadows = true;
    } else {
      // The frame may be going to an offscreen buffer rather than the window, so the target is
      // remembered and bound again after the map is drawn.
      GLint previous = 0;
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
      // Cleared before binding, and set again only after the casters are drawn. If the bind fails,
      // no key claims a map that was never drawn: this frame goes without shadows and the next
      // tries again.
      shadowKey_.clear();
      if (shadowMap_.bind(side)) {
        glViewport(0, 0, side, side);
        glClearDepth(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        depth_.use();
        depth_.setMat4("viewProj", glm::value_ptr(lightViewProj));
        for (const DrawItem* d : casters) {
          depth_.setMat4("model", glm::value_ptr(modelOf(*d)));
          mesh(*d->mesh).draw();
          ++stats.drawCalls;
        }
        ++stats.shadowMaps;
        shadowKey_ = std::move(key);
        shadows = true;
      }
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      glViewport(0, 0, width, height);
    }
    if (shadows) {
      // Clip space runs -1..1 but texture coordinates and stored depth run 0..1. Scaling comes
      // first, then the shift: -1 becomes -0.5, then 0.
      glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
      shadowMatrix = bias * lightViewProj;
    }
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // With no sun in the list a fixed direction and colour stand in, so the scene is not left with
  // ambient light alone. It casts no shadows, as the map above needs a real light.
  Vec3 sunDir = sun ? sun->direction : Vec3{0.35f, -0.80f, 0.45f}.normalized();
  Color sunColor = sun ? Color{sun->color.r * sun->intensity * 0.52f, sun->color.g * sun->intensity * 0.50f,
                               sun->color.b * sun->intensity * 0.47f, 1}
                       : Color{0.52f, 0.50f, 0.47f, 1};
  // Unit 3 is kept for the shadow map all frame; materials bind only units 1 and 2, so once is
  // enough.
  if (shadows) shadowMap_.bindTexture(3);
  // The first four point lights in list order are used and later ones ignored, which keeps
  // pointCount within the shader's arrays. The range travels in the fourth component of the
  // position.
  std::vector<std::pair<Color, Color>> points;
  for (const LightItem& l : list.lights)
    if (!l.directional && points.size() < 4)
      points.push_back({{l.position.x, l.position.y, l.position.z, l.range},
                        {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1}});
  // These features hold for the whole frame; the material and shadow bits are added per item.
  const unsigned frameBits = (list.post.colorLookup ? kLut : 0u) | (points.empty() ? 0u : kPoints) |
                             (list.fog.heightIntensity > 0 ? kHeightFog : 0u);
  std::vector<GlProgram*> prepared;
  // The frame's uniforms go to each variant the first time it is used in the frame.
  auto use = [&](unsigned bits) -> GlProgram* {
    GlProgram* p = variant(kLit, bits);
    if (!p) return nullptr;
    p->use();
    // Uniform values belong to a program and survive switching to another, so one that is already
    // prepared only has to be made current.
    if (std::find(prepared.begin(), prepared.end(), p) != prepared.end()) return p;
    prepared.push_back(p);
    p->setMat4("viewProj", glm::value_ptr(viewProj));
    p->setVec3("eye", list.camera.position);
    p->setVec3("sunDirection", sunDir);
    p->setVec4("sun", sunColor);
    p->setVec4("skyAmbient", list.ambient.sky);
    p->setVec4("groundAmbient", list.ambient.ground);
    p->setFloat("probe", list.ambient.probe);
    p->setVec4("fogColor", list.fog.color);
    p->setFloat("fogDensity", list.fog.enabled ? list.fog.density : 0.0f);
    p->setFloat("heightFog", list.fog.heightIntensity);
    p->setFloat("heightFogTop", list.fog.height);
    p->setVec4("heightFogColor", list.fog.heightColor);
    p->setFloat("shadowStrength", sun ? sun->shadowStrength : 0.0f);
    p->setMat4("shadowMatrix", glm::value_ptr(shadowMatrix));
    p->setInt("baseMap", 1);
    p->setInt("emissionMap", 2);
    p->setInt("shadowMap", 3);
    p->setInt("pointCount", static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::string n = std::to_string(i);
      p->setVec4(("pointPos[" + n + "]").c_str(), points[i].first);
      p->setVec4(("pointColor[" + n + "]").c_str(), points[i].second);
    }
    return p;
  };

  // Material state is carried from one item to the next, so runs of items with the same material
  // skip the lookups and the uniforms.
  const Material* lastMaterial = nullptr;
  unsigned materialBits = 0;
  GlProgram* program = nullptr;
  for (const DrawItem& d : list.draws) {
    if (!d.visible) continue;
    glm::mat4 model = modelOf(d);
    glm::mat3 m3(model);
    // The normal matrix below needs an inverse, which a flattened placement does not have. The
    // determinant goes with the cube of an even scale: 0.001 gives 1e-9 and is drawn, 0.00005
    // gives about 1.3e-13 and is skipped.
    if (std::fabs(glm::determinant(m3)) < 1e-12f) continue;  // flattened to nothing
    const Material* m = d.material;
    const GlColorTexture* base = nullptr;
    const GlColorTexture* emit = nullptr;
    Color e{0, 0, 0, 1};
    bool newMaterial = m != lastMaterial || !program;
    if (newMaterial) {
      lastMaterial = m;
      base = texture(m ? m->getTexture(material_property::kBaseMap) : nullptr);
      emit = texture(m ? m->getTexture(material_property::kEmissionMap) : nullptr);
      if (m && m->hasProperty(material_property::kEmissionColor)) e = m->getColor(material_property::kEmissionColor);
      float snow = m ? m->getFloat(material_property::kSnow) : 0.0f;
      // An emission map also sets kEmission, because the shader reads that map only inside its
      // EMISSION block. A colour with all channels at zero adds no feature, which saves the
      // instructions.
      materialBits = (base ? kBaseMap : 0u) | (emit ? kEmissionMap | kEmission : 0u) |
                     (e.r > 0 || e.g > 0 || e.b > 0 ? kEmission : 0u) | (snow > 0 ? kSnow : 0u) |
                     (m && m->shader() == shader_kind::kUnlit ? kUnlit : 0u);
    }
    // Receiving shadows is a matter of the item, not the material, so two neighbours with one
    // material can still need different programs.
    unsigned bits = frameBits | materialBits | (shadows && d.receiveShadows ? kShadow : 0u);
    GlProgram* p = use(bits);
    if (!p) continue;
    // A change of program alone is reason enough to send the material again, as the other program
    // holds its own, perhaps older, values.
    if (p != program || newMaterial) {
      program = p;
      p->setVec4("baseColor", m ? m->color() : Color{1, 1, 1, 1});
      p->setFloat("snow", m ? m->getFloat(material_property::kSnow) : 0.0f);
      if (!newMaterial && m && m->hasProperty(material_property::kEmissionColor))
        e = m->getColor(material_property::kEmissionColor);
      p->setVec4("emission", e);
      // When only the program changed, the lookups above were skipped and both pointers are still
      // null, so they are fetched here.
      if (!base) base = texture(m ? m->getTexture(material_property::kBaseMap) : nullptr);
      if (!emit) emit = texture(m ? m->getTexture(material_property::kEmissionMap) : nullptr);
      if (base) base->bind(1);
      if (emit) emit->bind(2);
    }
    p->setMat4("model", glm::value_ptr(model));
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
    // stretching x by 2 has to halve a normal's x, where the model matrix would double it. The
    // shader normalizes the result.
    p->setMat3("normalMatrix", glm::value_ptr(glm::transpose(glm::inverse(m3))));
    mesh(*d.mesh).draw();
    ++stats.drawCalls;
    ++stats.drawItems;
    // Triangles are counted for the world pass only, while drawCalls also includes the shadow
    // map's casters.
    stats.triangles += d.mesh->triangleCount();
  }

  // The sky last among the opaque: only the pixels nothing else covered run its shader.
  glDepthFunc(GL_LEQUAL);
  // The sky lies at depth 1, equal to a cleared buffer, which is why the test had to become
  // GL_LEQUAL. Writes stay off through the particles too: they are hidden by the world but never
  // hide one another.
  glDepthMask(GL_FALSE);
  if (GlProgram* sky = variant(kSky, list.post.colorLookup ? kLut : 0u)) {
    sky->use();
    sky->setMat4("invViewProj", glm::value_ptr(glm::inverse(viewProj)));
    sky->setVec3("eye", list.camera.position);
    sky->setVec4("horizon", list.sky.horizon);
    sky->setVec4("zenith", list.sky.zenith);
    sky->setVec4("belowHorizon", list.sky.belowHorizon);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
  }

  // Drawn after the sky because they blend with whatever colour is already there; the sky would
  // otherwise paint over those with nothing solid behind them.
  GlProgram* particles = list.particles.empty() ? nullptr : variant(kParticles, list.post.colorLookup ? kLut : 0u);
  if (particles) {
    GlProgram& particles_ = *particles;
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    // Colour blends by the particle's opacity, while the ZERO, ONE pair leaves the target's own
    // alpha as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    particles_.use();
    particles_.setMat4("viewProj", glm::value_ptr(viewProj));
    float fov = list.camera.fieldOfView * kDeg2Rad;
    // Pixels that one metre covers at a distance of 1 m. A height of 1080 and a 60 degree field of
    // view give 1080 / (2 * 0.577), about 935, so a 0.1 m particle 10 m away is about 9 pixels
    // wide.
    particles_.setFloat("pixelsPerMetre", static_cast<float>(height) / (2 * std::tan(fov / 2)));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    std::vector<float> points4;
    for (const ParticleBatch& b : list.particles) {
      points4.clear();
      // Each position needs a size at the same index; the sizes are not checked for length.
      for (std::size_t i = 0; i < b.positions.size(); ++i)
        points4.insert(points4.end(), {b.positions[i].x, b.positions[i].y, b.positions[i].z, b.sizes[i]});
      // Replaces the buffer's whole contents, so every batch can share it: draws already issued
      // keep the data they were given.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points4.size() * sizeof(float)), points4.data(),
                   GL_STREAM_DRAW);
      particles_.setVec4("color", b.color);
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(b.positions.size()));
      ++stats.drawCalls;
      stats.particles += static_cast<int>(b.positions.size());
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_PROGRAM_POINT_SIZE);
  }
  // Depth writes have to come back on, since glClear obeys the mask too and the next depth clear
  // would do nothing.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_DEPTH_TEST);

  // Also drops the mesh of a caster that is not visible itself when the shadow map was reused, as
  // nothing asked for it; it is uploaded again when the map is next drawn.
  std::erase_if(meshes_, [](const auto& e) { return !e.second->seen; });
  std::erase_if(textures_, [](const auto& e) { return !e.second->seen; });
}

}  // namespace snow

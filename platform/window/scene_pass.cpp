/*
 * Draws a render list's 3-D world into whatever framebuffer the caller has bound, in a fixed
 * order: the sun's shadow map when it is out of date, the meshes, the sky behind them, then the
 * particles blended over both. init has to succeed before draw, which relies on the shader kinds,
 * the fallback kind and the vertex arrays it sets up. Shader programs are chosen by feature bits,
 * built the first time a combination is needed and then kept. Meshes and textures are uploaded on
 * use and cached by address; draw marks the ones it touches and drops the rest at its end.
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
#include <map>
#include <tuple>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/shader_kind.h"
#include "platform/window/pass_timer.h"

namespace snow {

namespace {

// The point on the far plane behind each pixel is linear across the screen before its divide:
// worked out at the corners, not per pixel.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 invViewProj;
out vec4 farPoint;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  farPoint = invViewProj * vec4(p, 1.0, 1.0);
  // At the far plane: drawn after the world, only where nothing else is.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Software GL runs both sides of every branch: features are compiled in or left out.
const char* kGrade = R"(
uniform vec4 fogColor, heightFogColor;
uniform float fogDensity, heightFog, heightFogTop;
// Exponential squared fog (the squared distance needs no square root), then the fog that lies
// low in the valleys; `toEye` runs from the eye to the point.
vec3 fogged(vec3 c, vec3 worldPos, vec3 toEye) {
  c = mix(c, fogColor.rgb, 1.0 - exp(-dot(toEye, toEye) * fogDensity * fogDensity));
#ifdef HEIGHT_FOG
  float below = clamp((heightFogTop - worldPos.y) / max(heightFogTop, 1.0), 0.0, 1.0);
  c = mix(c, heightFogColor.rgb, heightFog * below * (1.0 - exp(-length(toEye) * 0.03)));
#endif
  return c;
}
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

const char* kSkyFragment = R"(
in vec4 farPoint;
out vec4 outColor;
uniform vec3 eye;
uniform vec4 horizon, zenith, belowHorizon;
void main() {
  vec3 dir = normalize(farPoint.xyz / farPoint.w - eye);
  vec3 c = dir.y >= 0.0 ? mix(horizon.rgb, zenith.rgb, pow(dir.y, 0.55))
                        : mix(horizon.rgb, belowHorizon.rgb, min(1.0, -dir.y * 5.0));
  outColor = vec4(grade(c), 1.0);
}
)";

// MODEL is a macro from kPlacement, so this text compiles only after withPlacement has joined the
// two.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 position;
uniform mat4 viewProj;
void main() { gl_Position = viewProj * MODEL * vec4(position, 1.0); }
)";

// Where an instance is: attributes of each copy in an instanced draw, else uniforms.
const char* kPlacement = R"(
#ifdef INSTANCED
layout(location = 4) in mat4 instanceModel;
layout(location = 8) in mat3 instanceNormal;
#define MODEL instanceModel
#define NORMAL_MATRIX instanceNormal
#else
uniform mat4 model;
uniform mat3 normalMatrix;
#define MODEL model
#define NORMAL_MATRIX normalMatrix
#endif
)";

// Nothing to output: the shadow map needs just the depth, which the rasterizer writes by itself.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// A point's size in metres becomes pixels by dividing by its distance (w), kept within 1 to 48
// pixels. The 0.1 keeps a point at or behind the eye from dividing by zero or less. Points nearer
// than 2 m fade out, so one drifting into the camera does not pop.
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

// Cuts the square point to a disc. r is the squared distance from the centre, so the opacity falls
// with its fourth power: halfway out r is 0.25 and the factor still 0.94, and at the rim it
// reaches 0.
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

// The order matters: GLSL wants #version before anything else, and the defines must stand ahead of
// kGrade and the body, whose #ifdef lines read them.
std::string withGrade(const std::string& body, const std::string& defines = {}) {
  return std::string("#version 330 core\n") + defines + kGrade + body;
}

// The same order for vertex shaders; whether `defines` holds INSTANCED decides if MODEL reads a
// per-copy attribute or a uniform.
std::string withPlacement(const std::string& body, const std::string& defines = {}) {
  return std::string("#version 330 core\n") + defines + kPlacement + body;
}

// The frame's features, in bit order.
const char* const kFrameDefines[] = {"LUT", "SHADOW", "POINTS", "HEIGHT_FOG", "INSTANCED"};

// Whether a material's value of a property shows, so its feature is compiled in.
bool shows(const ShaderProperty& p, const Material& m) {
  switch (p.kind) {
    case ShaderProperty::Kind::Texture: return m.getTexture(p.property) != nullptr;
    case ShaderProperty::Kind::Float: return m.getFloat(p.property) > 0;
    // Alpha is not looked at: black leaves the feature out whatever its alpha, and so does a
    // colour the material does not have.
    case ShaderProperty::Kind::Color: {
      if (!m.hasProperty(p.property)) return false;
      Color c = m.getColor(p.property);
      return c.r > 0 || c.g > 0 || c.b > 0;
    }
  }
  return false;
}

glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
// glm's quaternion constructor takes w first.
glm::quat toGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Maps world space to clip space. For an unrotated camera at the origin, a point 10 m ahead has z
// 10, which the mirror turns into -10, and the projection then gives w = 10: w is the distance
// ahead of the camera, which the particle shader relies on.
glm::mat4 glmViewProjection(const CameraItem& cam, int width, int height) {
  // The world looks along +z; GL's eye space along -z: mirror z after the inverse placement.
  glm::mat4 camWorld = glm::translate(glm::mat4(1), toGlm(cam.position)) * glm::mat4_cast(toGlm(cam.rotation));
  glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(camWorld);
  // A target without height gets a square aspect instead of a division by zero.
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  return glm::perspective(cam.fieldOfView * kDeg2Rad, aspect, cam.nearClip, cam.farClip) * view;
}

// Texels of the sun's shadow map a side: fewer for a world drawn at fewer pixels, whose
// pixels each cover more ground.
int shadowMapSide(int width, int height) { return std::max(width, height) >= 1000 ? 1024 : 512; }

// m: beyond this a shadow map's texels are too coarse to show anything.
constexpr float kMaxShadowDistance = 500;

}  // namespace

// The matrix draw uses, for callers that place other things in the same world. Given the same
// camera and size, their output lines up with the meshes. The 16 floats are copied column by
// column, as GL reads them.
Mat4 ScenePass::viewProjection(const CameraItem& camera, int width, int height) {
  Mat4 out;
  const glm::mat4 m = glmViewProjection(camera, width, height);
  std::copy(glm::value_ptr(m), glm::value_ptr(m) + 16, out.m);
  return out;
}

// Needs a current GL context. Returns false with `error` set at the first thing that fails. The
// address of `kinds` is kept and used by draw, so the registry must outlive this object.
bool ScenePass::init(const ShaderRegistry& kinds, std::string& error) {
  kinds_ = &kinds;
  lit_ = kinds.find("Lit");
  if (!lit_) {
    error = "no \"Lit\" shader kind";
    return false;
  }
  std::string depthVertex = withPlacement(kDepthVertex),
              depthInstanced = withPlacement(kDepthVertex, "#define INSTANCED\n");
  if (!depth_.build(depthVertex.c_str(), kDepthFragment, error) ||
      !depthInstanced_.build(depthInstanced.c_str(), kDepthFragment, error)) {
    error = "shadow shader: " + error;
    return false;
  }
  // Every feature of every kind once, so a shader that does not build is known before the
  // first frame.
  for (const auto& kind : kinds.all()) {
    // All feature bits set: the frame's lowest, then one for each distinct define of the kind.
    // With five frame features and three defines this is (1 << 8) - 1 = 255. The sum has to stay
    // below the 32 bits of the mask.
    const unsigned every = (1u << (kFrameFeatures + layout(*kind).defines.size())) - 1;
    // Builds the two extremes, everything on and everything off. The combinations between are
    // built by variant when a frame first asks for them.
    if (!variant(*kind, every, error) || !variant(*kind, 0, error)) return false;
  }
  if (!skyVariant(true) || !particleVariant(true)) {
    error = "sky or particle shader does not build";
    return false;
  }
  // The core profile draws nothing without a vertex array bound, even for the sky, whose corners
  // come from gl_VertexID alone.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(0);
  // The vertex array remembers the buffer bound at this call, so draw can refill particleVbo_
  // without describing its layout again: x, y, z and size, four floats a point.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glBindVertexArray(0);
  return true;
}

// Gives each property of a kind its feature bits and texture unit, worked out once and kept, so a
// kind's properties must not change afterwards. Both lists run parallel to kind.properties. Four
// properties, a texture with define A, a colour with B, a texture with A and C and a plain
// texture, get the units 1, 0, 2, 4 and, with five frame features, the bits 32, 64, 160, 0.
const ScenePass::KindLayout& ScenePass::layout(const ShaderKind& kind) {
  auto [it, fresh] = layouts_.try_emplace(&kind);
  KindLayout& l = it->second;
  if (!fresh) return l;
  int unit = 1;
  for (const ShaderProperty& p : kind.properties) {
    unsigned bits = 0;
    for (const std::string& d : p.defines) {
      // A define that several properties name keeps one bit, so it appears once in the shader
      // text.
      auto at = std::find(l.defines.begin(), l.defines.end(), d);
      if (at == l.defines.end()) at = l.defines.insert(l.defines.end(), d);
      bits |= 1u << (kFrameFeatures + static_cast<unsigned>(at - l.defines.begin()));
    }
    l.propertyBits.push_back(bits);
    if (p.kind == ShaderProperty::Kind::Texture) {
      if (unit == 3) ++unit;  // the shadow map's
      l.units.push_back(unit++);
    } else {
      // Unit 0 marks a property that is no texture, which is why the count starts at 1. The entry
      // is still needed to keep the lists parallel.
      l.units.push_back(0);
    }
  }
  return l;
}

// The program of a kind with the given features, from the cache or built now; nullptr with `error`
// when it does not build. The bits must follow the numbering of layout, and the frame's bits the
// order of kFrameDefines.
GlProgram* ScenePass::variant(const ShaderKind& kind, unsigned bits, std::string& error) {
  auto& slot = variants_[{&kind, bits}];
  if (slot) return slot.get();
  const KindLayout& l = layout(kind);
  std::string defines;
  for (const std::string& d : kind.defines) defines += "#define " + d + "\n";
  for (unsigned i = 0; i < kFrameFeatures; ++i)
    if (bits & (1u << i)) defines += std::string("#define ") + kFrameDefines[i] + "\n";
  for (std::size_t i = 0; i < l.defines.size(); ++i)
    if (bits & (1u << (kFrameFeatures + i))) defines += "#define " + l.defines[i] + "\n";
  auto program = std::make_unique<GlProgram>();
  std::string vertex = withPlacement(kind.vertex, defines), fragment = withGrade(kind.fragment, defines);
  if (!program->build(vertex.c_str(), fragment.c_str(), error)) {
    error = "shader kind " + kind.name + ": " + error;
    // Takes out the empty slot the lookup above made, so a later call tries again. `slot` refers
    // to nothing after this and must not be touched.
    variants_.erase({&kind, bits});
    return nullptr;
  }
  // Uniforms are set on the program in use. Sampler units stay with the program, so setting them
  // once here is enough; unit 3 is the one layout skips and draw binds the shadow map to.
  program->use();
  program->setInt("shadowMap", 3);
  for (std::size_t i = 0; i < kind.properties.size(); ++i)
    if (kind.properties[i].kind == ShaderProperty::Kind::Texture)
      program->setInt(kind.properties[i].uniform.c_str(), l.units[i]);
  slot = std::move(program);
  return slot.get();
}

// Built on first use, one with the colour lookup and one without. A failed build leaves the slot
// empty and returns nullptr, and draw then goes on without the sky.
GlProgram* ScenePass::skyVariant(bool lut) {
  auto& slot = sky_[lut ? 1 : 0];
  if (!slot) {
    auto p = std::make_unique<GlProgram>();
    std::string error, fragment = withGrade(kSkyFragment, lut ? "#define LUT\n" : "");
    if (!p->build(kSkyVertex, fragment.c_str(), error)) return nullptr;
    slot = std::move(p);
  }
  return slot.get();
}

GlProgram* ScenePass::particleVariant(bool lut) {
  auto& slot = particles_[lut ? 1 : 0];
  if (!slot) {
    auto p = std::make_unique<GlProgram>();
    std::string error, fragment = withGrade(kParticleFragment, lut ? "#define LUT\n" : "");
    if (!p->build(kParticleVertex, fragment.c_str(), error)) return nullptr;
    slot = std::move(p);
  }
  return slot.get();
}

// The GL context must still be current here. The names are zero when init stopped before making
// them.
ScenePass::~ScenePass() {
  if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// The GL copy of a mesh, uploaded when it is new or its version has moved on. Marking it seen is
// what carries it past the sweep at the end of draw, so a mesh has to be fetched through here in
// each frame that draws it.
const GlMesh& ScenePass::mesh(const Mesh& m) {
  auto& slot = meshes_[&m];
  // Another mesh made where a freed one was is not the same mesh.
  if (!slot || slot->life != m.lifeToken()) {
    slot = std::make_unique<Cached<Mesh, GlMesh>>();
    slot->life = m.lifeToken();
  }
  slot->seen = true;
  if (slot->version != m.version()) {
    slot->gl.upload(m.data(), instances_);
    slot->version = m.version();
  }
  return slot->gl;
}

const GlColorTexture* ScenePass::texture(const Texture* t) {
  if (!t) return nullptr;
  auto& slot = textures_[t];
  if (!slot || slot->life != t->lifeToken()) {
    slot = std::make_unique<Cached<Texture, GlColorTexture>>();
    slot->life = t->lifeToken();
  }
  slot->seen = true;
  // The size limit is part of what was uploaded: after setTextureLimit changes it, each texture is
  // uploaded again at its next use.
  if (slot->version != t->version() || slot->limit != textureLimit_) {
    slot->gl.update(*t, textureLimit_);
    slot->version = t->version();
    slot->limit = textureLimit_;
  }
  return &slot->gl;
}

namespace {

// Runs of draw items that share a mesh, a material and whether the sun's shadow can fall on
// them: one draw each.
struct Batch {
  // Speaks for the whole batch: all items share its mesh, its material and the answer to `shaded`.
  // The pointers lead into the caller's render list, which must outlive the batches.
  const DrawItem* first;
  std::vector<const DrawItem*> items;
  bool shaded = false;
};

// Groups items in the order each group first appears, even when its members are not neighbours:
// mesh A, mesh B, mesh A with one material gives two batches, A twice and B once. Without
// instancing each item is a batch of its own.
template <class Shaded>
std::vector<Batch> batches(const std::vector<const DrawItem*>& items, bool instancing, const Shaded& shaded) {
  std::vector<Batch> out;
  std::map<std::tuple<const Mesh*, const Material*, bool>, std::size_t> at;
  for (const DrawItem* d : items) {
    const bool s = shaded(*d);
    if (instancing) {
      // Stores the index the new batch is about to get. An index stays right when the vector grows
      // and moves its elements; a pointer would not.
      auto [it, fresh] = at.try_emplace({d->mesh, d->material, s}, out.size());
      if (!fresh) {
        out[it->second].items.push_back(d);
        continue;
      }
    }
    out.push_back({d, {d}, s});
  }
  return out;
}

// Appends 25 floats for one copy: the 4x4 placement, then the 3x3 matrix for its normals, in the
// order of the shader's instance attributes. The inverse transpose keeps normals at right angles
// to a surface stretched unevenly: a scale of (2, 1, 1) gives (0.5, 1, 1).
void addInstance(std::vector<float>& out, const glm::mat4& model) {
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
  out.insert(out.end(), glm::value_ptr(model), glm::value_ptr(model) + 16);
  out.insert(out.end(), glm::value_ptr(normal), glm::value_ptr(normal) + 9);
}

// A wide mesh's pieces (see MeshPart) that may lie within the shadows' reach of `eye` and
// those that cannot, as runs of indices; both empty for a mesh without pieces.
struct Runs {
  // Entry i of both lists describes one run: how many indices, and the index it starts at.
  std::vector<int> counts;
  std::vector<std::uint32_t> firsts;
};
struct Parted {
  Runs near, far;
};

// Sorts pieces by whether their bounding sphere comes within `reach` of the eye; one that
// straddles the limit counts as near, so no shadow is cut off. With three pieces of 300 indices
// each, the first two near and the last far, near becomes one run of 600 from 0 and far one of 300
// from 600.
Parted partByShadow(const DrawItem& d, Vec3 eye, float reach) {
  Parted out;
  const std::vector<MeshPart>& parts = d.mesh->parts();
  if (parts.empty()) return out;
  auto axis = [&](int c) { return Vec3{d.model.m[c * 4], d.model.m[c * 4 + 1], d.model.m[c * 4 + 2]}.length(); };
  // The largest scale of the three axes, so the sphere still holds the piece when the item is
  // stretched unevenly. A piece 5 m from centre to corner at scale 2 gets 10 m: centred 55 m away
  // it is near for a reach of 50.
  const float stretch = std::max({axis(0), axis(1), axis(2)});
  for (const MeshPart& p : parts) {
    const Vec3 centre = d.model.transformPoint((p.boundsMin + p.boundsMax) * 0.5f);
    const float radius = ((p.boundsMax - p.boundsMin) * 0.5f).length() * stretch;
    Runs& to = (centre - eye).length() - radius <= reach ? out.near : out.far;
    // Neighbouring pieces in the same run are one run of indices.
    if (!to.counts.empty() && to.firsts.back() + static_cast<std::uint32_t>(to.counts.back()) == p.firstIndex)
      to.counts.back() += static_cast<int>(p.indexCount);
    else {
      to.counts.push_back(static_cast<int>(p.indexCount));
      to.firsts.push_back(p.firstIndex);
    }
  }
  return out;
}

}  // namespace

// The caller binds the target, sets its viewport to width x height and clears its depth; colour
// needs no clearing when the sky is drawn. Returns with depth writes on and with depth testing,
// blending and culling off.
void ScenePass::draw(const RenderList& list, int width, int height, float shadowDistance, RenderStats& stats,
                     bool instancing) {
  // Start of the sweep that ends this method: what is still unmarked by then is dropped.
  for (auto& [k, c] : meshes_) c->seen = false;
  for (auto& [k, c] : textures_) c->seen = false;
  const glm::mat4 viewProj = glmViewProjection(list.camera, width, height);
  const LightItem* sun = list.sun();

  auto modelOf = [](const DrawItem& d) { return glm::make_mat4(d.model.m); };

  // The sun's shadow map: a square of ground around what the camera looks at.
  bool shadows = false;
  glm::mat4 shadowMatrix(1), shadowView(1);
  float shadowReach = 0, shadowHalf = 0;
  if (sun && sun->shadows && sun->shadowStrength > 0 && std::isfinite(shadowDistance) && shadowDistance > 0) {
    const int side = shadowMapSide(width, height);
    // Everything in view nearer than the shadow distance, as seen from the sun: a square round
    // a point half that distance ahead, reaching the corners of a wide view with room for hills.
    const float reach = std::min(shadowDistance, kMaxShadowDistance);
    // At a shadow distance of 50 m the square reaches 40 m each way from a point 25 m ahead. With
    // the sun overhead that covers from 15 m behind the camera to 65 m in front.
    float half = reach * 0.8f;
    Vec3 forward = list.camera.rotation * Vec3::forward();
    Vec3 flat = Vec3{forward.x, 0, forward.z}.normalized();
    glm::vec3 centre = toGlm(list.camera.position + flat * reach * 0.5f);
    glm::vec3 dir = glm::normalize(toGlm(sun->direction));
    // lookAt needs an up vector that is not parallel to the view. Within about 8 degrees of
    // vertical the usual one comes too close, so z takes its place.
    glm::vec3 up = std::fabs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The view starts 200 m towards the sun from the centre. With the depth range of 1 to 400 m
    // used below, casters up to 199 m on the sun's side of the centre and 200 m beyond it fit in.
    glm::mat4 view = glm::lookAt(centre - dir * 200.0f, centre, up);
    shadowView = view;
    shadowReach = reach;
    shadowHalf = half;
    // Whole shadow-map texels per step, so shadows do not shimmer as the camera moves.
    float texel = 2 * half / static_cast<float>(side);
    glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
    float dx = std::fmod(origin.x, texel), dy = std::fmod(origin.y, texel);
    glm::mat4 proj = glm::ortho(-half - dx, half - dx, -half - dy, half - dy, 1.0f, 400.0f);
    glm::mat4 lightViewProj = proj * view;
    // What the map shows: its placement and each caster's mesh and placement. When none of it
    // changed (a parked truck, an idle showroom) last frame's map still holds.
    std::vector<const DrawItem*> casters;
    // The map's side belongs to the key, since a map of another resolution has to be drawn anew.
    std::vector<std::uint64_t> key{static_cast<std::uint64_t>(side)};
    auto addFloats = [&key](const float* f, int n) {
      for (int i = 0; i < n; ++i) {
        // Compares floats by their bits: exact, and a NaN equals itself, so it does not force a
        // redraw in each frame.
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
      // Judged across the sun's rays by the bounding sphere: with a half side of 40 m, a caster of
      // radius 5 m counts up to 45 m from the middle.
      if (std::fabs(c.x) > half + d.radius || std::fabs(c.y) > half + d.radius) continue;
      casters.push_back(&d);
      key.push_back(reinterpret_cast<std::uintptr_t>(d.mesh));
      key.push_back(d.mesh->version());
      addFloats(d.model.m, 16);
    }
    if (key == shadowKey_) {
      shadows = true;
    } else {
      if (timer_) timer_->begin("shadow");
      GLint previous = 0;
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
      // Forgotten before the map is touched: if the bind below fails, no old key can vouch for it,
      // this frame goes without shadows and the next tries again.
      shadowKey_.clear();
      if (shadowMap_.bind(side)) {
        glViewport(0, 0, side, side);
        glClearDepth(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        std::vector<float> placed;
        // Whether an item receives shadows means nothing here, so the constant answer keeps copies
        // from being split into two draws.
        for (const Batch& b : batches(casters, instancing, [](const DrawItem&) { return false; })) {
          if (b.items.size() == 1) {
            depth_.use();
            depth_.setMat4("viewProj", glm::value_ptr(lightViewProj));
            depth_.setMat4("model", glm::value_ptr(modelOf(*b.first)));
            mesh(*b.first->mesh).draw();
          } else {
            placed.clear();
            for (const DrawItem* d : b.items) addInstance(placed, modelOf(*d));
            const GlMesh& gl = mesh(*b.first->mesh);
            instances_.fill(placed);
            depthInstanced_.use();
            depthInstanced_.setMat4("viewProj", glm::value_ptr(lightViewProj));
            gl.drawInstanced(static_cast<int>(b.items.size()));
          }
          ++stats.drawCalls;
        }
        ++stats.shadowMaps;
        shadowKey_ = std::move(key);
        shadows = true;
      }
      // The shadow map changed both the target and the viewport; without putting them back the
      // world would go to the wrong buffer or to a corner of it.
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      glViewport(0, 0, width, height);
    }
    if (shadows) {
      // Clip space runs from -1 to 1 but texture coordinates and stored depth from 0 to 1: halve,
      // then add a half, so -1 becomes 0 and 1 stays 1.
      glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
      shadowMatrix = bias * lightViewProj;
    }
  }

  if (timer_) timer_->begin("world");
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // Without a sun the world is lit by a fixed one. Its colour equals that of a white sun of
  // intensity 1 after the factors below.
  Vec3 sunDir = sun ? sun->direction : Vec3{0.35f, -0.80f, 0.45f}.normalized();
  Color sunColor = sun ? Color{sun->color.r * sun->intensity * 0.52f, sun->color.g * sun->intensity * 0.50f,
                               sun->color.b * sun->intensity * 0.47f, 1}
                       : Color{0.52f, 0.50f, 0.47f, 1};
  if (shadows) shadowMap_.bindTexture(3);
  // Two sets of four numbers for each point light: position with the range in the alpha place,
  // then colour times intensity. The first four in the list are used and later ones ignored.
  std::vector<std::pair<Color, Color>> points;
  for (const LightItem& l : list.lights)
    if (!l.directional && points.size() < 4)
      points.push_back({{l.position.x, l.position.y, l.position.z, l.range},
                        {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1}});
  // The features that hold for the whole frame. Shadow and instancing are left out because they
  // differ from batch to batch and are added there.
  const unsigned frameBits = (list.post.colorLookup ? kLut : 0u) | (points.empty() ? 0u : kPoints) |
                             (list.fog.heightIntensity > 0 ? kHeightFog : 0u);
  // Programs keep their uniforms between frames, so this list starts empty in each frame and last
  // frame's camera and lights are overwritten.
  std::vector<GlProgram*> prepared;
  // The frame's uniforms go to each variant the first time it is used in the frame.
  auto use = [&](const ShaderKind& kind, unsigned bits) -> GlProgram* {
    std::string error;
    // Drawn without that item rather than stopping: every kind was built once at start.
    GlProgram* p = variant(kind, bits, error);
    if (!p) return nullptr;
    p->use();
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
    // Fog that is off needs no variant of its own: density 0 makes the exponential 1 and the mix
    // 0.
    p->setFloat("fogDensity", list.fog.enabled ? list.fog.density : 0.0f);
    p->setFloat("heightFog", list.fog.heightIntensity);
    p->setFloat("heightFogTop", list.fog.height);
    p->setVec4("heightFogColor", list.fog.heightColor);
    p->setFloat("shadowStrength", sun ? sun->shadowStrength : 0.0f);
    p->setFloat("shadowDistance", shadows ? std::min(shadowDistance, kMaxShadowDistance) : 0.0f);
    p->setMat4("shadowMatrix", glm::value_ptr(shadowMatrix));
    p->setInt("pointCount", static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::string n = std::to_string(i);
      p->setVec4(("pointPos[" + n + "]").c_str(), points[i].first);
      p->setVec4(("pointColor[" + n + "]").c_str(), points[i].second);
    }
    return p;
  };

  std::vector<const DrawItem*> shown;
  shown.reserve(list.draws.size());
  for (const DrawItem& d : list.draws) {
    // This concerns the view alone. The shadow pass goes by castShadows, so an item out of sight
    // can still throw its shadow into the picture.
    if (!d.visible) continue;
    glm::mat3 m3(modelOf(d));
    // A matrix without volume has no inverse, which the normals need. For an even scale the limit
    // lies at about 0.0001.
    if (std::fabs(glm::determinant(m3)) < 1e-12f) continue;  // flattened to nothing
    shown.push_back(&d);
  }
  const Material plain("Default");
  const Material* lastMaterial = nullptr;
  GlProgram* program = nullptr;
  std::vector<float> placed;
  // Whether the sun's shadow can fall anywhere on an item: nearer than the shadows reach and over
  // the map's square (with a metre to spare for its whole-texel steps). Elsewhere every pixel is
  // lit, so the item is drawn without reading the map, which is much of a big world's shading.
  auto shaded = [&](const DrawItem& d) {
    if (!shadows || !d.receiveShadows) return false;
    if ((d.centre - list.camera.position).length() - d.radius > shadowReach) return false;
    const glm::vec4 c = shadowView * glm::vec4(toGlm(d.centre), 1);
    const float reach = shadowHalf + d.radius + 1;
    return std::fabs(c.x) <= reach && std::fabs(c.y) <= reach;
  };
  for (const Batch& b : batches(shown, instancing, shaded)) {
    const Material& m = b.first->material ? *b.first->material : plain;
    const ShaderKind* kind = kinds_->find(m.shader());
    // Skies and particles are not drawn on meshes; a kind the window lacks draws as "Lit".
    if (!kind) kind = lit_;
    const KindLayout& l = layout(*kind);
    // The union of the bits of the properties that show, which together with the frame's bits
    // picks the variant.
    unsigned materialBits = 0;
    for (std::size_t i = 0; i < kind->properties.size(); ++i)
      if (shows(kind->properties[i], m)) materialBits |= l.propertyBits[i];
    const bool single = b.items.size() == 1;
    const unsigned bits = frameBits | materialBits | (single ? 0u : kInstanced);
    // The program of those bits with the material's values, which a change of program or
    // material sets again.
    auto prepare = [&](unsigned withBits) -> GlProgram* {
      GlProgram* p = use(*kind, withBits);
      // Just the last program and material are remembered, not one material per program: texture
      // units are shared by all programs, so another material may have put its own textures there
      // since.
      if (!p || (p == program && &m == lastMaterial)) return p;
      program = p;
      lastMaterial = &m;
      for (std::size_t i = 0; i < kind->properties.size(); ++i) {
        const ShaderProperty& prop = kind->properties[i];
        const char* u = prop.uniform.c_str();
        switch (prop.kind) {
          case ShaderProperty::Kind::Color:
            p->setVec4(u, m.hasProperty(prop.property) ? m.getColor(prop.property) : prop.fallbackColor);
            break;
          case ShaderProperty::Kind::Float:
            p->setFloat(u, m.hasProperty(prop.property) ? m.getFloat(prop.property) : prop.fallbackFloat);
            break;
          case ShaderProperty::Kind::Texture:
            // A null texture leaves the unit as it was; shows does not ask for the property's
            // feature in that case.
            if (const GlColorTexture* t = texture(m.getTexture(prop.property))) t->bind(l.units[i]);
            break;
        }
      }
      return p;
    };
    const GlMesh& gl = mesh(*b.first->mesh);
    if (single) {
      glm::mat4 model = modelOf(*b.first);
      glm::mat3 m3(model);
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(m3));
      auto place = [&](GlProgram& p) {
        p.setMat4("model", glm::value_ptr(model));
        p.setMat3("normalMatrix", glm::value_ptr(normalMatrix));
      };
      // Three outcomes follow. Pieces on both sides of the reach take two draws, with and without
      // the shadow map. Pieces all out of reach take one draw without it. A mesh with all pieces
      // near, or with none listed, takes one draw that reads the map if the item is shaded.
      const Parted parted = b.shaded ? partByShadow(*b.first, list.camera.position, shadowReach) : Parted{};
      if (!parted.near.counts.empty() && !parted.far.counts.empty()) {
        // A wide mesh's pieces out of the shadows' reach read no shadow map.
        if (GlProgram* p = prepare(bits | kShadow)) {
          place(*p);
          gl.drawRanges(parted.near.counts, parted.near.firsts);
        }
        if (GlProgram* p = prepare(bits)) {
          place(*p);
          gl.drawRanges(parted.far.counts, parted.far.firsts);
        }
        // The second of the two draws; the first is counted below with the other cases.
        ++stats.drawCalls;
      } else if (GlProgram* p = prepare(bits | (b.shaded && parted.far.counts.empty() ? kShadow : 0u))) {
        place(*p);
        gl.draw();
      } else {
        continue;
      }
    } else {
      GlProgram* p = prepare(bits | (b.shaded ? kShadow : 0u));
      if (!p) continue;
      placed.clear();
      for (const DrawItem* d : b.items) addInstance(placed, modelOf(*d));
      instances_.fill(placed);
      gl.drawInstanced(static_cast<int>(b.items.size()));
    }
    ++stats.drawCalls;
    stats.drawItems += static_cast<int>(b.items.size());
    stats.triangles += b.first->mesh->triangleCount() * b.items.size();
  }

  // The sky last among the opaque: only the pixels nothing else covered run its shader.
  if (timer_) timer_->begin("sky");
  // The sky lies exactly at depth 1, the value the buffer was cleared to, so GL_LESS would reject
  // it everywhere.
  glDepthFunc(GL_LEQUAL);
  // Stays off through the particles too: they are tested against the meshes but do not hide one
  // another.
  glDepthMask(GL_FALSE);
  if (GlProgram* sky = skyVariant(list.post.colorLookup)) {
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

  GlProgram* particles = list.particles.empty() ? nullptr : particleVariant(list.post.colorLookup);
  if (particles) {
    if (timer_) timer_->begin("particles");
    GlProgram& particles_ = *particles;
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    // Colour is blended by the particle's alpha, while the target's own alpha is left as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    particles_.use();
    particles_.setMat4("viewProj", glm::value_ptr(viewProj));
    float fov = list.camera.fieldOfView * kDeg2Rad;
    // Pixels that one metre covers at a distance of one metre. At a height of 1080 and a 60 degree
    // view this is about 935, so a 0.5 m particle 10 m away is some 47 pixels wide.
    particles_.setFloat("pixelsPerMetre", static_cast<float>(height) / (2 * std::tan(fov / 2)));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    std::vector<float> points4;
    for (const ParticleBatch& b : list.particles) {
      points4.clear();
      // Each position needs a size at the same index.
      for (std::size_t i = 0; i < b.positions.size(); ++i)
        points4.insert(points4.end(), {b.positions[i].x, b.positions[i].y, b.positions[i].z, b.sizes[i]});
      // Asks for new storage for each batch, so draws already queued keep the data they were
      // given.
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
  // glClear obeys the depth mask: left off, the next clear of the depth buffer would do nothing.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  // Whatever this frame did not fetch goes, and is uploaded again if it returns. When the shadow
  // map was reused, casters that are not drawn in view count as unfetched too.
  std::erase_if(meshes_, [](const auto& e) { return !e.second->seen; });
  std::erase_if(textures_, [](const auto& e) { return !e.second->seen; });
}

}  // namespace snow

#include "platform/window/scene_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/shape_renderer.h"
#include "platform/scene.h"
#include "platform/window/mesh_data.h"

namespace snow {

namespace {

const char* kSkyVertex = R"(#version 330 core
out vec2 ndc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  ndc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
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
  outColor = vec4(c, 1.0);
}
)";

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 color;
uniform mat4 model, viewProj;
uniform mat3 normalMatrix;
uniform vec4 tint;
out vec3 worldPos, worldNormal;
out vec4 vertexColor;
void main() {
  vec4 w = model * vec4(position, 1.0);
  worldPos = w.xyz;
  worldNormal = normalMatrix * normal;
  vertexColor = color * tint;
  gl_Position = viewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 worldPos, worldNormal;
in vec4 vertexColor;
out vec4 outColor;
uniform vec3 eye, sunDirection;
uniform vec4 sun, skyAmbient, groundAmbient, fogColor;
uniform float fogDensity;
void main() {
  vec3 n = normalize(worldNormal);
  float diffuse = max(dot(n, -sunDirection), 0.0);
  vec3 ambient = mix(groundAmbient.rgb, skyAmbient.rgb, 0.5 + 0.5 * n.y);
  vec3 c = vertexColor.rgb * (ambient + sun.rgb * diffuse);
  float d = length(worldPos - eye) * fogDensity;
  c = mix(c, fogColor.rgb, 1.0 - exp(-d * d));
  outColor = vec4(c, 1.0);
}
)";

glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }
glm::quat toGlm(Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Where a transform puts its object, as the engine counts it: position, rotation, then the
// scale as the hierarchy multiplies it up.
glm::mat4 worldMatrix(const Transform& t) {
  return glm::translate(glm::mat4(1), toGlm(t.position())) * glm::mat4_cast(toGlm(t.rotation())) *
         glm::scale(glm::mat4(1), toGlm(t.lossyScale()));
}

struct View {
  glm::mat4 viewProj;
  Vec3 eye;
  float farClip;
};

View cameraView(const Scene& scene, int width, int height) {
  Vec3 eye{0, 8, -16};
  Quat rot = Quat::lookRotation(Vec3{0, 0, 0} - eye);
  float fov = 60, nearClip = 0.3f, farClip = 1000;
  if (const Camera* cam = Camera::main(scene)) {
    eye = cam->transform().position();
    rot = cam->transform().rotation();
    if (std::isfinite(cam->fieldOfView)) fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    if (std::isfinite(cam->nearClip)) nearClip = std::max(cam->nearClip, 0.01f);
    if (std::isfinite(cam->farClip)) farClip = std::max(cam->farClip, nearClip * 2);
  }
  // The world looks along +z; GL's eye space along -z: mirror z after the inverse placement.
  glm::mat4 camWorld = glm::translate(glm::mat4(1), toGlm(eye)) * glm::mat4_cast(toGlm(rot));
  glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(camWorld);
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  glm::mat4 proj = glm::perspective(fov * kDeg2Rad, aspect, nearClip, farClip);
  return {proj * view, eye, farClip};
}

}  // namespace

bool ScenePass::init(std::string& error) {
  if (!sky_.build(kSkyVertex, kSkyFragment, error)) {
    error = "sky shader: " + error;
    return false;
  }
  if (!lit_.build(kLitVertex, kLitFragment, error)) {
    error = "lit shader: " + error;
    return false;
  }
  box_.upload(unitBox());
  cylinder_.upload(unitCylinderX());
  sphere_.upload(unitSphere());
  glGenVertexArrays(1, &emptyVao_);
  return true;
}

ScenePass::~ScenePass() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

const GlMesh& ScenePass::terrainMesh(const TerrainCollider& terrain) {
  TerrainCache& c = terrains_[&terrain];
  c.seen = true;
  // Comparing the resampled grid is cheap (it is what gets drawn) and catches edited heights.
  const std::vector<float>& samples = terrain.samples();
  auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(samples.size()))));
  std::vector<float> grid = resampleHeights(samples, side);
  if (!c.mesh || grid != c.grid || !(terrain.size == c.size)) {
    c.grid = std::move(grid);
    c.size = terrain.size;
    if (!c.mesh) c.mesh = std::make_unique<GlMesh>();
    c.mesh->upload(snow::terrainMesh(c.grid, c.size));
  }
  return *c.mesh;
}

void ScenePass::draw(const Scene& scene, int width, int height, bool debugColliders) {
  View v = cameraView(scene, width, height);

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  sky_.use();
  sky_.setMat4("invViewProj", glm::value_ptr(glm::inverse(v.viewProj)));
  sky_.setVec3("eye", v.eye);
  sky_.setVec4("horizon", look_.horizon);
  sky_.setVec4("zenith", look_.zenith);
  sky_.setVec4("belowHorizon", look_.belowHorizon);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  lit_.use();
  lit_.setMat4("viewProj", glm::value_ptr(v.viewProj));
  lit_.setVec3("eye", v.eye);
  lit_.setVec3("sunDirection", look_.sunDirection.normalized());
  lit_.setVec4("sun", look_.sun);
  lit_.setVec4("skyAmbient", look_.skyAmbient);
  lit_.setVec4("groundAmbient", look_.groundAmbient);
  lit_.setVec4("fogColor", look_.horizon);
  // Nearly all fog at the far clip, so what the clip cuts off has already faded into the sky.
  lit_.setFloat("fogDensity", 2.0f / std::clamp(v.farClip, 50.0f, 5000.0f));

  auto drawMesh = [&](const GlMesh& mesh, const glm::mat4& model, Color tint) {
    glm::mat3 m3(model);
    if (std::fabs(glm::determinant(m3)) < 1e-12f) return;  // flattened to nothing
    glm::mat3 normal = glm::transpose(glm::inverse(m3));
    lit_.setMat4("model", glm::value_ptr(model));
    lit_.setMat3("normalMatrix", glm::value_ptr(normal));
    lit_.setVec4("tint", tint);
    mesh.draw();
  };

  for (auto& [key, cache] : terrains_) cache.seen = false;
  for (const TerrainCollider* t : scene.findAll<TerrainCollider>()) {
    if (!t->isActiveAndEnabled() || !t->size.isFinite()) continue;
    // Placed as heightAt reads it: the object's transform, then the collider's centre.
    glm::mat4 model = worldMatrix(t->transform()) * glm::translate(glm::mat4(1), toGlm(t->center));
    drawMesh(terrainMesh(*t), model, Color{1, 1, 1, 1});
  }
  std::erase_if(terrains_, [](const auto& entry) { return !entry.second.seen; });

  for (const ShapeRenderer* s : scene.findAll<ShapeRenderer>()) {
    if (!s->isActiveAndEnabled()) continue;
    const GlMesh& mesh = s->shape == ShapeRenderer::Shape::Box        ? box_
                         : s->shape == ShapeRenderer::Shape::Cylinder ? cylinder_
                                                                      : sphere_;
    glm::mat4 model = worldMatrix(s->transform()) * glm::translate(glm::mat4(1), toGlm(s->offset)) *
                      glm::scale(glm::mat4(1), toGlm(s->size));
    drawMesh(mesh, model, s->color);
  }

  if (debugColliders) {
    for (const BoxCollider* b : scene.findAll<BoxCollider>()) {
      if (!b->isActiveAndEnabled() || b->attachedRigidbody() || b->sceneObject().getComponent<ShapeRenderer>()) continue;
      glm::mat4 model = worldMatrix(b->transform()) * glm::translate(glm::mat4(1), toGlm(b->center)) *
                        glm::scale(glm::mat4(1), toGlm(b->size));
      drawMesh(box_, model, look_.debugBox);
    }
  }
  glDisable(GL_DEPTH_TEST);
}

}  // namespace snow

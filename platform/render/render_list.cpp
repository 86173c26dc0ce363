#include "platform/render/render_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/drawn_poses.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/camera.h"
#include "platform/render/height_fog.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/reflection_probe.h"
#include "platform/render/render_environment.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_geometry.h"

namespace snow {

Mat4 Mat4::trs(Vec3 p, Quat r, Vec3 s) {
  Vec3 x = r * Vec3{s.x, 0, 0}, y = r * Vec3{0, s.y, 0}, z = r * Vec3{0, 0, s.z};
  Mat4 out;
  float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
  std::copy(v, v + 16, out.m);
  return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

bool inView(const CameraItem& camera, float aspect, Vec3 centre, float radius) {
  if (!centre.isFinite() || !std::isfinite(radius)) return true;  // drawn rather than lost
  const Vec3 v = centre - camera.position;
  const Vec3 forward = camera.rotation * Vec3::forward(), up = camera.rotation * Vec3::up();
  const Vec3 right = camera.rotation * Vec3::right();
  const float z = dot(v, forward);
  if (z < camera.nearClip - radius || z > camera.farClip + radius) return false;
  // Each side plane passes through the eye; its distance to the centre against the radius.
  const float tanV = std::tan(camera.fieldOfView * kDeg2Rad / 2), tanH = tanV * aspect;
  auto inside = [&](float off, float tanHalf) {
    return (z * tanHalf - std::fabs(off)) / std::sqrt(1 + tanHalf * tanHalf) >= -radius;
  };
  return inside(dot(v, right), tanH) && inside(dot(v, up), tanV);
}

const LightItem* RenderList::sun() const {
  for (const LightItem& l : lights)
    if (l.directional) return &l;
  return nullptr;
}

struct RenderListBuilder::TerrainCache {
  std::vector<float> grid;
  Vec3 size;
  std::shared_ptr<LifeToken> life;
  Mesh mesh{"Terrain"};
  bool seen = false;
};

RenderListBuilder::RenderListBuilder()
    : unitBox_(Mesh::generate("Box", SolidShape::Box)),
      terrainMaterial_(std::make_unique<Material>("Terrain")),
      debugMaterial_(std::make_unique<Material>("Collider")) {
  debugMaterial_->setColor({0.55f, 0.57f, 0.60f, 1});
}

RenderListBuilder::~RenderListBuilder() = default;

const Mesh& RenderListBuilder::terrainMesh(const TerrainCollider& terrain) {
  auto& slot = terrains_[&terrain];
  // A collider freed and another made at the same address is a different terrain.
  if (!slot || slot->life != terrain.lifeToken()) {
    slot = std::make_unique<TerrainCache>();
    slot->life = terrain.lifeToken();
  }
  TerrainCache& c = *slot;
  c.seen = true;
  // Comparing the resampled grid is cheap (it is what gets drawn) and catches edited heights.
  const std::vector<float>& samples = terrain.samples();
  auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(samples.size()))));
  std::vector<float> grid = resampleHeights(samples, side);
  if (c.mesh.data().vertices.empty() || grid != c.grid || !(terrain.size == c.size)) {
    c.grid = std::move(grid);
    c.size = terrain.size;
    c.mesh.setData(snow::terrainMesh(c.grid, c.size));
  }
  return c.mesh;
}

namespace {

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

CameraItem cameraItem(const Scene& scene, const DrawnPoses& poses) {
  CameraItem c;
  if (const Camera* cam = Camera::main(scene)) {
    Pose drawn = poses.pose(cam->transform());
    c.position = drawn.position;
    c.rotation = drawn.rotation;
    if (std::isfinite(cam->fieldOfView)) c.fieldOfView = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    if (std::isfinite(cam->nearClip)) c.nearClip = std::max(cam->nearClip, 0.01f);
    if (std::isfinite(cam->farClip)) c.farClip = std::max(cam->farClip, c.nearClip * 2);
  }
  return c;
}

// An object's rectangle-local points to screen pixels, the way its transform places them.
struct Placement {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  explicit Placement(const Transform& t) : position(t.position()), rotation(t.rotation()), scale(t.lossyScale()) {}
  Vec2 operator()(Vec2 local) const {
    Vec3 w = position + rotation * scale.scaled({local.x, local.y, 0});
    return {w.x, w.y};
  }
  bool screenAligned() const {
    return std::fabs(rotation.x) < 1e-6f && std::fabs(rotation.y) < 1e-6f && std::fabs(rotation.z) < 1e-6f;
  }
};

struct UiCollector {
  RenderList& out;
  void visit(const SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    if (const RectTransform* rt = object.rectTransform()) {
      const Vec2 size = rt->size(), pivot = rt->pivot();
      const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
      const Placement place(*rt);
      auto quad = [&](const std::vector<Vec2>& unit, Color c, bool whole) {
        UiItem item;
        for (Vec2 u : unit) item.triangles.push_back({place({x0 + u.x * size.x, y0 + u.y * size.y}), c});
        item.opaque = c.a >= 1;
        if (whole && place.screenAligned()) {
          Vec2 a = place({x0, y0}), b = place({x0 + size.x, y0 + size.y});
          item.isRect = true;
          item.rect[0] = std::min(a.x, b.x);
          item.rect[1] = std::min(a.y, b.y);
          item.rect[2] = std::max(a.x, b.x);
          item.rect[3] = std::max(a.y, b.y);
        }
        out.ui.push_back(std::move(item));
      };
      static const std::vector<Vec2> kWhole = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const auto& c : object.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<const Image*>(c.get())) {
          Color color = image->shownColor();
          if (const Sprite* sprite = image->sprite.get()) color = times(sprite->tint, color);
          if (color.a <= 0) continue;
          if (image->imageType == Image::Type::Filled && image->fillAmount() < 1)
            quad(fillTriangles(image->fillMethod, image->fillOrigin, image->fillAmount()), color, false);
          else quad(kWhole, color, true);
          if (const Sprite* sprite = image->sprite.get(); sprite && sprite->size.x > 0 && sprite->size.y > 0)
            for (const SpriteRect& r : sprite->rects) {
              // Sprite pixels from its centre to the unit square of the image.
              Vec2 a{0.5f + r.min.x / sprite->size.x, 0.5f + r.min.y / sprite->size.y};
              Vec2 b{0.5f + r.max.x / sprite->size.x, 0.5f + r.max.y / sprite->size.y};
              Color rc = r.color;
              rc.a *= image->shownColor().a;
              quad({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, a.y}, {b.x, b.y}, {a.x, b.y}}, rc, false);
            }
        } else if (auto* raw = dynamic_cast<const RawImage*>(c.get())) {
          if (raw->shownColor().a <= 0) continue;
          quad(kWhole, raw->shownColor(), true);
        } else if (auto* text = dynamic_cast<const Text*>(c.get())) {
          if (text->text.empty() || text->color.a <= 0 || text->fontSize <= 0) continue;
          float sx = std::fabs(place.scale.x), sy = std::fabs(place.scale.y);
          if (sx < 1e-6f || sy < 1e-6f) continue;
          UiItem item;
          item.kind = UiItem::Kind::Text;
          RichText rich = parseRichText(text->text);
          item.text = std::move(rich.shown);
          item.spans = std::move(rich.spans);
          const float midY = y0 + size.y / 2;
          item.origin = place({x0, midY});
          item.axisX = place({x0 + 1, midY}) - item.origin;
          item.axisY = place({x0, midY + 1}) - item.origin;
          item.scale = {sx, sy};
          item.fontSize = static_cast<float>(text->fontSize);
          item.width = size.x;
          item.alignment = static_cast<int>(text->alignment);
          item.color = text->shownColor();
          out.ui.push_back(std::move(item));
        }
      }
    }
    for (const Transform* child : object.transform().children()) visit(child->sceneObject());
  }
};

bool contains(const float* outer, const float* inner) {
  return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3];
}

// Bounding box of an item's triangles (a label's by its rectangle's width and a line's height).
void bounds(const UiItem& item, float* box) {
  if (item.isRect) {
    std::copy(item.rect, item.rect + 4, box);
    return;
  }
  box[0] = box[1] = 1e30f;
  box[2] = box[3] = -1e30f;
  auto add = [&](Vec2 p) {
    box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
  };
  if (item.kind == UiItem::Kind::Text) {
    // Glyphs may hang past the rectangle a little; a line is at most twice the font size high.
    float h = item.fontSize * 1.5f, w = item.width + item.fontSize;
    for (Vec2 c : {Vec2{-item.fontSize, -h}, Vec2{w, -h}, Vec2{w, h}, Vec2{-item.fontSize, h}})
      add(item.origin + item.axisX * c.x + item.axisY * c.y);
    return;
  }
  for (const UiPoint& p : item.triangles) add(p.position);
}

// A setting the profile gives, where it makes sense (finite, within its range), else the default.
float setting(const PostEffect& e, std::string_view key, float fallback, float lowest, float highest) {
  auto it = e.settings.find(key);
  if (it == e.settings.end() || !std::isfinite(it->second)) return fallback;
  return std::clamp(it->second, lowest, highest);
}

DepthOfFieldItem depthOfField(const PostEffect& e) {
  DepthOfFieldItem d;
  d.start = setting(e, "start", d.start, 0, 10000);
  d.end = std::max(d.start, setting(e, "end", d.end, 0, 10000));
  d.focusDistance = setting(e, "focusDistance", d.focusDistance, 0.1f, 10000);
  d.focalLength = setting(e, "focalLength", d.focalLength, 1, 300);
  d.aperture = setting(e, "aperture", d.aperture, 1, 32);
  d.maxRadius = setting(e, "maxRadius", d.maxRadius, 0, 0.05f);
  return d;
}

}  // namespace

void RenderListBuilder::addUi(Scene& scene, Vec2 screen, RenderList& out) {
  std::vector<const Canvas*> canvases;
  for (const SceneObject* root : scene.roots())
    if (const Canvas* c = root->getComponent<Canvas>(); c && c->isActiveAndEnabled()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  UiCollector collect{out};
  for (const Canvas* c : canvases) collect.visit(c->sceneObject());

  // Drop what a later opaque rectangle hides entirely; what the last full-screen opaque one
  // hides includes the 3-D scene.
  std::vector<const UiItem*> covers;
  std::vector<bool> keep(out.ui.size(), true);
  const float screenBox[4] = {0, 0, screen.x, screen.y};
  for (std::size_t i = out.ui.size(); i-- > 0;) {
    const UiItem& item = out.ui[i];
    float box[4];
    bounds(item, box);
    for (const UiItem* c : covers)
      if (contains(c->rect, box)) {
        keep[i] = false;
        break;
      }
    if (keep[i] && item.opaque && item.isRect) {
      covers.push_back(&item);
      if (contains(item.rect, screenBox)) out.sceneCovered = true;
    }
  }
  std::vector<UiItem> kept;
  kept.reserve(out.ui.size());
  for (std::size_t i = 0; i < out.ui.size(); ++i)
    if (keep[i]) kept.push_back(std::move(out.ui[i]));
    else ++out.uiSkippedCovered;
  out.ui = std::move(kept);
}

void RenderListBuilder::build(Scene& scene, Vec2 screen, RenderList& out, const RenderListOptions& options) {
  out = RenderList{};
  addUi(scene, screen, out);
  // Bodies (and what rides on them) between their last two physics steps.
  const DrawnPoses poses =
      scene.hasPhysics() ? scene.physics().drawnPoses(scene.engine().time().physicsShare()) : DrawnPoses{};
  auto placed = [&](const Transform& tr) {
    Pose p = poses.pose(tr);
    return Mat4::trs(p.position, p.rotation, tr.lossyScale());
  };
  out.camera = cameraItem(scene, poses);
  // Nearly all fog at the far clip, so what the clip cuts off has already faded into the sky.
  out.fog.density = 2.0f / std::clamp(out.camera.farClip, 50.0f, 5000.0f);
  if (out.sceneCovered) return;

  if (RenderEnvironment* env = scene.findFirst<RenderEnvironment>(); env && env->isActiveAndEnabled()) {
    out.fog.enabled = env->fog;
    out.fog.color = env->fogColor;
    if (std::isfinite(env->fogDensity) && env->fogDensity > 0) out.fog.density = env->fogDensity;
    out.ambient.sky = env->ambientSky;
    out.ambient.ground = env->ambientGround;
    if (const Material* sky = env->skybox.get()) {
      Color tint =
          sky->hasProperty(material_property::kTint) ? sky->getColor(material_property::kTint) : Color{1, 1, 1, 1};
      out.sky.zenith = times(out.sky.zenith, tint);
      out.sky.horizon = times(out.sky.horizon, tint);
      out.sky.belowHorizon = times(out.sky.belowHorizon, tint);
    }
  }
  for (HeightFog* f : scene.findAll<HeightFog>())
    if (f->isActiveAndEnabled()) {
      out.fog.heightIntensity = std::isfinite(f->shownIntensity()) ? clamp01(f->shownIntensity()) : 0.0f;
      out.fog.height = std::isfinite(f->height) ? f->height : 20;
      out.fog.heightColor = f->color;
      break;
    }
  for (ReflectionProbe* p : scene.findAll<ReflectionProbe>())
    if (p->isActiveAndEnabled() && std::isfinite(p->intensity)) {
      out.ambient.probe = std::clamp(p->intensity, 0.0f, 4.0f);
      break;
    }
  for (PostProcessVolume* v : scene.findAll<PostProcessVolume>())
    if (v->isActiveAndEnabled() && v->profile) {
      out.post.colorLookup = v->effectActive("ColorLookup");
      out.post.depthOfField = v->effectActive("DepthOfField");
      out.post.depthOfFieldMode = v->depthOfFieldMode();
      if (const PostEffect* dof = v->profile->find("DepthOfField")) out.post.depth = depthOfField(*dof);
      break;
    }

  for (Light* l : scene.findAll<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    LightItem item;
    item.directional = l->type == Light::Type::Directional;
    Pose drawn = poses.pose(l->transform());
    item.direction = (drawn.rotation * Vec3::forward()).normalized();
    item.position = drawn.position;
    item.color = l->color;
    item.intensity = std::isfinite(l->intensity) ? std::max(l->intensity, 0.0f) : 0.0f;
    item.range = std::isfinite(l->range) ? std::max(l->range, 0.0f) : 0.0f;
    item.shadows = l->shadows != Light::Shadows::None;
    item.shadowStrength = std::isfinite(l->shadowStrength) ? clamp01(l->shadowStrength) : 0.0f;
    out.lights.push_back(item);
  }
  // A scene without a sun of its own gets the clear day's: low in the south-west, soft shade.
  if (std::none_of(out.lights.begin(), out.lights.end(), [](const LightItem& l) { return l.directional; })) {
    LightItem sun;
    sun.direction = Vec3{0.35f, -0.80f, 0.45f}.normalized();
    sun.shadows = true;
    sun.shadowStrength = 0.6f;
    out.lights.push_back(sun);
  }
  // The sun first: the front end lights with the first directional light.
  std::stable_partition(out.lights.begin(), out.lights.end(), [](const LightItem& l) { return l.directional; });

  const Vec3 eye = out.camera.position, forward = out.camera.rotation * Vec3::forward();
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  auto add = [&](const Mesh* mesh, const Material* material, const Mat4& model, bool cast, bool receive) {
    if (!mesh || mesh->data().indices.empty()) return;
    DrawItem d;
    d.mesh = mesh;
    d.material = material;
    d.model = model;
    d.castShadows = cast;
    d.receiveShadows = receive;
    d.centre = model.transformPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
    // The bounding box's half diagonal, stretched by the largest axis of the placement.
    const Vec3 half = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    auto axis = [&](int c) { return Vec3{model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]}.length(); };
    d.radius = half.length() * std::max({axis(0), axis(1), axis(2)});
    d.viewDepth = dot(d.centre - eye, forward);
    d.visible = inView(out.camera, aspect, d.centre, d.radius);
    if (!d.visible) {
      ++out.culled;
      if (!cast) return;
    }
    out.draws.push_back(d);
  };

  for (auto& [key, cache] : terrains_) cache->seen = false;
  for (const TerrainCollider* t : scene.findAll<TerrainCollider>()) {
    if (!t->isActiveAndEnabled() || !t->size.isFinite()) continue;
    const Transform& tr = t->transform();
    // Placed as heightAt reads it: the object's transform, then the collider's centre.
    Mat4 model = Mat4::trs(tr.position(), tr.rotation(), tr.lossyScale()) * Mat4::trs(t->center, {}, Vec3::one());
    add(&terrainMesh(*t), terrainMaterial_.get(), model, false, true);
  }
  std::erase_if(terrains_, [](const auto& entry) { return !entry.second->seen; });

  for (MeshRenderer* r : scene.findAll<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const Transform& tr = r->transform();
    add(r->activeMesh(), r->activeMaterial(), placed(tr), r->castShadows, r->receiveShadows);
  }

  if (options.debugColliders) {
    for (const BoxCollider* b : scene.findAll<BoxCollider>()) {
      if (!b->isActiveAndEnabled() || b->attachedRigidbody() || b->sceneObject().getComponent<MeshRenderer>()) continue;
      const Transform& tr = b->transform();
      Mat4 model = Mat4::trs(tr.position(), tr.rotation(), tr.lossyScale()) * Mat4::trs(b->center, {}, b->size);
      add(unitBox_.get(), debugMaterial_.get(), model, false, true);
    }
  }
  // Nearest first: software GL then skips the hidden fragments of what is behind.
  std::stable_sort(out.draws.begin(), out.draws.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });

  for (ParticleSystem* p : scene.findAll<ParticleSystem>()) {
    if (!p->isActiveAndEnabled() || p->particles().empty()) continue;
    ParticleBatch batch;
    batch.color = p->startColor;
    for (const ParticleSystem::Particle& q : p->particles()) {
      batch.positions.push_back(q.position);
      batch.sizes.push_back(q.size);
    }
    out.particles.push_back(std::move(batch));
  }
}

}  // namespace snow

#include "platform/render/render_world.h"

#include <algorithm>
#include <cmath>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_detail.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

namespace snow {

namespace {

// Mesh instances' handles hold a slot and its generation; the others count from this bit up.
constexpr RenderHandle kEntryBit = RenderHandle{1} << 63;

RenderHandle instanceHandle(std::uint32_t slot, std::uint32_t generation) {
  return (RenderHandle{generation} << 32) | (RenderHandle{slot} + 1);
}

// Holes in the list of moved transforms worth closing.
constexpr std::size_t kMovedHolesToCompact = 64;

}  // namespace

RenderWorld::RenderWorld()
    : unitBox_(Mesh::generate("Box", SolidShape::Box)), debugMaterial_(std::make_unique<Material>("Collider")) {
  debugMaterial_->setColor({0.55f, 0.57f, 0.60f, 1});
}

const Mesh& RenderWorld::sharedSolid(SolidShape shape, Vec3 size, Vec3 offset) {
  if (!size.isFinite()) size = Vec3::one();
  if (!offset.isFinite()) offset = {};
  auto& slot = solids_[{static_cast<float>(shape), size.x, size.y, size.z, offset.x, offset.y, offset.z}];
  if (!slot) {
    slot = Mesh::generate("Shape", shape, size);
    MeshData d = slot->data();
    for (MeshVertex& v : d.vertices) v.position += offset;
    slot->setData(std::move(d));
  }
  return *slot;
}

Material& RenderWorld::sharedPlain(const std::string& name, Color color) {
  auto& slot = plains_[{name, {color.r, color.g, color.b, color.a}}];
  if (!slot) {
    slot = std::make_unique<Material>(name);
    slot->setColor(color);
  }
  return *slot;
}

RenderWorld::~RenderWorld() {
  // Transforms still listed as moved outlive the world only in a scene's last moments.
  for (Transform* t : moved_)
    if (t) t->movedSlot_ = Transform::kNotMoved;
}

RenderWorld::Instance* RenderWorld::instance(RenderHandle h) {
  if (h == 0 || (h & kEntryBit)) return nullptr;
  const std::size_t slot = (h & 0xffffffffu) - 1;
  if (slot >= instances_.size()) return nullptr;
  Instance& in = instances_[slot];
  return in.live && in.generation == static_cast<std::uint32_t>(h >> 32) ? &in : nullptr;
}

RenderHandle RenderWorld::addMeshInstance(MeshInstanceSource& source, const Transform& follows) {
  std::uint32_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(instances_.size());
    instances_.emplace_back();
  }
  Instance& in = instances_[slot];
  const std::uint32_t generation = in.generation + 1;
  in = Instance{};
  in.generation = generation;
  in.live = true;
  in.source = &source;
  in.follows = &follows;
  ++liveInstances_;
  // What else follows that transform may draw differently beside it (a collider's box gives way
  // to a renderer): it is asked again too.
  std::vector<std::uint32_t>& others = followers_[&follows];
  for (std::uint32_t o : others) refreshQueue_.push_back(instanceHandle(o, instances_[o].generation));
  others.push_back(slot);
  const RenderHandle h = instanceHandle(slot, generation);
  refreshQueue_.push_back(h);
  return h;
}

void RenderWorld::refresh(RenderHandle h) {
  if (instance(h)) refreshQueue_.push_back(h);
}

void RenderWorld::unfollow(const Transform* t, std::uint32_t slot) {
  auto it = followers_.find(t);
  if (it == followers_.end()) return;
  std::erase(it->second, slot);
  if (it->second.empty()) followers_.erase(it);
}

void RenderWorld::removeMeshInstance(RenderHandle h) {
  Instance* in = instance(h);
  if (!in) return;
  const auto slot = static_cast<std::uint32_t>(in - instances_.data());
  unfollow(in->follows, slot);
  if (auto it = followers_.find(in->follows); it != followers_.end())
    for (std::uint32_t o : it->second) refreshQueue_.push_back(instanceHandle(o, instances_[o].generation));
  in->live = false;
  in->source = nullptr;
  in->follows = nullptr;
  freeSlots_.push_back(slot);
  --liveInstances_;
}

template <class Source>
RenderHandle RenderWorld::insert(std::vector<Entry<Source>>& list, const Source& source, std::uint64_t order,
                                 RenderHandle handle) {
  auto at = std::upper_bound(list.begin(), list.end(), order,
                             [](std::uint64_t o, const Entry<Source>& e) { return o < e.order; });
  list.insert(at, Entry<Source>{handle, order, &source});
  return handle;
}

RenderHandle RenderWorld::addLight(const LightSource& s, std::uint64_t order) {
  return insert(lights_, s, order, kEntryBit | nextEntry_++);
}
RenderHandle RenderWorld::addParticles(const ParticleSource& s, std::uint64_t order) {
  return insert(particles_, s, order, kEntryBit | nextEntry_++);
}
RenderHandle RenderWorld::addUi(const UiSource& s, std::uint64_t order) {
  return insert(ui_, s, order, kEntryBit | nextEntry_++);
}
RenderHandle RenderWorld::addWorldUi(const WorldUiSource& s, std::uint64_t order) {
  return insert(worldUi_, s, order, kEntryBit | nextEntry_++);
}
RenderHandle RenderWorld::addCamera(const CameraSource& s, std::uint64_t order) {
  return insert(cameras_, s, order, kEntryBit | nextEntry_++);
}
RenderHandle RenderWorld::addEnvironment(const EnvironmentSource& s, std::uint64_t order) {
  return insert(environment_, s, order, kEntryBit | nextEntry_++);
}

const CameraSource* RenderWorld::mainCamera() const {
  const CameraSource* first = nullptr;
  for (const auto& e : cameras_) {
    if (e.source->isLeaving()) continue;
    if (e.source->isMainCamera()) return e.source;
    if (!first) first = e.source;
  }
  return first;
}

void RenderWorld::remove(RenderHandle h) {
  if (h == 0) return;
  if (!(h & kEntryBit)) {
    removeMeshInstance(h);
    return;
  }
  auto drop = [h](auto& list) { return std::erase_if(list, [h](const auto& e) { return e.handle == h; }) > 0; };
  drop(lights_) || drop(particles_) || drop(ui_) || drop(worldUi_) || drop(cameras_) || drop(environment_);
}

std::size_t RenderWorld::noteMoved(Transform& t) {
  moved_.push_back(&t);
  return moved_.size() - 1;
}

void RenderWorld::forgetMoved(std::size_t slot) {
  if (slot >= moved_.size() || !moved_[slot]) return;
  moved_[slot] = nullptr;
  if (++movedHoles_ >= kMovedHolesToCompact && movedHoles_ * 2 >= moved_.size()) compactMoved();
}

void RenderWorld::compactMoved() {
  std::size_t n = 0;
  for (Transform* t : moved_)
    if (t) {
      t->movedSlot_ = n;
      moved_[n++] = t;
    }
  moved_.resize(n);
  movedHoles_ = 0;
}

Mat4 RenderWorld::placementOf(const Transform& t) { return Mat4::trs(t.position(), t.rotation(), t.lossyScale()); }

void RenderWorld::place(Instance& in) {
  in.model = in.desc.hasOffset ? placementOf(*in.follows) * in.desc.offset : placementOf(*in.follows);
  in.placed = true;
}

void RenderWorld::placeDrawn(const Transform& t, const DrawnPoses& poses) {
  if (auto it = followers_.find(&t); it != followers_.end()) {
    const Pose p = poses.pose(t);
    const Mat4 drawn = Mat4::trs(p.position, p.rotation, t.lossyScale());
    for (std::uint32_t slot : it->second) {
      Instance& in = instances_[slot];
      in.model = in.desc.hasOffset ? drawn * in.desc.offset : drawn;
      displaced_.push_back(slot);
    }
  }
  for (const Transform* c : t.children()) placeDrawn(*c, poses);
}

void RenderWorld::sync(const DrawnPoses& poses) {
  // What was drawn away from its placement goes back before this frame's poses apply.
  for (std::uint32_t slot : displaced_) instances_[slot].placed = false;
  displaced_.clear();
  for (RenderHandle h : refreshQueue_)
    if (Instance* in = instance(h)) {
      MeshInstanceDesc desc;
      in->source->describeInstance(desc);
      in->desc = desc;
      in->mesh = desc.mesh;
      in->material = desc.material;
      in->placed = false;
    }
  refreshQueue_.clear();
  for (Transform* t : moved_) {
    if (!t) continue;
    t->movedSlot_ = Transform::kNotMoved;
    auto it = followers_.find(t);
    if (it == followers_.end()) continue;
    for (std::uint32_t slot : it->second) instances_[slot].placed = false;
  }
  moved_.clear();
  movedHoles_ = 0;
  for (Instance& in : instances_)
    if (in.live && !in.placed) place(in);
  poses.forEachObject([&](const SceneObject& o) { placeDrawn(o.transform(), poses); });
}

namespace {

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

// Drops what a later opaque rectangle hides entirely; what the last full-screen opaque one hides
// includes the 3-D scene.
void dropCovered(Vec2 screen, RenderList& out) {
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

}  // namespace

void RenderWorld::snapshot(Vec2 screen, RenderList& out, bool debug, const DrawnPoses& poses, float lodBias) {
  out = RenderList{};
  std::vector<const Entry<UiSource>*> canvases;
  canvases.reserve(ui_.size());
  for (const auto& e : ui_) canvases.push_back(&e);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto* a, const auto* b) { return a->source->uiOrder() < b->source->uiOrder(); });
  for (const auto* e : canvases) e->source->fillUi(out.ui);
  dropCovered(screen, out);

  if (const CameraSource* camera = mainCamera()) camera->fillCamera(out.camera, poses);
  // Nearly all fog at the far clip, so what the clip cuts off has already faded into the sky.
  out.fog.density = 2.0f / std::clamp(out.camera.farClip, 50.0f, 5000.0f);
  if (out.sceneCovered) return;

  bool filled[4] = {false, false, false, false};
  for (const auto& e : environment_) {
    auto part = static_cast<std::size_t>(e.source->environmentPart());
    if (!filled[part]) filled[part] = e.source->fillEnvironment(out);
  }

  for (const auto& e : lights_) {
    LightItem item;
    e.source->fillLight(item, poses);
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

  sync(poses);
  const Vec3 eye = out.camera.position, forward = out.camera.rotation * Vec3::forward();
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  const float tanHalfView = std::tan(out.camera.fieldOfView * kDeg2Rad / 2);
  out.draws.reserve(liveInstances_);
  for (const Instance& in : instances_) {
    if (!in.live || (in.desc.debug && !debug)) continue;
    const Mesh* mesh = in.mesh.get();
    if (!mesh || mesh->data().indices.empty()) continue;
    DrawItem d;
    d.mesh = mesh;
    d.material = in.material.get();
    d.model = in.model;
    d.castShadows = in.desc.castShadows;
    d.receiveShadows = in.desc.receiveShadows;
    const Mat4& model = in.model;
    d.centre = model.transformPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
    // The bounding box's half diagonal, stretched by the largest axis of the placement.
    const Vec3 half = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
    auto axis = [&](int c) { return Vec3{model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]}.length(); };
    d.radius = half.length() * std::max({axis(0), axis(1), axis(2)});
    d.viewDepth = dot(d.centre - eye, forward);
    d.visible = inView(out.camera, aspect, d.centre, d.radius);
    const float distance = (d.centre - eye).length();
    d.detailLevel = distance > d.radius ? detailLevelFor(d.radius / (distance * tanHalfView), lodBias) : 0;
    d.mesh = &mesh->detailLevel(d.detailLevel);
    if (!d.visible) {
      ++out.culled;
      if (!d.castShadows) continue;
    }
    out.draws.push_back(d);
  }
  // Nearest first, by where each reaches farthest from the camera: software GL then skips the
  // hidden fragments of what is behind. A ground reaching from under the camera to the horizon
  // goes after what stands on it, and what lies on it (a road, its markings) before it, so the
  // screen's largest surface is shaded only where nothing covers it. Ties keep the order
  // instances were made in, so the same scene draws the same way.
  std::stable_sort(out.draws.begin(), out.draws.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.viewDepth + a.radius < b.viewDepth + b.radius;
  });

  for (const auto& e : worldUi_) {
    RenderList::WorldUi batch;
    e.source->fillWorldUi(batch);
    if (!batch.items.empty()) out.worldUi.push_back(std::move(batch));
  }
  for (const auto& e : particles_) {
    ParticleBatch batch;
    e.source->fillParticles(batch);
    if (!batch.positions.empty()) out.particles.push_back(std::move(batch));
  }
}

}  // namespace snow

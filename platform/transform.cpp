/*
 * Keeps the parent and child links of scene transforms and works out world poses from the local
 * values stored in each one. World position, rotation and scale are computed on request by walking
 * up the parents, so a change above shows below at once. Rectangles add a layer on top: their
 * local position follows from anchors, pivot and the parent rectangle's size, so changes to these
 * are pushed down to child rectangles. parent_ and the parent's children_ must always agree, which
 * is why they change together.
 */
#include "platform/transform.h"

#include <algorithm>

#include "platform/render/render_world.h"
#include "platform/scene.h"

namespace snow {

// Children outlive this as roots: their local values stay, so their world pose may change. Giving
// back the slot keeps the render world from holding on to a transform that is gone.
Transform::~Transform() {
  if (parent_) std::erase(parent_->children_, this);
  for (Transform* c : children_) c->parent_ = nullptr;
  if (movedSlot_ != kNotMoved) owner_->scene().renderWorld().forgetMoved(movedSlot_);
}

void Transform::noteMoved() {
  RenderWorld& world = owner_->scene().renderWorld();
  // The slot also serves as the "already noted" mark that ends the descent below.
  movedSlot_ = world.noteMoved(*this);
  // What is below moves with it; a child already noted has its own children noted too.
  for (Transform* c : children_)
    if (c->movedSlot_ == kNotMoved) c->noteMoved();
}

// Each level walks up again for rotation and scale, so the cost grows with the square of the
// depth.
Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vec3 world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

Quat Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat world) {
  localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
  moved();
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale().scaled(localScale_) : localScale_; }

// Scale, then rotation, then translation; inverseTransformPoint undoes them in reverse. At
// position 10 with scale 2 and no rotation, local 1 becomes 12, and (12 - 10) / 2 gives 1 again.
Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * lossyScale().scaled(local); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 v = rotation().inverse() * (world - position());
  // An axis scaled to 0 cannot be undone, so it yields 0 instead of infinity or NaN.
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (d.lengthSquared() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  // A parent from this object's own subtree would close a loop, and the walks up to the root would
  // never end.
  if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
  // The world pose must be read before relinking, since it is derived from parent_.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    // World scale 2 under a parent of scale 4 gives local 0.5. Under a parent axis of 0 the local
    // scale becomes 0, so the old scale is lost.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // The notifications come last, when links and local values are final.
  moved();
  parentChanged();
  owner_->parentChanged();
}

// Any root reports 0, whatever its place among the scene's roots.
int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setAsFirstSibling() {
  if (!parent_ || parent_->children_.front() == this) return;
  std::erase(parent_->children_, this);
  parent_->children_.insert(parent_->children_.begin(), this);
  owner_->parentChanged();
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  const int last = static_cast<int>(list.size()) - 1;
  const int to = std::clamp(index, 0, last);
  if (siblingIndex() == to) return;
  std::erase(list, this);
  // `to` is an index in the list without this. Moving A to 2 in A, B, C, D leaves B, C, D and then
  // gives B, C, A, D.
  list.insert(list.begin() + to, this);
  owner_->parentChanged();
}

// Takes the first child of each name and never backtracks: if two children are called A and only
// the second has a B, "A/B" finds nothing. An empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// The anchor point measured from the parent's pivot, taken between the two anchors at this pivot's
// share. In a 200 by 100 parent with a centred pivot, anchors 0 to 1 and own pivot (0, 0.5) give
// (-100, 0).
Vec2 RectTransform::anchorReference() const {
  const RectTransform* pr = parentRect();
  if (!pr) return {};
  Vec2 ps = pr->size();
  Vec2 pp = pr->pivot();
  Vec2 a{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
         anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  return {ps.x * (a.x - pp.x), ps.y * (a.y - pp.y)};
}

void RectTransform::setLocalPosition(Vec3 p) {
  Transform::setLocalPosition(p);
  Vec2 ref = anchorReference();
  // Kept in step so that a later place() lands on the same spot: with a reference x of -100, local
  // x -70 stores 30.
  anchored_ = {p.x - ref.x, p.y - ref.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  anchored_ = p;
  place();
}

void RectTransform::place() {
  Vec2 ref = anchorReference();
  // Calls the base version because anchored_ is the input here and must not be derived again.
  Transform::setLocalPosition({ref.x + anchored_.x, ref.y + anchored_.y, localPosition().z});
  placeChildren();
}

// A child without a rectangle is skipped along with everything below it.
void RectTransform::placeChildren() {
  for (Transform* c : children())
    if (RectTransform* r = c->asRect()) r->place();
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  anchorMin_ = min;
  anchorMax_ = max;
  place();
}

void RectTransform::setPivot(Vec2 pivot) {
  if (pivot == pivot_) return;
  pivot_ = pivot;
  place();
}

void RectTransform::setSizeDelta(Vec2 size) {
  if (size == sizeDelta_) return;
  sizeDelta_ = size;
  // Its own position does not depend on its own size, so only the children need placing.
  placeChildren();
}

// sizeDelta_ adds to the span between the anchors: in a parent 200 wide, anchors 0 to 1 with -20
// give 180. setSize solves the same sum for the delta.
Vec2 RectTransform::size() const {
  const RectTransform* pr = parentRect();
  Vec2 ps = pr ? pr->size() : Vec2{};
  return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

void RectTransform::setSize(Vec2 size) {
  const RectTransform* pr = parentRect();
  Vec2 ps = pr ? pr->size() : Vec2{};
  setSizeDelta({size.x - ps.x * (anchorMax_.x - anchorMin_.x), size.y - ps.y * (anchorMax_.y - anchorMin_.y)});
}

bool RectTransform::containsWorldPoint(Vec2 world) const {
  // A rectangle scaled to nothing (a shut pop-up window) covers no point.
  Vec3 scale = lossyScale();
  // inverseTransformPoint would return 0 on such an axis, which normally lies inside the
  // rectangle.
  if (scale.x == 0 || scale.y == 0) return false;
  Vec3 local = inverseTransformPoint({world.x, world.y, position().z});
  Vec2 s = size();
  // The pivot is the local origin: width 100 with pivot 0.25 spans -25 to 75, edges included, and
  // its centre is at 25.
  float x0 = -pivot_.x * s.x, y0 = -pivot_.y * s.y;
  return local.x >= x0 && local.x <= x0 + s.x && local.y >= y0 && local.y <= y0 + s.y;
}

Vec3 RectTransform::worldCenter() const {
  Vec2 s = size();
  return transformPoint({(0.5f - pivot_.x) * s.x, (0.5f - pivot_.y) * s.y, 0});
}

}  // namespace snow

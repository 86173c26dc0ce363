#pragma once
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace snow {

class RenderWorld;
class SceneObject;

/// Placement of a scene object: local position, rotation and scale relative to its parent.
/// The transform hierarchy is the scene-object hierarchy.
class Transform : public Object {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  ~Transform() override;

  SceneObject& sceneObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  virtual void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    moved();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    moved();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    moved();
  }
  /// Degrees, each in [0, 360).
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) {
    localRotation_ = Quat::euler(deg);
    moved();
  }

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 right() const { return rotation() * Vec3::right(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

  /// Turns about `axis` (in the transform's own frame) by `degrees`.
  void rotateLocal(Vec3 axis, float degrees) { setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis)); }
  /// Turns so that forward points at `target`.
  void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

  Transform* parent() const { return parent_; }
  /// This transform as a rect transform, or nullptr; cheaper than a cast in layout walks.
  class RectTransform* asRect();
  const RectTransform* asRect() const;
  /// Re-parents; with `keepWorld` the world placement stays, otherwise the local values do.
  void setParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_[static_cast<std::size_t>(index)]; }
  int siblingIndex() const;
  /// Moves it before its siblings: a user interface draws it behind them and hits it last.
  void setAsFirstSibling();
  /// Moves it to `index` among its siblings (clamped to their range): drawn over those before it.
  void setSiblingIndex(int index);
  /// A descendant by a path of names joined by '/', inactive ones included.
  Transform* find(std::string_view path) const;
  Transform* root();
  bool isChildOf(const Transform& ancestor) const;

 protected:
  /// Lets a rect transform refresh what it derives from its parent.
  virtual void parentChanged() {}
  /// Its placement changed: the render world re-places what follows it, and what follows
  /// anything below it, before it next draws. Cheap once noted, until that snapshot.
  void moved() {
    if (movedSlot_ == kNotMoved) noteMoved();
  }
  bool isRect_ = false;

 private:
  friend class RenderWorld;
  static constexpr std::size_t kNotMoved = ~std::size_t{0};
  void noteMoved();
  std::size_t movedSlot_ = kNotMoved;
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
};

/// A transform with a rectangle, for user-interface elements. On a screen-space canvas
/// world units are screen pixels, origin at the bottom left.
class RectTransform : public Transform {
 public:
  explicit RectTransform(SceneObject& owner) : Transform(owner) { isRect_ = true; }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 pivot);
  void setSizeDelta(Vec2 size);
  /// Position of the pivot relative to the anchors' reference point. It is what a rect keeps
  /// when its parent's rectangle changes.
  Vec2 anchoredPosition() const { return anchored_; }
  void setAnchoredPosition(Vec2 p);
  void setLocalPosition(Vec3 p) override;
  /// Width and height.
  Vec2 size() const;
  /// Sets the size along both axes, whatever the anchors.
  void setSize(Vec2 size);
  /// True when the world point lies inside the rectangle.
  bool containsWorldPoint(Vec2 world) const;
  /// World position of the rectangle's centre.
  Vec3 worldCenter() const;
  /// The rect parent, or nullptr.
  const RectTransform* parentRect() const { return parent() ? parent()->asRect() : nullptr; }

 protected:
  void parentChanged() override { place(); }

 private:
  Vec2 anchorReference() const;
  /// Puts the local position where the anchored position says, here and in child rects.
  void place();
  void placeChildren();
  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
  Vec2 anchored_{};
};

inline RectTransform* Transform::asRect() { return isRect_ ? static_cast<RectTransform*>(this) : nullptr; }
inline const RectTransform* Transform::asRect() const {
  return isRect_ ? static_cast<const RectTransform*>(this) : nullptr;
}

}  // namespace snow

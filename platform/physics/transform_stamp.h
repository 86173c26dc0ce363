#pragma once
// What a collider's or wheel's place in the world was last worked out from: the local values
// up its transform chain. Nearly nothing in a scene is moved by code from one physics step to
// the next; comparing the stamp is a fraction of composing the chain again.
#include <array>
#include <cstdint>

#include "platform/math.h"
#include "platform/transform.h"

namespace snow {

class TransformStamp {
 public:
  /// True when `x` and its ancestors hold what they held at `take`, `owner` (a body's
  /// transform in the chain, or nullptr) still being the owner, in the same body layout
  /// (`layout` changes whenever a body comes or goes). At and above the owner only the scale
  /// counts: the body's own motion is the world's business, not a new placement.
  bool matches(const Transform& x, const Transform* owner, std::uint64_t layout) const {
    if (depth_ < 0 || layout != layout_ || owner != owner_) return false;
    const Transform* t = &x;
    bool above = false;
    for (int i = 0; i < depth_; ++i, t = t->parent()) {
      const Level& l = levels_[static_cast<std::size_t>(i)];
      if (t != l.t) return false;
      above = above || t == owner;
      if (!(t->localScale() == l.scale)) return false;
      if (!above && (!(t->localPosition() == l.position) || !(t->localRotation() == l.rotation))) return false;
    }
    return t == nullptr;
  }

  /// Records the chain as it is now; a chain deeper than the stamp holds is never matched.
  void take(const Transform& x, const Transform* owner, std::uint64_t layout) {
    layout_ = layout;
    owner_ = owner;
    depth_ = 0;
    for (const Transform* t = &x; t; t = t->parent()) {
      if (depth_ == kDepth) {
        depth_ = -1;
        return;
      }
      levels_[static_cast<std::size_t>(depth_++)] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    }
  }

  void clear() { depth_ = -1; }

 private:
  static constexpr int kDepth = 8;
  struct Level {
    const Transform* t = nullptr;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::array<Level, kDepth> levels_{};
  int depth_ = -1;
  const Transform* owner_ = nullptr;
  std::uint64_t layout_ = 0;
};

}  // namespace snow

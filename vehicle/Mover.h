#pragma once
#include "platform/component_type.h"

namespace snow {

/// Circles its first position at 1 m radius in the horizontal plane.
class Mover : public Component {
 public:
  Ref<Transform> trans;
  Vec3 orig;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<Mover>& b) { b.field("trans", &Mover::trans).field("orig", &Mover::orig); }
};

}  // namespace snow

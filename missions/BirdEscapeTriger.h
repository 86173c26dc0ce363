#pragma once
#include "platform/component_type.h"

namespace snow {

class BirdGroup;

/// Scares a group of birds off when the vehicle comes within `Distance` and lands them again
/// once it is farther away.
class BirdEscapeTriger : public Component {
 public:
  Ref<BirdGroup> _land;
  /// The first vehicle controller's, found on the first frame.
  Ref<Transform> _Car;
  /// m.
  float Distance = 20;
  /// The birds are away.
  bool _landed = false;

  static void describe(ClassBuilder<BirdEscapeTriger>& b);
  void onFirstFrame() override;
  void onAfterFrame() override;
};

}  // namespace snow

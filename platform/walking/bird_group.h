#pragma once
// A flock on its landing spots: scared, every bird flies up and away; told to land, they come
// back and settle.
#include <vector>

#include "platform/component_type.h"

namespace snow {

class BirdGroup : public Component {
 public:
  /// Birds made on creation, each a child object drawn as one small box of the same size and colour.
  int count = 6;
  /// m: the landing spots lie within this distance of the object, on its level.
  float spread = 3;
  /// m above the spots and out from them that a scared bird flies to.
  float flightHeight = 25;
  float flightDistance = 35;
  /// m/s in the air.
  float speed = 9;
  Vec3 birdSize{0.22f, 0.14f, 0.32f};
  Color color{0.12f, 0.12f, 0.14f, 1};

  /// Every bird takes off and flies away.
  void scareAll();
  /// Every bird flies back to its spot and settles.
  void landAll();
  bool scared() const { return scared_; }
  /// Birds sitting on their spots now.
  int landedCount() const;

  static void describe(ClassBuilder<BirdGroup>& b);
  void onCreate() override;
  void onFrame() override;

 private:
  struct Bird {
    Ref<Transform> body;
    Vec3 spot;  ///< in the group's space
    Vec3 away;  ///< in the group's space
  };
  std::vector<Bird> birds_;
  bool scared_ = false;
};

}  // namespace snow

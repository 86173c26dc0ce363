#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/transform.h"

namespace snow {

/// A map scene's spawner: brings the vehicle chosen in the garage ("CarID") and its mission set
/// to life. Its own children are the vehicles, child i being vehicle i; the children of `Maps`
/// are their mission sets in the same order. All are inactive as authored.
class CarSpawner : public Component {
 public:
  Ref<Transform> Maps;

  /// At creation, before any first frame, so everything that looks for "Player" finds it.
  void onCreate() override;
  static void describe(ClassBuilder<CarSpawner>& b);
  /// What the content check rejects: vehicles and mission sets that do not pair up (counts, a set
  /// without its runner, a vehicle without its controller), cargo actions naming no cargo piece.
  static void checkSetUp(const CarSpawner& s, std::vector<FieldProblem>& problems);
};

}  // namespace snow

#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// The test-drive scene's spawner: brings to life the vehicle named by "CarID" (its vehicle
/// object tagged "Player") and leaves the others off, before anything looks for the player.
class DriveTestSpawner : public Component {
 public:
  /// One per catalogue vehicle, in catalogue order; each holds a VehicleController somewhere below.
  std::vector<Ref<SceneObject>> vehicles;
  void onCreate() override;
  static void describe(ClassBuilder<DriveTestSpawner>& b) {
    b.field("vehicles", &DriveTestSpawner::vehicles, rule::nonEmpty(), rule::required());
  }
};

}  // namespace snow

#pragma once
#include <string>

#include "platform/component_type.h"

namespace snow {

class GarageEngine;

/// The truck screen's TEST DRIVE: offered beside the selected truck while it is owned, and
/// taking that truck to the test-drive yard.
class TestDriveLink : public Component {
 public:
  Ref<GarageEngine> _ge;
  /// The control, shown only while the selected truck is owned.
  Ref<SceneObject> Control;
  /// The test-drive scene.
  std::string Target;

  /// Chooses the selected truck ("CarID") and opens `Target` through the loading scene; does
  /// nothing for a truck not owned.
  void Open();
  void onFrame() override;
  static void describe(ClassBuilder<TestDriveLink>& b);
};

}  // namespace snow

#pragma once
#include "platform/component_type.h"

namespace snow {

class Camera;

/// A billboard: faces the camera, once or every frame.
class LookAtCamera : public Component {
 public:
  /// The main camera when not set.
  Ref<Camera> lookAtCamera;
  bool lookOnlyOnAwake = false;

  void LookCam();
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<LookAtCamera>& b);
};

}  // namespace snow

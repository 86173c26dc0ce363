#pragma once
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// Turns the chain of bones below its transform into a hanging rope: one simulated link per
/// bone, held at its bone's distance from the parent bone, and the bones follow the links.
class RopeRoot : public Component {
 public:
  float LinkMass = 1;
  float ColliderRadius = 0.1f;
  float JointSpring = 0.1f;
  float JointDamper = 5;
  /// Euler degrees, in the link's own frame.
  Vec3 RotationOffset;
  Vec3 PositionOffset;
  /// The simulated links and the bones they drive, index by index.
  std::vector<Ref<Transform>> CopySource;
  std::vector<Ref<Transform>> CopyDestination;
  /// The object holding every rope's links; shared by the ropes of a scene.
  Ref<SceneObject> LinkContainer;

  /// Name of the shared container object.
  static constexpr const char* kContainerName = "RopeLinks";

  void onCreate() override;
  void onFrame() override;
  static void describe(ClassBuilder<RopeRoot>& b);

 private:
  void buildLinks(Transform& bone);
};

}  // namespace snow

#pragma once
#include <string>

#include "platform/component_type.h"
#include "platform/physics/physics_events.h"

namespace snow {

class CranePhysc;

/// What the walking player looks at: a short ray from its view that finds the hook ("Wrench")
/// or a tree ("Tree") and wakes the winch controller for it.
class HookRay : public Component {
 public:
  /// m, how far the player reaches.
  static constexpr float kReach = 3;

  /// The last ray hit (empty when the ray found nothing).
  std::optional<RaycastResult> hit;
  bool CanAttach = false;
  /// m, world: where the ray met the hook or tree.
  Vec3 _arrachPoint;
  /// The tag of what is looked at: "Tree", "Wrench" or "" for none.
  std::string _key;
  /// Layers the ray hits.
  int layer = -1;
  Ref<CranePhysc> _cp;

  static void describe(ClassBuilder<HookRay>& b);
  void onFirstFrame() override;
  void onFrame() override;
  /// Back in the cab the player looks at nothing: no prompt stays up from the last look.
  void onDeactivate() override;
};

}  // namespace snow

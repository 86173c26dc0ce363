#pragma once
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// One mission button of the garage's list, on a copy of the template.
class MissionObject : public Component {
 public:
  Ref<Image> BG;
  Ref<Image> Icon;
  /// The picture of the mission's kind; clear when the mission has none.
  Ref<Image> KindIcon;
  Ref<Text> MissionName;
  /// The reward.
  Ref<Text> Price;
  /// Not filled by code.
  Ref<Text> Licence;

  /// Adds a button that selects this mission (its place among its siblings), then closes the window.
  void onFirstFrame() override;
  static void describe(ClassBuilder<MissionObject>& b);
};

}  // namespace snow

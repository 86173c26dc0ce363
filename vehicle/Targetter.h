#pragma once
#include "platform/component_type.h"

namespace snow {

/// Keeps a screen element over a world object, as the main camera sees it.
class Targetter : public Component {
 public:
  Ref<SceneObject> WorldObject;
  Ref<RectTransform> UI_Element;
  /// The canvas: the own root's rectangle.
  Ref<RectTransform> CanvasRect;

  void onFrame() override;
  static void describe(ClassBuilder<Targetter>& b);
};

}  // namespace snow

#pragma once
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

/// The driving-course scene's choice between the guided course and plain driving, and its way
/// back to the garage.
class TutorialOrLoading : public Component {
 public:
  Ref<SceneObject> tuto;
  Ref<SceneObject> load;
  Ref<SceneObject> GetOut;
  Ref<Text> _text;

  void onFirstFrame() override;
  void Lodaded();
  void LoadGarage();
  static void describe(ClassBuilder<TutorialOrLoading>& b);
};

}  // namespace snow

/*
 * Picks which objects a driving scene shows from the saved "TutoOrLoad" flag, then offers two ways
 * to the garage. One is refused while the guided course is active; the other ends the course for
 * good by clearing the flag.
 */
#include "core/TutorialOrLoading.h"

#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

namespace {
constexpr const char* kMainMenu = "Main Menu";
}

void TutorialOrLoading::describe(ClassBuilder<TutorialOrLoading>& b) {
  b.field("tuto", &TutorialOrLoading::tuto)
      .field("load", &TutorialOrLoading::load)
      .field("GetOut", &TutorialOrLoading::GetOut)
      .field("_text", &TutorialOrLoading::_text)
      .operation("Lodaded", &TutorialOrLoading::Lodaded)
      .operation("LoadGarage", &TutorialOrLoading::LoadGarage);
}

void TutorialOrLoading::onFirstFrame() {
  // An absent or out-of-range flag reads as 0, which means plain driving.
  bool guided = keys::TutoOrLoad.get(prefs()) == 1;
  tuto->setActive(guided);
  load->setActive(!guided);
  GetOut->setActive(!guided);
  if (!guided)
    if (SceneObject* finger = scene().find("FingerTutorial")) finger->setActive(false);
  _text->text = kMainMenu;
}

void TutorialOrLoading::Lodaded() {
  if (tuto->activeSelf()) return;  // the course goes on
  log().info("Load = Garage");
  openThroughLoading(engine(), scenes::kGarage);
}

void TutorialOrLoading::LoadGarage() {
  // Saved before leaving, so the next visit to this scene starts in plain driving.
  keys::TutoOrLoad.set(prefs(), 0);
  _text->text = kMainMenu;
  openThroughLoading(engine(), scenes::kGarage);
}

}  // namespace snow

#include "core/loadinng.h"

#include <algorithm>

#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow {

void loadinng::describe(ClassBuilder<loadinng>& b) {
  b.field("Needle", &loadinng::Needle, rule::required()).field("progress", &loadinng::progress);
}

float loadinng::needleAngle(float loadProgress) { return std::clamp(loadProgress / 0.9f, 0.0f, 1.0f) * -270.0f; }

void loadinng::onFirstFrame() {
  time().setTimeScale(1);
  startRoutine(loadTarget());
}

Routine loadinng::loadTarget() {
  co_await nextFrame();
  std::string target = keys::Load.get(prefs());
  SceneManager& sm = engine().scenes();
  std::shared_ptr<SceneLoad> op = target.empty() ? nullptr : sm.loadAsync(target);
  keys::Load.erase(prefs());
  if (!op) {
    // Nothing to load: rather than leave the player on a spinning gauge, carry on in the
    // garage (or, if that is what failed, the first scene).
    std::string fallback(scenes::kGarage);
    if (target == fallback || !sm.hasScene(fallback)) fallback = sm.buildOrder().empty() ? "" : sm.buildOrder().front();
    // A scene that exists but was refused has had its errors logged just above.
    std::string why = target.empty()        ? std::string("no scene is named under \"Load\"")
                      : sm.hasScene(target) ? "the scene \"" + target + "\" named under \"Load\" cannot be loaded"
                                            : "the scene \"" + target + "\" named under \"Load\" does not exist";
    log().error("Loading: " + why + "; going to \"" + fallback + "\" instead");
    if (!fallback.empty()) op = sm.loadAsync(fallback);
    if (!op) co_return;
  }
  op->allowActivation = false;
  while (!op->isDone()) {
    if (Needle) Needle->setLocalEulerAngles({0, 0, needleAngle(op->progress())});
    if (op->progress() >= 0.9f) op->allowActivation = true;
    co_await nextFrame();
  }
}

}  // namespace snow

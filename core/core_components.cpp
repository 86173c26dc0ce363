/*
 * Tells the registry about the pause action and the component classes for start-up, loading, menus
 * and scene links. The action listens to Escape and the gamepad's start button in any input
 * context.
 */
#include "core/core_components.h"

#include "core/BundleDownloader.h"
#include "core/LoaderBarImageController.h"
#include "core/MenuEngine.h"
#include "core/SceneLink.h"
#include "core/TutorialOrLoading.h"
#include "core/loadinng.h"
#include "platform/input.h"

namespace snow {
namespace {
constexpr InputSource kPause[] = {{InputSource::Kind::Key, "Escape", 1},
                                  {InputSource::Kind::GamepadButton, "start", 1}};
constexpr InputAction kPauseAction{"Pause", "pause", kPause, InputContext::Any};
}  // namespace

void registerCoreComponents(ComponentRegistry& r) {
  r.inputActions().declare(kPauseAction);
  // Each name is a string of its own, so renaming a class leaves its registered name unchanged.
  r.add<BundleDownloader>("BundleDownloader");
  r.add<loadinng>("loadinng");
  r.add<LoaderBarImageController>("LoaderBarImageController");
  r.add<TutorialOrLoading>("TutorialOrLoading");
  r.add<MenuEngine>("MenuEngine");
  r.add<MainMenuEngine>("MainMenuEngine");
  r.add<SceneLink>("SceneLink");
}

}  // namespace snow

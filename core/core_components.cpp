/*
 * Registers the start-up, loading and menu components by name, each string spelled exactly like
 * its class, including the odd ones, so renaming a class here need not alter its string.
 */
#include "core/core_components.h"

#include "core/BundleDownloader.h"
#include "core/LoaderBarImageController.h"
#include "core/MenuEngine.h"
#include "core/SceneLink.h"
#include "core/TutorialOrLoading.h"
#include "core/loadinng.h"

namespace snow {

void registerCoreComponents(ComponentRegistry& r) {
  r.add<BundleDownloader>("BundleDownloader");
  r.add<loadinng>("loadinng");
  r.add<LoaderBarImageController>("LoaderBarImageController");
  r.add<TutorialOrLoading>("TutorialOrLoading");
  r.add<MenuEngine>("MenuEngine");
  r.add<MainMenuEngine>("MainMenuEngine");
  r.add<SceneLink>("SceneLink");
}

}  // namespace snow

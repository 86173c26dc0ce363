/*
 * Drives a pause menu through operations that scene controls can call. Pausing is held in the
 * engine's time scale rather than in a field here, and both scene changes go through the loading
 * scene.
 */
#include "core/MenuEngine.h"

#include "core/scene_flow.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow {

void MenuEngine::describe(ClassBuilder<MenuEngine>& b) {
  b.field("PauseMenu", &MenuEngine::PauseMenu)
      .field("Settings", &MenuEngine::Settings)
      .field("Menu", &MenuEngine::Menu)
      .operation("TogglePause", &MenuEngine::TogglePause)
      .operation("ToggleOptions", &MenuEngine::ToggleOptions)
      .operation("Restart", &MenuEngine::Restart)
      .operation("NextLevel", &MenuEngine::NextLevel);
}

void MenuEngine::onFirstFrame() { time().setTargetFrameRate(60); }

void MenuEngine::TogglePause() {
  // Any scale other than 1 counts as paused, so slowed time is resumed by the first toggle.
  if (time().timeScale() != 1) {
    time().setTimeScale(1);
    PauseMenu->setActive(false);
  } else {
    time().setTimeScale(0);
    PauseMenu->setActive(true);
  }
}

void MenuEngine::ToggleOptions() {
  Settings->setActive(!Settings->activeSelf());
  // Settings has already flipped here, so Menu gets the opposite state and just one of the two
  // shows.
  Menu->setActive(!Settings->activeSelf());
}

// Time may still be stopped by the pause; the loading scene sets the scale back to 1 on its first
// frame.
void MenuEngine::Restart() { openThroughLoading(engine(), scene().name()); }

void MenuEngine::NextLevel() {
  const auto& order = engine().scenes().buildOrder();
  int i = engine().scenes().buildIndexOf(scene().name());
  // The last scene has no next one: the garage is where the player can choose again.
  std::string next = i >= 0 && i + 1 < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(i) + 1]
                                                                      : std::string(scenes::kGarage);
  openThroughLoading(engine(), next);
}

}  // namespace snow

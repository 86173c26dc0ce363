/*
 * Runs the pause menu and the moves between scenes. The next scene is worked out from the engine's
 * build order, filtered by which maps in `Levels` have an ownership key in the save. That one
 * search decides both which buttons are shown and where the next-level action goes, so the two
 * agree. Scene changes go through the loading scene.
 */
#include "core/MenuEngine.h"

#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow {

void MenuEngine::Level::describe(ClassBuilder<Level>& b) {
  b.field("Scene", &Level::Scene, rule::nonEmpty()).field("Key", &Level::Key, rule::nonEmpty());
}

void MenuEngine::describe(ClassBuilder<MenuEngine>& b) {
  b.field("PauseMenu", &MenuEngine::PauseMenu)
      .field("Settings", &MenuEngine::Settings)
      .field("Menu", &MenuEngine::Menu)
      .field("Levels", &MenuEngine::Levels)
      .field("NextLevelButton", &MenuEngine::NextLevelButton)
      .field("GarageButton", &MenuEngine::GarageButton)
      .operation("TogglePause", &MenuEngine::TogglePause)
      .operation("ToggleOptions", &MenuEngine::ToggleOptions)
      .operation("Restart", &MenuEngine::Restart)
      .operation("NextLevel", &MenuEngine::NextLevel)
      .operation("BackToGarage", &MenuEngine::BackToGarage)
      .operation("Quit", &MenuEngine::Quit);
}

void MenuEngine::onFirstFrame() {
  time().setTargetFrameRate(60);
  showNextLevel();
}

// Uses the time scale itself as the pause state: any scale other than 1 counts as paused and is
// put back to 1.
void MenuEngine::TogglePause() {
  if (time().timeScale() != 1) {
    time().setTimeScale(1);
    PauseMenu->setActive(false);
  } else {
    time().setTimeScale(0);
    PauseMenu->setActive(true);
    showNextLevel();  // a map bought since the scene began (the garage's own menu)
  }
}

// The second line reads the state just flipped, so exactly one of the two panels is switched on
// afterwards.
void MenuEngine::ToggleOptions() {
  Settings->setActive(!Settings->activeSelf());
  Menu->setActive(!Settings->activeSelf());
}

void MenuEngine::Restart() { openThroughLoading(engine(), scene().name()); }

// Returns -1 for a scene that is not a listed map, which callers must test before indexing
// `Levels`.
int MenuEngine::levelIndex(std::string_view name) const {
  for (std::size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i].Scene == name) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> MenuEngine::nextLevel() const {
  const auto& order = engine().scenes().buildOrder();
  const int current = engine().scenes().buildIndexOf(scene().name());
  // A scene outside the build order (the test-drive yard) goes back to where the player chooses.
  if (current < 0) return std::string(scenes::kGarage);
  // Unlisted scenes need no ownership, and unowned maps are skipped. From index 3, with an unowned
  // map at 4 and an unlisted scene at 5, the result is the scene at 5.
  for (std::size_t i = static_cast<std::size_t>(current) + 1; i < order.size(); ++i) {
    const int map = levelIndex(order[i]);
    if (map < 0 || keys::owned(Levels[static_cast<std::size_t>(map)].Key).exists(prefs())) return order[i];
  }
  return std::nullopt;
}

void MenuEngine::showNextLevel() {
  const std::optional<std::string> next = nextLevel();
  if (SceneObject* b = NextLevelButton.get()) b->setActive(next.has_value());
  // Hidden in the garage itself and when the next-level button already leads there. An empty
  // `next` compares unequal, so the button stays visible after the last level.
  if (SceneObject* b = GarageButton.get())
    b->setActive(scene().name() != scenes::kGarage && next != std::string(scenes::kGarage));
}

void MenuEngine::BackToGarage() {
  // The paused clock must not follow the player into the garage.
  time().setTimeScale(1);
  openThroughLoading(engine(), scenes::kGarage);
}

void MenuEngine::Quit() { engine().quit(); }

// Searches again instead of relying on the button's state, and with no result only refreshes the
// buttons and stays in the scene.
void MenuEngine::NextLevel() {
  const std::optional<std::string> next = nextLevel();
  if (!next) {
    log().info("NextLevel: no level the player owns follows " + scene().name());
    showNextLevel();
    return;
  }
  // The map's runner composes its progress keys from "_map": it must name the map played.
  if (const int map = levelIndex(*next); map >= 0) keys::Map.set(prefs(), map);
  openThroughLoading(engine(), *next);
}

}  // namespace snow

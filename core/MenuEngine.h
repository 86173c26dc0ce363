#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/component_type.h"

namespace snow {

/// A pause menu with options, restart, next level, back to the garage and quit.
class MenuEngine : public Component {
 public:
  /// A map NEXT LEVEL opens only when the player owns it.
  struct Level {
    std::string Scene;
    /// Its ownership key in the save: the map's title in the garage.
    std::string Key;
    static void describe(ClassBuilder<Level>& b);
  };

  Ref<SceneObject> PauseMenu;
  Ref<SceneObject> Settings;
  Ref<SceneObject> Menu;
  /// The maps by map index. A map is played only once bought: NEXT LEVEL passes over the ones
  /// the player does not own.
  std::vector<Level> Levels;
  /// The NEXT LEVEL control: hidden while no level follows.
  Ref<SceneObject> NextLevelButton;
  /// The GARAGE control: hidden in the garage and where NEXT LEVEL already leads there.
  Ref<SceneObject> GarageButton;

  void onFirstFrame() override;
  void TogglePause();
  void ToggleOptions();
  void Restart();
  void NextLevel();
  void BackToGarage();
  void Quit();
  /// The scene NEXT LEVEL opens: the next one in the build order that is not a map the player
  /// does not own; the garage from a scene outside the build order; none after the last.
  std::optional<std::string> nextLevel() const;
  static void describe(ClassBuilder<MenuEngine>& b);

 private:
  /// The map index of `scene` in `Levels`, or -1.
  int levelIndex(std::string_view scene) const;
  void showNextLevel();
};

/// A menu scene's marker; it does nothing.
class MainMenuEngine : public Component {};

}  // namespace snow

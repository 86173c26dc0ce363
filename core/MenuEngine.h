#pragma once
#include "platform/component_type.h"

namespace snow {

/// A pause menu with options, restart and next level.
class MenuEngine : public Component {
 public:
  Ref<SceneObject> PauseMenu;
  Ref<SceneObject> Settings;
  Ref<SceneObject> Menu;

  void onFirstFrame() override;
  void TogglePause();
  void ToggleOptions();
  void Restart();
  void NextLevel();
  static void describe(ClassBuilder<MenuEngine>& b);
};

/// A menu scene's marker; it does nothing.
class MainMenuEngine : public Component {};

}  // namespace snow

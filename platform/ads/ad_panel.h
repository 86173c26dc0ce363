#pragma once
// The panel a shown ad puts over the scene: a dark screen, what it is, a countdown and CLOSE.
#include <functional>
#include <string>

namespace snow {

class Scene;
class SceneObject;
class Text;

struct AdPanelParts {
  SceneObject* root = nullptr;
  Text* countdown = nullptr;
};

/// Builds the panel at the root of `scene`, drawn above every canvas of the game; `onClose`
/// runs when CLOSE is tapped.
AdPanelParts makeAdPanel(Scene& scene, const std::string& title, std::function<void()> onClose);
/// "ENDS IN 4" while it runs.
std::string adCountdownText(float secondsLeft);

}  // namespace snow

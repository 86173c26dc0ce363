#pragma once
// The panel a shown ad puts over the scene: a dark screen, what it is, a countdown and CLOSE.
#include <functional>
#include <string>

namespace snow {

class Scene;
class SceneObject;
class Text;

class Image;

struct AdPanelParts {
  SceneObject* root = nullptr;
  Text* countdown = nullptr;
  /// Fills as the ad plays.
  Image* progress = nullptr;
};

/// Builds the panel at the root of `scene`, drawn above every canvas of the game; `onClose`
/// runs when CLOSE is tapped, `onLearnMore` when LEARN MORE is (the advertiser's link).
/// `rewarded`: a rewarded video, which says how its reward comes.
AdPanelParts makeAdPanel(Scene& scene, bool rewarded, std::function<void()> onClose, std::function<void()> onLearnMore);
/// "ENDS IN 4" while it runs.
std::string adCountdownText(float secondsLeft);

}  // namespace snow

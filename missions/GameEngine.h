#pragma once
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

class EmissiveManager;
class HumanCarryLicence;
class WeatherEngine;

/// The level's outcome: the results screen with its count-up after a completion, the fail
/// layer after a broken carrying rule, and the in-level buttons.
class GameEngine : public Component {
 public:
  /// The light controller of the brake and light buttons.
  Ref<EmissiveManager> _em;
  /// The weather controller of the development snow key.
  Ref<WeatherEngine> _we;
  Ref<SceneObject> WinLayer, FailLayer;
  /// Hidden when the fail layer shows.
  Ref<SceneObject> Restart;
  /// 0 time, 1 distance, 2 fuel; each label's parent is the row revealed when it counts.
  std::vector<Ref<Text>> Stats;
  /// Entry i set (1): figure i is counting.
  std::vector<int> _pressing{0, 0, 0};
  /// The figures: s, distance units, litres, litres.
  std::vector<float> _statsf{0, 0, 0, 0};
  float statWrite = 0;
  /// Progress of the current count, 0 to 1.
  float statLerper = 0;
  Ref<AudioSource> _as;
  /// 0 a figure starts counting, 1 completion, 2 failure.
  std::vector<Ref<AudioClip>> _clips;
  bool _aucheck = false;
  Ref<HumanCarryLicence> _Licencer;
  Ref<SceneObject> BonusObj;
  /// Shown only for a positive price.
  Ref<SceneObject> rewardObj;
  Ref<Text> RewardText;
  /// The notice that no further mission is available.
  Ref<SceneObject> NoNewObj;
  /// "All Audio Sources", found at completion.
  Ref<SceneObject> _CarAudios;
  bool _bonus = false;

  /// Results screen for `price` coins (with the 450 bonus when `bonus`); ignored after a failure.
  void LevelFinished(int price, bool bonus);
  /// Shows the fail layer once.
  void LevelFailed();
  /// Continue from the results screen.
  void MoveOn();
  void BackToMenu();
  void RestartGame();
  void Quit();
  /// Buttons of the cab: forwarded to the cameras and lights.
  void CameraToggle();
  void LightToggle();
  void PushBrakes();
  void ReleaseBrakes();
  Routine waitNGo();

  void onFrame() override;
  static void describe(ClassBuilder<GameEngine>& b);

  /// "hh:mm:ss" of whole seconds, hours 0 to 23.
  static std::string formatDuration(float seconds);
  /// One decimal, no digit before the point when the integer part is 0 (".5").
  static std::string formatShort(float v);
  /// One decimal, always a digit before the point ("0.5").
  static std::string formatFixed(float v);
  /// Figure `i` as the results screen shows it, while counting or at the end.
  static std::string formatFigure(std::size_t i, float v, bool final);
  /// Development key that forces light snow.
  static constexpr const char* kSnowKey = "K";

 private:
  void playOnce(std::size_t clip);
  /// The level's light controller: `_em` while it lives, else the scene's first (then cached).
  EmissiveManager* lights();
};

}  // namespace snow

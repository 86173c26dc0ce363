#pragma once
#include "missions/QuestManger.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

class VehicleController;

/// The carrying rule of the loaded mission's licence class: a speed limit (H), a patient's life
/// (H ambulance), a heat limit in sunlight (E); C and B carry no gauge. Fails the level when broken.
class HumanCarryLicence : public Component {
 public:
  bool Ambulance = false;
  Ref<SceneObject> SpeedLimitObject, PaitentLife, ExplosionHeat;
  /// Slides horizontally with the vehicle's speed.
  Ref<RectTransform> VelocityNeedle;
  /// The needle's x at three times the speed limit.
  float NeedleLimit = 0;
  /// km/h.
  float SpeedLimit = 30;
  /// The needle's anchored position: x computed, y kept.
  Vec2 VelocityHolder;
  Ref<VehicleController> _car;
  /// Accumulated risk, 0 to 1.
  float FailFiller = 0;
  /// Risk or remaining life; its parent object is the bar's frame.
  Ref<Image> FailBar;
  /// Green in shade, red in sunlight.
  Ref<Image> HeatIcon;
  /// s, the patient's remaining life; never refilled.
  float PatientLifeTime = 90;
  /// s, the remaining life when the current ambulance leg began.
  float patientLifeStart = 0;
  Licences Licence = Licences::B;
  Ref<Transform> Sun;
  /// The sunbeam shown while the vehicle stands in sunlight.
  Ref<SceneObject> Ray;
  /// Layers the sun ray can hit: the vehicle's and those that cast shade (a bit per layer).
  int _lm = -1;

  /// Takes the vehicle, sets its carrying flag and limit, shows the gauges of `Licence`.
  void Init();
  void onFirstFrame() override;
  void onActivate() override;
  void onFrame() override;
  static void describe(ClassBuilder<HumanCarryLicence>& b);

  static inline const Color kSunColor{1, 0, 0, 1};
  static inline const Color kShadeColor{0, 1, 0, 1};

 private:
  void fail();
  bool started_ = false;
};

}  // namespace snow

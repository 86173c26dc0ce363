#pragma once
#include <array>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

class AudioSource;
class CarUIPool;
class InputActions;
class VehicleController;

/// Declares the knob's actions, live while driving: the gamepad's stick ("xKnob", "yKnob") and
/// one key per gear ("KnobForward", "KnobForwardRear", "KnobNeutral", "KnobReverse").
void declareKnobInput(InputActions& actions);

/// The on-screen gear knob: its height in the gate picks forward, neutral or reverse, its
/// column the driven axles. A change is only taken while the vehicle almost stands.

class ShiftKnob : public Component {
 public:
  Ref<VehicleController> _vehicle;
  Ref<CarUIPool> _cui;
  /// The logical knob; its local position is the knob state.
  Ref<Transform> Knob;
  bool _3Axle = false;
  bool moving = false;
  bool _CanHorizontal = false;
  bool _CanVertical = false;
  bool wasvertical = false;
  float vert = 0;
  float hori = 0;
  int directon = 0;
  int column = 0;
  /// Half-width of the gate (knob units); more than 10.
  float HoriLimit = 40;
  Ref<Image> ShiftBG;
  /// Gate pictures for two and for three columns.
  std::vector<Ref<Sprite>> shiftsprts;
  Ref<AudioSource> _ssound;
  /// Gate click, engage, near miss.
  std::vector<Ref<AudioClip>> _clips;
  Ref<SceneObject> TooFast;

  static constexpr float kVerticalLimit = 60, kEngage = 50, kNearMiss = 40, kChannel = 11, kMiddle = 6, kDragMargin = 5,
                         kReleaseMargin = 10, kSpringBack = 200, kGrabSpeed = 7, kWarningTime = 3;
  /// Knob units a second the right stick moves the knob at full deflection.
  static constexpr float kStickSpeed = 200;

  /// A grab is taken only while the vehicle is slower than this (km/h).
  static bool grabAllowed(float speedKmh) { return speedKmh < kGrabSpeed; }

  void Init(VehicleController& vehicle);
  void StartMove();
  void StopMove();
  void fastclose();
  void CalculateShift();
  bool vertCalculate() const;
  float getHori() const;
  /// The gamepad's right stick ("xKnob", "yKnob") as a finger on the knob: pushed off centre
  /// it grabs the knob (near standstill only), held it moves it through the gate, let go it
  /// releases it. Read by the engine at the start of each frame, whether the knob is idle or not.
  void readStick();
  /// The gear keys: a press puts the knob straight into its gear, under a finger's rules (taken
  /// near standstill only, refused with the warning while rolling, never while a finger or the
  /// stick holds the knob).
  void readKeys();

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<ShiftKnob>& b);

 private:
  void drag();
  /// Ends a grab: the shift is calculated, or refused when the vehicle got going meanwhile.
  void release();
  void returnToCentre();
  void play(int clip);
  /// Near-miss sound and the warning for kWarningTime.
  void warnTooFast();
  /// The touch that began this frame on the knob, or -1.
  int grabbingTouch() const;
  /// Id of the touch the drag follows until it lifts; -1: none (a grab from a script call).
  int grabTouch_ = -1;
  /// The stick was off centre when last read.
  bool stickHeld_ = false;
  /// The drag belongs to the stick.
  bool stickGrab_ = false;
  /// Which gear keys were held when last read.
  std::array<bool, 4> gearKeysHeld_{};
  /// Moves the knob to `at` (local) and shifts into what it stands in.
  void shiftTo(Vec3 at);
  /// Local knob position of the gear last engaged, where a refused release puts it back.
  Vec3 engagedAt_;
};

}  // namespace snow

#pragma once
// A driver that plays the game as a player would, for demos and for testing every mission: it
// looks at what a player sees and works only the on-screen controls a player works.
#include <optional>
#include <string>
#include <vector>

#include "missions/road_route.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/services.h"

namespace snow {

class Engine;
class InputActions;
class ScriptStepRegistry;
class GameEngine;
class Scene;
class SceneObject;
class Transform;
class VehicleController;

/// Plays through the on-screen controls only: holds GAS and BRAKE, works the steering control,
/// drags the gear knob (along the ghost knob's path in a gear lesson), taps the results screen's continue and, when the
/// list is finished, the way back to the garage. It reads what a player sees or knows (the indicated target, the
/// vehicle's place, speed and heading, the carrying rule's limit, which layer shows, the road
/// map) and never moves the vehicle, writes a component or a saved value, or calls the game.
/// Off until switched on; its pointer events are queued before the frame's input is applied.
/// Declares its switch, the "Autopilot" action, live in every context.
void declareAutopilotInput(InputActions& actions);

class Autopilot : public Service {
 public:
  explicit Autopilot(Engine& engine) : engine_(engine) {}

  void setOn(bool on);
  bool on() const { return on_; }
  void toggle() { setOn(!on_); }

  /// What happened since the engine started, for tables and benchmarks.
  struct Tally {
    int missionsFinished = 0;  ///< results screens continued from
    int failures = 0;          ///< fail layers seen
    int backOuts = 0;          ///< times it backed away after making no progress
    int giveUps = 0;           ///< targets it stopped trying to reach
  };
  const Tally& tally() const { return tally_; }
  /// Each time it gave up or saw the fail layer: scene, vehicle, place and why, one line each.
  const std::vector<std::string>& trouble() const { return trouble_; }

  /// The drive's tuning (m, s, km/h, m/s²).
  static constexpr float kCruiseKmh = 65, kApproachKmh = 8, kArriveRadius = 1.6f;
  static constexpr float kLateral = 2.2f, kLateralTowing = 1.6f, kDecel = 2.0f, kCarryMargin = 0.8f;
  static constexpr float kStuckSeconds = 5, kStuckProgress = 1.5f, kBackOutSeconds = 3;
  static constexpr float kReadResultsSeconds = 1.5f;
  static constexpr int kBackOutsPerTarget = 8, kRestartsPerLevel = 2;
  /// In reverse, a target behind and this near (m) is backed to at this speed (km/h).
  static constexpr float kReverseReach = 60, kReverseKmh = 10;
  static constexpr int kLessonTries = 4;
  /// s it waits after a lesson's hint goes, before it drives on.
  static constexpr float kAfterLessonSeconds = 0.3f;

  void onFrameStart() override;

 private:
  /// A finger on the screen: down at a place, moved, lifted.
  struct Finger {
    explicit Finger(int pointer) : id(pointer) {}
    int id;
    bool down = false;
    Vec2 at;
  };
  enum class Phase { Drive, Shift, BackOut, GaveUp, Lesson };

  void resetScene();
  void liftAll();
  void hold(Finger& f, bool want, std::optional<Vec2> where);
  void moveTo(Finger& f, Vec2 where);
  /// Taps the first active, interactable button bound to `operation`, one frame down, the next up.
  bool tapButton(const char* operation);
  void menus(GameEngine& ge);
  void drive(VehicleController& car);
  void steer(VehicleController& car, float want);
  void pedals(float speedKmh, float wantKmh);
  /// Starts a knob drag to forward (1) or reverse (-1); false when the knob is not there.
  bool startShift(int direction);
  void shiftStep(VehicleController& car);
  /// Moves the knob finger one step along `knobPath_`: down at its start, up after its end.
  void dragStep();
  /// A gear lesson shows its hint: the knob is dragged along the hint's path. False without one.
  bool lesson(VehicleController& car);
  /// In reverse with the target close behind: backs to it. False otherwise.
  bool reverseTo(VehicleController& car, Vec3 goal);
  void replan(Vec3 from, Vec3 to);
  void note(const std::string& what, VehicleController* car);

  Engine& engine_;
  bool on_ = false;
  bool switchHeld_ = false;  // the "Autopilot" input action was in use last frame
  Tally tally_;
  std::vector<std::string> trouble_;

  // Per scene: found again whenever the scene changes.
  const Scene* scene_ = nullptr;
  Ref<SceneObject> anchor_;  // the scene's first root: gone with the scene
  Ref<GameEngine> game_;     // found once a scene, not searched for by name every frame
  std::optional<RoadGraph> roads_;
  Finger gas_{900001}, brake_{900002}, left_{900003}, right_{900004}, wheel_{900005}, knob_{900006}, tap_{900007};
  int taps_ = 0;
  float screenTime_ = 0;  // s of real time on the present results, fail or no-mission screen
  float countedFor_ = 0;  // s of real time since the results' figures finished counting
  bool winShown_ = false, failNoted_ = false;
  int restarts_ = 0;
  std::string restartScene_;

  // The drive towards the present target.
  Ref<Transform> target_;
  Vec3 targetAt_;
  RouteFollower route_;
  Phase phase_ = Phase::Drive;
  int wantDirection_ = 1;
  std::vector<Vec2> knobPath_;  // screen points still to move the knob finger through
  int shiftTries_ = 0;
  int lessonTries_ = 0;
  float afterLesson_ = 0;
  float bestRemaining_ = 0, sinceProgress_ = 0, phaseTime_ = 0, stoppedNear_ = 0;
  int backOuts_ = 0;
};

/// The script step "autopilot on|off".
void registerAutopilotSteps(ScriptStepRegistry& steps);

}  // namespace snow

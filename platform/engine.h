#pragma once
// The engine: owns everything that lives longer than a scene.
//
// One frame, in this order (Engine::runFrame):
//   1. clocks advance (game time by the time scale, real time by the frame)
//   2. services' onFrameStart, then the work other threads posted to the main-thread queue
//      runs, in the order posted (finished content deliveries, ad and review callbacks)
//   3. input: queued pointer, touch and key events are applied and routed to the user interface,
//      then components listening to input hear it (enabled or not; Scene::listenToInput)
//   4. first-frame moments of components that became active since the last frame
//   5. physics steps: for each whole fixed step of game time owed, every onPhysicsStep, then the
//      world steps (each body keeps its pose from before the step and after it), then the
//      trigger entries and collisions of that step are delivered, then services' onPhysicsStep;
//      the game time still owed, as a share of a step, is what drawing interpolates by
//   6. first-frame moments of components activated during the physics steps
//   7. onFrame of every active, enabled component
//   8. delayed calls that are due
//   9. routines whose wait is over (next frame, seconds, condition, operation)
//  10. onAfterFrame, then services' onAfterUpdates
//  11. background scene loading advances; rendering (front end, if any), which draws bodies
//      and what rides on them (or follows them) between the last two steps' poses
//  12. routines waiting for the end of the frame
//  13. destroyed objects are freed; a requested scene change takes effect
//  14. services' onFrameEnd; the frame's saved values go to the save store as one transaction
// Steps 5, 7 and 10 walk lists of the running components whose class overrides that moment,
// in scene order (objects by creation, then components by attachment), so idle objects cost
// nothing there; a row of one class (instances of one prefab) goes through that class's own
// loop, so its moment is called without an indirect call per component.
//
// Shutdown (~Engine): services' shutdown, last registered first (their threads end; nothing
// posts after it); the main-thread queue drops what is left; the scene goes (its components
// may still call the stopped services and write saved values); the services are destroyed,
// last registered first; the last saved values commit (Engine::shutDown does this early and
// says what could not be saved).
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/time.h"

namespace snow {

class AssetLibrary;
class AssetPackDelivery;
class ContentPack;
class DeviceInfoSource;
class Input;
class MainThreadQueue;
class PrefsStore;
struct SaveLoss;
class RenderSettings;
class Scene;
class SceneManager;
class ServiceRegistry;
class UiEvents;
class WallClock;
struct DeviceInfo;

struct EngineConfig {
  /// Where the save store lives; empty keeps it in memory.
  std::filesystem::path dataDir;
  /// Folder holding the content ("app" and the pack folders).
  std::filesystem::path contentDir;
  /// Headless runs fix the frame time and seed, so the same run repeats exactly.
  std::uint32_t seed = 1;
  /// Background work (content delivery) finishes in a fixed frame, so the same run repeats.
  bool deterministic = true;
  bool echoLog = true;
};

/// What an engine is built with beyond its config: the parts its composer chooses (the app's
/// makeGameEngine; platformParts() for the platform alone). Called in this order, once each.
struct EngineParts {
  /// The scene manager.
  std::function<std::unique_ptr<SceneManager>(Engine&)> scenes;
  /// Adds the content delivery to the engine's services and gives it.
  std::function<AssetPackDelivery&(Engine&)> delivery;
  /// Registers the component classes the engine starts with.
  std::function<void(ComponentRegistry&)> components;
};

/// The platform's own parts: its scene manager, its content delivery and its component classes.
EngineParts platformParts();

class Engine {
 public:
  /// Built from `parts`; the game adds its own component classes before start().
  explicit Engine(EngineConfig config, const EngineParts& parts = platformParts());
  ~Engine();
  /// What ~Engine does, saved values last: what could not be saved (logged too). Once; the
  /// engine is done with after it.
  [[nodiscard]] SaveLoss shutDown();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  ComponentRegistry& registry() { return registry_; }
  const ComponentRegistry& registry() const { return registry_; }
  Log& log() { return log_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  PrefsStore& prefs() { return *prefs_; }
  SceneManager& scenes() { return *scenes_; }
  Input& input() { return *input_; }
  UiEvents& ui() { return *ui_; }
  AssetLibrary& assets() { return *assets_; }
  /// The content delivery service (also in services()).
  AssetPackDelivery& assetPacks() { return *assetPacks_; }
  /// Services (ads, review, video, ...) by class: `services().add<AdService>(...)`.
  ServiceRegistry& services() { return *services_; }
  /// Work other threads hand to the main thread (any thread may post).
  MainThreadQueue& mainThread() { return *mainThread_; }
  RenderSettings& render() { return *render_; }
  DeviceInfo& device() { return *device_; }
  WallClock& wallClock() { return *wallClock_; }
  std::mt19937& random() { return random_; }
  /// A uniform float in [min, max].
  float randomRange(float min, float max);
  /// A uniform int in [min, max).
  int randomRange(int min, int max);
  const EngineConfig& config() const { return config_; }
  /// The application's data folder (where the save store lives).
  const std::filesystem::path& dataDir() const { return config_.dataDir; }

  /// The scene now playing (never null once started).
  Scene& scene();
  bool hasScene() const;

  /// Opens the save store (once; `start` does it too). False, logged, when another game holds
  /// the data folder.
  [[nodiscard]] bool openStore();
  /// Opens the save store and the app content, then the first scene.
  [[nodiscard]] bool start(const std::string& firstScene);
  /// One frame of `unscaledDt` seconds of real time.
  void runFrame(float unscaledDt);
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  /// Called after the after-frame moments, where a window front end draws.
  std::function<void()> onRender;

 private:
  EngineConfig config_;
  Log log_;
  Time time_;
  Scheduler scheduler_;
  ComponentRegistry registry_;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<DeviceInfo> device_;
  std::unique_ptr<WallClock> wallClock_;
  std::unique_ptr<AssetLibrary> assets_;
  std::unique_ptr<RenderSettings> render_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiEvents> ui_;
  std::unique_ptr<MainThreadQueue> mainThread_;
  std::unique_ptr<ServiceRegistry> services_;
  AssetPackDelivery* assetPacks_ = nullptr;  // owned by services_
  std::unique_ptr<SceneManager> scenes_;
  std::mt19937 random_;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  float physicsDebt_ = 0;
};

}  // namespace snow

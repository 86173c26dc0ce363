/*
 * Builds the long-lived objects of a game, drives its frames and takes everything down again.
 * Control runs from the constructor through start, which opens the save store, content and first
 * scene, to repeated runFrame calls and one effective shutDown. runFrame uses the active scene and
 * the save store without checking for them, so start must have succeeded first.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/asset_pack_delivery.h"
#include "platform/device_info.h"
#include "platform/input.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/services.h"
#include "platform/ui/ui_events.h"
#include "platform/wall_clock.h"

namespace snow {

// The parts are called from the body because they receive the engine itself: by then the registry,
// services and other members they may ask it for exist.
Engine::Engine(EngineConfig config, const EngineParts& parts)
    : config_(std::move(config)),
      scheduler_(time_, log_),
      device_(std::make_unique<DeviceInfo>()),
      wallClock_(std::make_unique<WallClock>()),
      assets_(std::make_unique<AssetLibrary>()),
      render_(std::make_unique<RenderSettings>()),
      input_(std::make_unique<Input>(registry_.inputActions())),
      ui_(std::make_unique<UiEvents>()),
      mainThread_(std::make_unique<MainThreadQueue>()),
      services_(std::make_unique<ServiceRegistry>(log_)),
      random_(config_.seed) {
  log_.setEcho(config_.echoLog);
  scenes_ = parts.scenes(*this);
  assetPacks_ = &parts.delivery(*this);
  parts.components(registry_);
}

// The loss has no one to go to here; a caller that wants it calls shutDown first, which makes this
// call do nothing.
Engine::~Engine() { (void)shutDown(); }

SaveLoss Engine::shutDown() {
  if (shutDown_) return {};
  shutDown_ = true;
  // A pack still loading reads the loaded packs' assets: its worker ends here, before they go.
  services_->shutdown();
  mainThread_->close();
  // Scenes next: their components may still write saved values (and call services) while going.
  scenes_.reset();
  scheduler_.clear();
  services_->clear();
  SaveLoss loss;
  // The store is absent when openStore was never called, and the loss then stays empty.
  if (prefs_) loss = prefs_->close();
  prefs_.reset();
  return loss;
}

float Engine::randomRange(float min, float max) { return std::uniform_real_distribution<float>(min, max)(random_); }

int Engine::randomRange(int min, int max) {
  // An empty or reversed range gives `min`, since the distribution needs its lower bound not above
  // its upper one. Otherwise `max` is left out: (0, 3) gives 0, 1 or 2.
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(random_);
}

Scene& Engine::scene() { return scenes_->active(); }
bool Engine::hasScene() const { return scenes_->hasActive(); }

bool Engine::openStore() {
  // Later calls skip the opening and only answer again whether the store is held elsewhere.
  if (!prefs_) {
    prefs_ = config_.dataDir.empty() ? PrefsStore::inMemory(&log_) : PrefsStore::open(config_.dataDir, log_);
    if (!prefs_) {
      // Better to play without saving than not at all; the player is told why.
      log_.error("the save store in " + config_.dataDir.string() +
                 " cannot be opened: progress will not be saved this time");
      prefs_ = PrefsStore::inMemory(&log_);
    }
    // Not played: the other game would overwrite what this one saved, or this one its.
    if (!prefs_->heldElsewhere().empty())
      log_.error("the save in " + config_.dataDir.string() + " is in use by " + prefs_->heldElsewhere() +
                 "; close that game first");
  }
  return prefs_->heldElsewhere().empty();
}

bool Engine::start(const std::string& firstScene) {
  if (!openStore()) return false;
  if (!assetPacks_->retrieveNow("app")) {
    log_.error("the application's content in " + (config_.contentDir / "app").string() + " cannot be used");
    return false;
  }
  // Without an asset named "Default" the render settings keep the pipeline they had.
  if (RenderPipelineAsset* p = assets_->find<RenderPipelineAsset>("Default")) render_->pipeline = p;
  return scenes_->loadNow(firstScene);
}

void Engine::runFrame(float unscaledDt) {
  time_.beginFrame(unscaledDt);
  if (wallClock_->isFixed()) wallClock_->advance(unscaledDt);
  services_->run(&Service::onFrameStart, "onFrameStart");
  mainThread_->drain(log_);
  Scene& s = scenes_->active();

  Vec2 screen{static_cast<float>(device_->screenWidth), static_cast<float>(device_->screenHeight)};
  ui_->layOut(s, screen);
  ui_->dispatch(s, input_->beginFrame(), input_.get());
  s.runInputListeners();

  s.runFirstFrames();

  physicsDebt_ += time_.deltaTime_;
  int steps = 0;
  // The small tolerance lets a debt that rounding left just short of a step still count as one.
  // With steps of 0.02 s, a debt of 0.05 s runs two steps and leaves 0.01, a share of 0.5.
  while (physicsDebt_ >= time_.fixedDeltaTime_ - 1e-6f) {
    physicsDebt_ -= time_.fixedDeltaTime_;
    time_.inPhysicsStep_ = true;
    s.runPhysicsSteps();
    s.stepPhysicsWorld(time_.fixedDeltaTime_);
    services_->run(&Service::onPhysicsStep, "onPhysicsStep");
    time_.inPhysicsStep_ = false;
    // A long frame owes at most the steps of the maximum frame time.
    if (++steps >= static_cast<int>(Time::kMaximumDeltaTime / time_.fixedDeltaTime_) + 1) {
      // Time beyond the limit is dropped, not carried over; otherwise slow frames would pile up
      // ever more steps for the frames after them.
      physicsDebt_ = 0;
      break;
    }
  }
  // The tolerance above can leave the debt slightly below zero, so the share is clamped.
  time_.physicsShare_ = std::clamp(physicsDebt_ / time_.fixedDeltaTime_, 0.0f, 1.0f);

  s.runFirstFrames();
  s.runFrame();
  scheduler_.runDelayedCalls();
  scheduler_.runRoutines();
  s.runAfterFrame();
  services_->run(&Service::onAfterUpdates, "onAfterUpdates");
  scenes_->advanceLoads();
  if (onRender) onRender();
  scheduler_.runEndOfFrameRoutines();
  s.flushDestroyed();
  // The scene change may replace the active scene, so `s` must not be used after this call.
  scenes_->applySceneChange();
  services_->run(&Service::onFrameEnd, "onFrameEnd");
  // Comes after onFrameEnd so that values services save there join this frame's transaction.
  prefs_->endFrame();
}

}  // namespace snow

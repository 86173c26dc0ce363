/*
 * Prepares a launch and picks the scene that follows it. On its first frame the component either
 * applies the stored graphics and sound settings or, when the "opened once" key is absent, picks
 * values by processor speed, applies them and saves them. It then starts a routine that waits for
 * the content pack and opens the tutorial or the garage, while the per-frame update animates a bar
 * and captions that are not tied to the download. The free functions write the same first-run
 * state for scenes entered without this component.
 */
#include "core/BundleDownloader.h"

#include <cmath>

#include "core/prefs_store.h"
#include "core/scene_flow.h"
#include "core/timer_stamp.h"
#include "platform/asset_pack_delivery.h"
#include "platform/audio/audio_mixer.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/wall_clock.h"

namespace snow {

namespace {
constexpr const char* kPackName = "garage";
constexpr const char* kPackSubPath = "garage/assets/assetpack/garage";

/// First-run values of one processor class: what is stored and what this launch applies.
struct FirstRunValues {
  // The rows in firstRunValues fill these fields by position, so a field added or moved here must
  // be added or moved in all three rows.
  int lutStored;
  bool lutNow;
  int shadowStored;
  int bloomStored;
  bool dofNow;
  int aaStored;
  float shadowDistanceStored;
  // May differ from the stored distance: the middle class draws shadows to 16 on the first launch
  // but stores 10, which later launches apply.
  float shadowDistanceNow;
  float lodStored;
  float lodNow;
  int snowStored;
  float presetStored;
  int qualityLimitStored;
};

const FirstRunValues& firstRunValues(BundleDownloader::CpuClass c) {
  static const FirstRunValues low{0, false, 0, 0, false, 1, 10, 10, 0.35f, 0.4f, 0, 0, 1};
  static const FirstRunValues middle{0, true, 1, 0, false, 0, 10, 16, 0.35f, 0.5f, 1, 3, 2};
  static const FirstRunValues high{1, true, 1, 1, true, 1, 15, 20, 0.6f, 0.5f, 1, 4, 3};
  switch (c) {
    case BundleDownloader::CpuClass::Low: return low;
    case BundleDownloader::CpuClass::Middle: return middle;
    case BundleDownloader::CpuClass::High: return high;
  }
  // Reached only by a value outside the three enumerators, which gets the low settings.
  return low;
}
}  // namespace

void BundleDownloader::describe(ClassBuilder<BundleDownloader>& b) {
  b.field("volumeProfile", &BundleDownloader::volumeProfile, rule::required())
      .field("rpasset", &BundleDownloader::rpasset, rule::required())
      .field("percentT", &BundleDownloader::percentT)
      .field("percentFill", &BundleDownloader::percentFill)
      .field("textList", &BundleDownloader::textList)
      .field("texttimer", &BundleDownloader::texttimer)
      .operation("Restart", &BundleDownloader::Restart)
      .check([](const BundleDownloader& d, std::vector<FieldProblem>& problems) {
        // Start-up switches both effects on or off at every launch.
        if (!d.volumeProfile) return;
        // effect() throws when either kind is missing, so the check names the missing one as a
        // problem of the profile field.
        for (const char* kind : {"ColorLookup", "DepthOfField"})
          if (!d.volumeProfile->find(kind))
            problems.push_back(
                {"volumeProfile", "profile \"" + d.volumeProfile->name() + "\" has no " + kind + " effect"});
      });
}

// Both bounds are inclusive: 1999 is Low, 2000 to 2499 is Middle, and 2500 and above is High.
BundleDownloader::CpuClass BundleDownloader::classify(int cpuMhz) {
  if (cpuMhz <= 1999) return CpuClass::Low;
  if (cpuMhz <= 2499) return CpuClass::Middle;
  return CpuClass::High;
}

// Turns a missing effect into an exception, so callers can assign through the reference without
// testing it.
PostEffect& BundleDownloader::effect(const char* kind) {
  PostEffect* e = volumeProfile->find(kind);
  if (!e) throw NullReferenceError(kind);
  return *e;
}

void BundleDownloader::onFirstFrame() {
  time().setTargetFrameRate(60);
  // Only the key's presence counts, not its value. Either branch can throw on a missing effect,
  // and then the delivery below never starts.
  if (keys::OpenedOnceNew.exists(prefs())) applyStoredSettings();
  else writeFirstRunSettings();
  std::string packDir = (engine().dataDir() / kPackSubPath).string();
  log().info("asset pack \"garage\" files: " + packDir);
  log().info("asset pack \"garage\" bundle: " + packDir + "/" + kPackName);
  startRoutine(deliverContent());
}

void BundleDownloader::applyStoredSettings() {
  PrefsStore& p = prefs();
  RenderSettings& r = engine().render();
  AudioMixer::of(engine()).setMasterVolume(keys::Audio.get(p));
  effect("ColorLookup").active = keys::Lut.get(p) > 0;
  effect("DepthOfField").active = keys::Bloom.get(p) > 0;
  rpasset->shadowDistance = keys::ShadowDistance.get(p);
  rpasset->renderScale = keys::RenderScale.get(p);
  r.lodBias = keys::Lod.get(p);
  r.textureLimit = keys::TextureQuality.get(p);
}

// With `keepPresent` false each setting is overwritten, including those left by a start-up that
// was cut short. With it true only absent keys are filled, but the final marker is set in both
// cases.
void saveFirstRunState(PrefsStore& p, const DeviceInfo& device, std::int64_t nowUnixMicros, bool keepPresent) {
  auto put = [&](const auto& key, auto value) {
    if (!keepPresent || !key.exists(p)) key.set(p, value);
  };
  put(keys::TextureQuality, 2);
  put(keys::Audio, 1.0f);
  put(keys::LookSens, 1.0f);
  put(keys::SensorSens, 1.0f);
  put(keys::Steer, 0);
  // A device that reports 0 MHz falls in the low class.
  const FirstRunValues& v = firstRunValues(BundleDownloader::classify(device.cpuMhz));
  put(keys::Lut, v.lutStored);
  put(keys::Shadow, v.shadowStored);
  put(keys::Bloom, v.bloomStored);
  put(keys::Aa, v.aaStored);
  put(keys::ShadowDistance, v.shadowDistanceStored);
  put(keys::Lod, v.lodStored);
  put(keys::Snow, v.snowStored);
  put(keys::Preset, v.presetStored);
  put(keys::QualityLimit, v.qualityLimitStored);
  // Below 730 pixels the stored scale is 0.4 while the first launch itself runs at 0.5, so a
  // 720-pixel screen changes scale on its second launch.
  put(keys::RenderScale, device.screenHeight >= 730 ? 0.33f : 0.4f);
  for (int i = 0; i < keys::kFirstRunFuelVehicles; ++i) put(keys::fuel(i), keys::kFullTank);
  put(keys::Timer, formatTimerStamp(nowUnixMicros));
  put(keys::StartVehicle, 0);
  // Last: a start-up cut short before this point runs the first-run branch again.
  keys::OpenedOnceNew.set(p, 1);
}

// Saves without applying anything to the renderer or mixer. Once it has run, the start-up
// component finds the marker and takes the stored-settings branch.
void saveFirstRunStateIfFresh(Engine& engine) {
  if (!keys::OpenedOnceNew.exists(engine.prefs()))
    saveFirstRunState(engine.prefs(), engine.device(), engine.wallClock().nowUnixMicros(), true);
}

void BundleDownloader::writeFirstRunSettings() {
  RenderSettings& r = engine().render();
  const FirstRunValues& v = firstRunValues(classify(engine().device().cpuMhz));
  // This launch shows some values other than the stored ones; a profile without an effect
  // stops here, before anything is saved.
  effect("ColorLookup").active = v.lutNow;
  effect("DepthOfField").active = v.dofNow;
  r.textureLimit = 2;
  rpasset->shadowDistance = v.shadowDistanceNow;
  r.lodBias = v.lodNow;
  rpasset->renderScale = engine().device().screenHeight >= 730 ? 0.33f : 0.5f;
  AudioMixer::of(engine()).setMasterVolume(1.0f);
  // Passes false so that leftovers of an interrupted first run are replaced by one consistent set
  // for this device.
  saveFirstRunState(prefs(), engine().device(), engine().wallClock().nowUnixMicros(), false);
}

// Runs as a coroutine, so frames go on while the pack arrives. A failed request is logged and ends
// the routine without opening a scene.
Routine BundleDownloader::deliverContent() {
  // A pack whose scenes the route opens cannot be built is refused here, so the start-up screen
  // stays (with its RETRY) instead of routing into a dead end.
  std::shared_ptr<AssetPackRequest> request = engine().assetPacks().retrieve(
      kPackName, {std::string(scenes::kLoading), std::string(scenes::kTutorial), std::string(scenes::kGarage)});
  co_await waitFor(request);
  if (!request->succeeded()) {
    log().error(std::string(assetPackErrorName(request->error())));
    co_return;
  }
  log().info("InıtilazieGarageScene");
  PrefsStore& p = prefs();
  // An absent key counts as 1 and is stored as such. Nothing here stores another value, so each
  // launch opens the tutorial until the key is changed elsewhere.
  if (!keys::TutoOrLoad.exists(p) || keys::TutoOrLoad.get(p) == 1) {
    keys::TutoOrLoad.set(p, 1);
    openThroughLoading(engine(), scenes::kTutorial);
  } else {
    openThroughLoading(engine(), scenes::kGarage);
  }
}

// Between caption changes the bar creeps forward by 0.2 of its width per second; at a change it
// jumps to a random fill, which may be lower than before. The timer is tested before it is
// reduced, so the change comes on the frame after it reaches zero or less.
void BundleDownloader::onFrame() {
  Image& bar = *percentFill;
  if (texttimer > 0) {
    texttimer -= time().deltaTime();
    bar.setFillAmount(bar.fillAmount() + time().deltaTime() * 0.2f);
    return;
  }
  // An empty caption list keeps the last caption instead of failing every frame.
  if (!textList.empty())
    percentT->text = textList[static_cast<std::size_t>(engine().randomRange(0, static_cast<int>(textList.size())))];
  // A wait of at most 0.2 s lets the bar creep by roughly 0.04 before the next jump.
  texttimer = engine().randomRange(0.05f, 0.2f);
  bar.setFillAmount(engine().randomRange(0.1f, 0.99f));
}

// Loading the scene again gives a new component whose first frame requests the pack again.
// First-run settings are saved before the delivery starts, so a retry after a failed delivery
// applies the stored ones.
void BundleDownloader::Restart() { engine().scenes().load(scene().name()); }

}  // namespace snow

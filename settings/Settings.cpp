/*
 * Keeps a settings screen's widgets in step with the stored preferences and applies changes to
 * sound, steering, rendering and post-processing. fill() copies the preferences into the widgets
 * while _self is false, and most change handlers return at once during that time, so filling is
 * not taken for the player's input. Afterwards a handler reads its widget, applies the value and
 * saves it. ChangePreset writes a whole row of preferences and moves the widgets to match. The
 * stored QualityLimit can undo a toggle or pull the preset slider back, with a short pop-up.
 */
#include "settings/Settings.h"

#include <algorithm>

#include "core/prefs_store.h"
#include "platform/audio/audio_mixer.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/post_process_volume.h"
#include "platform/render_settings.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_simulation.h"
#include "settings/shadowChecker.h"
#include "weather/SnowEffectToggle.h"

namespace snow {

namespace {

/// What a preset stores, by key.
struct PresetValues {
  // Kept as 0 or 1, the way the toggles' handlers save them. The bloom value ends up switching the
  // DepthOfField effect, see BloomToggle.
  int lut, shadow, bloom, aa;
  float shadowDistance, lod;
  int snow;
};

// Presets 1 and 2 store "_lut" = 0 and their toggle shows it: colour lookup is the quality preset's alone.
constexpr PresetValues kPresets[] = {
    {0, 0, 0, 0, 10, 0.4f, 0},
    {0, 1, 0, 1, 12, 0.5f, 1},
    {0, 1, 0, 1, 16, 0.5f, 1},
    {1, 1, 1, 1, 25, 0.6f, 1},
};

// Limits for the bias given to the renderer, not for the slider or the stored value.
constexpr float kLowestLodBias = 0.4f, kHighestLodBias = 1.0f;
constexpr double kPopSeconds = 2;

}  // namespace

// rpasset and volumeProfile carry no required rule because onFirstFrame looks them up in code;
// changeTab checks _tabs and _layers itself.
void Settings::describe(ClassBuilder<Settings>& b) {
  b.field("_tabs", &Settings::_tabs)
      .field("_layers", &Settings::_layers)
      .field("AudioSlider", &Settings::AudioSlider, rule::required())
      .field("LookSlider", &Settings::LookSlider, rule::required())
      .field("SensorSlider", &Settings::SensorSlider, rule::required())
      .field("steerMethods", &Settings::steerMethods, rule::required())
      .field("shadow", &Settings::shadow, rule::required())
      .field("_lut", &Settings::_lut, rule::required())
      .field("bloom", &Settings::bloom, rule::required())
      .field("_aa", &Settings::_aa, rule::required())
      .field("shadowDistance", &Settings::shadowDistance, rule::required())
      .field("_sdText", &Settings::_sdText, rule::required())
      .field("RenderScale", &Settings::RenderScale, rule::required())
      .field("_rsText", &Settings::_rsText, rule::required())
      .field("_loder", &Settings::_loder, rule::required())
      .field("_ldText", &Settings::_ldText, rule::required())
      .field("TextQual", &Settings::TextQual, rule::required())
      .field("SnowToggle", &Settings::SnowToggle, rule::required())
      .field("doesntSupport", &Settings::doesntSupport, rule::required())
      .field("NotSupportPop", &Settings::NotSupportPop, rule::required())
      .field("preset", &Settings::preset, rule::required())
      .field("PresetName", &Settings::PresetName, rule::required())
      .field("_self", &Settings::_self)
      .field("rpasset", &Settings::rpasset)
      .field("volumeProfile", &Settings::volumeProfile)
      .operation("SoundLevelChange", &Settings::SoundLevelChange)
      .operation("LookSensChange", &Settings::LookSensChange)
      .operation("SensChange", &Settings::SensChange)
      .operation("SteerMethodChange", &Settings::SteerMethodChange)
      .operation("Shadotogglew", &Settings::Shadotogglew)
      .operation("LutToggle", &Settings::LutToggle)
      .operation("BloomToggle", &Settings::BloomToggle)
      .operation("AAToggle", &Settings::AAToggle)
      .operation("ShadowDistancer", &Settings::ShadowDistancer)
      .operation("RenderScaler", &Settings::RenderScaler)
      .operation("Distancer", &Settings::Distancer)
      .operation("TextureQuality", &Settings::TextureQuality)
      .operation("ToggleSnows", &Settings::ToggleSnows)
      .operation("presetSlider", &Settings::presetSlider)
      .operation("ChangePreset", &Settings::ChangePreset)
      .operation("changeTab", &Settings::changeTab)
      .operation("setVisuals", &Settings::setVisuals)
      .operation("SetVolume", &Settings::SetVolume)
      .operation("GausianDof", &Settings::GausianDof)
      .operation("BokefDof", &Settings::BokefDof);
}

// The order must match kPresets, as both are indexed by the preset's number. Outside 0 to 3 the
// result is nullptr, and presetSlider then leaves the label as it was.
const char* Settings::presetName(int index) {
  static constexpr const char* kNames[] = {"Performance", "Detailed", "Balanced", "Quality"};
  return index >= 0 && index < 4 ? kNames[index] : nullptr;
}

std::string Settings::tenths(float value) {
  // Computed in float, as the slider holds it: 0.75 shows ".7", 1 shows ".10".
  return "." + std::to_string(static_cast<int>(value * 10.0f));
}

// The pipeline is taken before the first fill because ShadowDistancer and RenderScaler write to
// it. Until started_ is set, onActivate starts no fill, so the first one begins here.
void Settings::onFirstFrame() {
  rpasset = engine().render().pipeline;
  if (auto* volume = scene().findFirst<PostProcessVolume>(); volume && volume->profile) volumeProfile = volume->profile;
  started_ = true;
  startRoutine(fill());
}

void Settings::onActivate() {
  // A pop-up still open when the screen closed may have lost the routine that would hide it.
  if (SceneObject* pop = NotSupportPop.get()) pop->setActive(false);
  // A screen closed before its fill ended would stay unready for good (its routine ends with
  // it), and one filled long ago would show values another screen has changed since: each
  // opening fills it again.
  if (started_) startRoutine(fill());
}

void Settings::setVisuals() { startRoutine(fill()); }

// Clearing _self first makes the guarded handlers ignore the widget changes below.
Routine Settings::fill() {
  _self = false;
  co_await endOfFrame();
  PrefsStore& p = prefs();
  need(AudioSlider, "AudioSlider").setValue(keys::Audio.get(p));
  need(LookSlider, "LookSlider").setValue(keys::LookSens.get(p));
  need(SensorSlider, "SensorSlider").setValue(keys::SensorSens.get(p));
  // Called directly and not guarded by _self: it sets the steering mode on the scene's vehicles as
  // well as the toggles, and saves the same value back.
  SteerMethodChange(keys::Steer.get(p));
  need(_lut, "_lut").setIsOn(keys::Lut.get(p) == 1);
  need(shadow, "shadow").setIsOn(keys::Shadow.get(p) == 1);
  need(bloom, "bloom").setIsOn(keys::Bloom.get(p) == 1);
  need(_aa, "_aa").setIsOn(keys::Aa.get(p) == 1);
  need(shadowDistance, "shadowDistance").setValue(keys::ShadowDistance.get(p));
  need(RenderScale, "RenderScale").setValue(keys::RenderScale.get(p));
  need(_loder, "_loder").setValue(keys::Lod.get(p));
  need(TextQual, "TextQual").setValue(keys::TextureQuality.get(p));
  // The handlers that normally write these labels return early during a fill, so the texts are set
  // here.
  readOuts();
  need(preset, "preset").setValue(keys::Preset.get(p));
  // Checks the stored preset against QualityLimit, which may be lower, and sets the name label.
  presetSlider();
  Toggle& snow = need(SnowToggle, "SnowToggle");
  // GlCheck stores this 1 when the graphics version rules out the full snow; the toggle is then
  // off and locked.
  if (keys::CantSnow.get(p) == 1) {
    snow.setIsOn(false);
    snow.interactable = false;
    need(doesntSupport, "doesntSupport").setActive(true);
  } else {
    snow.setIsOn(keys::Snow.get(p) == 1);
  }
  // Handler calls made later in this frame still find _self false and are ignored.
  co_await endOfFrame();
  _self = true;
}

// The pop-up is looked up again after the wait, since it may be gone by then.
Routine Settings::closePop() {
  co_await waitRealSeconds(kPopSeconds);
  if (SceneObject* pop = NotSupportPop.get()) pop->setActive(false);
}

// Switches a toggle back off when QualityLimit is `limit` or lower. With limit 1, a QualityLimit
// of 1 is refused and 2 passes. Switching off is not refused. Callers must read isOn() again
// afterwards, because it may have changed.
void Settings::refuse(Toggle& toggle, int limit) {
  if (keys::QualityLimit.get(prefs()) > limit || !toggle.isOn()) return;
  // This can notify the toggle's handler again; that inner run finds the toggle off and leaves
  // refuse() at the first line.
  toggle.setIsOn(false);
  need(NotSupportPop, "NotSupportPop").setActive(true);
  startRoutine(closePop());
}

void Settings::SoundLevelChange() {
  if (!_self) return;
  const float v = need(AudioSlider, "AudioSlider").value();
  AudioMixer::of(engine()).setMasterVolume(v);
  keys::Audio.set(prefs(), v);
}

// Only saved: nothing in the scene is told here. SensChange works the same way.
void Settings::LookSensChange() {
  if (!_self) return;
  keys::LookSens.set(prefs(), need(LookSlider, "LookSlider").value());
}

void Settings::SensChange() {
  if (!_self) return;
  keys::SensorSens.set(prefs(), need(SensorSlider, "SensorSlider").value());
}

// Modes 0 to 2 are applied to the vehicles, and mode 2 also shows the sensor slider. Another
// number leaves both alone but is still saved, and toggles whose index differs from it go off. The
// toggles' order must match SteeringMode's values, as the index is cast straight to it.
void Settings::SteerMethodChange(int i) {
  SteeringMode mode{};
  const bool known = i >= 0 && i <= 2;
  if (known) {
    mode = static_cast<SteeringMode>(i);
    for (VehicleSimulation* v : scene().findAll<VehicleSimulation>()) v->steeringMode = mode;
    need(SensorSlider, "SensorSlider").sceneObject().setActive(i == 2);
  }
  keys::Steer.set(prefs(), i);
  // Without notifying: a toggle switched off here would call this again with its own method.
  for (std::size_t k = 0; k < steerMethods.size(); ++k)
    if (Toggle* t = steerMethods[k].get()) t->setIsOnWithoutNotify(static_cast<int>(k) == i);
}

// The state is read after refuse(), so a refused toggle turns shadows off and stores 0.
void Settings::Shadotogglew() {
  if (!_self) return;
  Toggle& t = need(shadow, "shadow");
  refuse(t, 1);
  setSceneShadows(scene(), t.isOn());
  keys::Shadow.set(prefs(), t.isOn() ? 1 : 0);
}

// A missing profile or effect throws before the preference is written, so the stored value stays
// as it was.
void Settings::LutToggle() {
  if (!_self) return;
  Toggle& t = need(_lut, "_lut");
  refuse(t, 1);
  effect(takeProfile(), "ColorLookup").active = t.isOn();
  keys::Lut.set(prefs(), t.isOn() ? 1 : 0);
}

// Switches DepthOfField while saving under the Bloom key; SetVolume reads the same pair. Limit 2
// means QualityLimit must be at least 3.
void Settings::BloomToggle() {
  if (!_self) return;
  Toggle& t = need(bloom, "bloom");
  refuse(t, 2);
  effect(takeProfile(), "DepthOfField").active = t.isOn();
  keys::Bloom.set(prefs(), t.isOn() ? 1 : 0);
}

// Without a main camera the choice is still saved.
void Settings::AAToggle() {
  if (!_self) return;
  const bool on = need(_aa, "_aa").isOn();
  if (Camera* camera = Camera::main(scene())) camera->antiAliasing = on;
  keys::Aa.set(prefs(), on ? 1 : 0);
}

void Settings::ShadowDistancer() {
  if (!_self) return;
  const float v = need(shadowDistance, "shadowDistance").value();
  need(rpasset, "rpasset").shadowDistance = v;
  need(_sdText, "_sdText").text = formatFloat(v);
  keys::ShadowDistance.set(prefs(), v);
}

// The pipeline gets the exact value and the label a cut one: 0.75 is applied as 0.75 and shown as
// ".7".
void Settings::RenderScaler() {
  if (!_self) return;
  const float v = need(RenderScale, "RenderScale").value();
  need(rpasset, "rpasset").renderScale = v;
  need(_rsText, "_rsText").text = tenths(v);
  keys::RenderScale.set(prefs(), v);
}

void Settings::Distancer() {
  if (!_self) return;
  const float v = need(_loder, "_loder").value();
  // Only the renderer's value is clamped. A slider at 0.2 gives a bias of 0.4, while the label
  // shows ".2" and 0.2 is stored.
  engine().render().lodBias = std::clamp(v, kLowestLodBias, kHighestLodBias);
  need(_ldText, "_ldText").text = tenths(v);
  keys::Lod.set(prefs(), v);
}

void Settings::TextureQuality() {
  if (!_self) return;
  const int v = need(TextQual, "TextQual").value();
  engine().render().textureLimit = v;
  keys::TextureQuality.set(prefs(), v);
}

// Unlike most handlers this has no _self check, so a call during fill() is acted on too.
// ChangePreset also calls it directly.
void Settings::ToggleSnows() {
  const bool on = need(SnowToggle, "SnowToggle").isOn();
  // The garage has no snow set-up to switch.
  if (auto* snow = scene().findFirst<SnowEffectToggle>()) snow->ToogleSnowEffect(on);
  keys::Snow.set(prefs(), on ? 1 : 0);
}

// With QualityLimit 1 and the slider at 3, the pop-up opens, the slider returns to 1 and the label
// reads "Detailed". A repeated call caused by that move finds the value within the limit. Nothing
// is saved here; ChangePreset does that.
void Settings::presetSlider() {
  Slider& s = need(preset, "preset");
  const int limit = keys::QualityLimit.get(prefs());
  if (s.value() > static_cast<float>(limit)) {
    need(NotSupportPop, "NotSupportPop").setActive(true);
    s.setValue(static_cast<float>(limit));
    startRoutine(closePop());
  }
  const float v = s.value();
  // Only whole numbers have a name: at 1.5 the cast gives 1, the two differ, and the label keeps
  // its text.
  if (const char* name = v == static_cast<float>(static_cast<int>(v)) ? presetName(static_cast<int>(v)) : nullptr)
    need(PresetName, "PresetName").text = name;
}

void Settings::ChangePreset() {
  const float v = need(preset, "preset").value();
  PrefsStore& p = prefs();
  const int index = static_cast<int>(v);
  // Between presets or outside the table, only the slider's position is saved: 2.5 casts to 2,
  // which is not equal, so no row is applied.
  if (v != static_cast<float>(index) || index < 0 || index > 3) {
    keys::Preset.set(p, v);
    return;
  }
  time().setTargetFrameRate(60);
  // Render scale and texture quality are not in the row, so a preset leaves both alone.
  const PresetValues& row = kPresets[index];
  // Each key is written before its widget moves, so a handler set off by the move has the last
  // word: refuse() can turn a toggle off and store 0 over the row's 1.
  keys::Lut.set(p, row.lut);
  need(_lut, "_lut").setIsOn(keys::Lut.get(p) == 1);
  keys::Shadow.set(p, row.shadow);
  need(shadow, "shadow").setIsOn(keys::Shadow.get(p) == 1);
  keys::Bloom.set(p, row.bloom);
  need(bloom, "bloom").setIsOn(keys::Bloom.get(p) == 1);
  keys::Aa.set(p, row.aa);
  need(_aa, "_aa").setIsOn(keys::Aa.get(p) == 1);
  keys::ShadowDistance.set(p, row.shadowDistance);
  need(shadowDistance, "shadowDistance").setValue(keys::ShadowDistance.get(p));
  keys::Lod.set(p, row.lod);
  need(_loder, "_loder").setValue(keys::Lod.get(p));
  keys::Snow.set(p, row.snow);
  // A device that cannot show the full snow keeps its toggle locked off.
  need(SnowToggle, "SnowToggle").setIsOn(keys::Snow.get(p) == 1 && keys::CantSnow.get(p) != 1);
  // Applies the snow even if the toggle did not change, and saves what it shows: on a locked
  // device the row's 1 just stored becomes 0.
  ToggleSnows();
  readOuts();
  keys::Preset.set(p, v);
}

void Settings::readOuts() {
  need(_rsText, "_rsText").text = tenths(need(RenderScale, "RenderScale").value());
  need(_ldText, "_ldText").text = tenths(need(_loder, "_loder").value());
  need(_sdText, "_sdText").text = formatFloat(need(shadowDistance, "shadowDistance").value());
}

// The third entry of _tabs is the marker, hence the need for three. With i = 1 the marker takes
// tab 1's x, keeps its own y and gets z 0; then only page 1 stays active.
void Settings::changeTab(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= _tabs.size() || _tabs.size() < 3) return;
  Transform& marker = need(_tabs[2], "_tabs.2");
  const Transform& tab = need(_tabs[static_cast<std::size_t>(i)], "_tabs");
  marker.setLocalPosition({tab.localPosition().x, marker.localPosition().y, 0});
  for (std::size_t k = 0; k < _layers.size(); ++k)
    if (SceneObject* page = _layers[k].get()) page->setActive(static_cast<int>(k) == i);
}

// Looks in the scene on each call, so a volume found there replaces the remembered profile.
VolumeProfile& Settings::takeProfile() {
  // A scene without a volume keeps the profile remembered from an earlier call.
  if (auto* volume = scene().findFirst<PostProcessVolume>(); volume && volume->profile) volumeProfile = volume->profile;
  if (!volumeProfile)
    throw NullReferenceError("no post-processing profile: the scene has no volume and none was remembered");
  return *volumeProfile;
}

// Turns a missing effect into an error that names it, so callers can use the reference unchecked.
PostEffect& Settings::effect(VolumeProfile& profile, const char* kind) {
  PostEffect* e = profile.find(kind);
  if (!e) throw NullReferenceError(std::string("the post-processing profile has no ") + kind + " effect");
  return *e;
}

// Applies the two stored choices straight to the profile, without reading widgets or _self, so it
// does not depend on a finished fill.
void Settings::SetVolume() {
  VolumeProfile& profile = takeProfile();
  // Both effects are found before either is changed, so a broken profile changes nothing.
  PostEffect& lut = effect(profile, "ColorLookup");
  PostEffect& dof = effect(profile, "DepthOfField");
  // Only 1 means on here, although start-up takes any positive value as on.
  lut.active = keys::Lut.get(prefs()) == 1;
  dof.active = keys::Bloom.get(prefs()) == 1;
}

// Sets only the kind of blur; whether it shows depends on the effect's active flag, which
// BloomToggle and SetVolume control.
void Settings::GausianDof() { effect(takeProfile(), "DepthOfField").mode = "Gaussian"; }

void Settings::BokefDof() { effect(takeProfile(), "DepthOfField").mode = "Bokeh"; }

}  // namespace snow

#pragma once
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/ui/controls.h"

namespace snow {

class Text;

/// The settings screen: sound, controls and graphics quality, each change saved at once and,
/// where it shows, applied at once; a preset slider capped by the device's quality limit; and
/// the post-processing switches other scenes' components call.
class Settings : public Component {
 public:
  /// Entry i is tab i's button, except entry 2: the tab selection marker.
  std::vector<Ref<Transform>> _tabs;
  /// The tab pages.
  std::vector<Ref<SceneObject>> _layers;
  /// Master volume, 0 to 1.
  Ref<Slider> AudioSlider;
  Ref<Slider> LookSlider;
  /// Tilt-steering sensitivity: shown only while tilt steering is chosen.
  Ref<Slider> SensorSlider;
  /// One per steering method, by method.
  std::vector<Ref<Toggle>> steerMethods;
  Ref<Toggle> shadow;
  Ref<Toggle> _lut;
  /// The depth-of-field effect.
  Ref<Toggle> bloom;
  Ref<Toggle> _aa;
  /// m.
  Ref<Slider> shadowDistance;
  Ref<Text> _sdText;
  Ref<Slider> RenderScale;
  Ref<Text> _rsText;
  /// The level-of-detail bias.
  Ref<Slider> _loder;
  Ref<Text> _ldText;
  /// Texture resolution: option index = number of halvings.
  Ref<Dropdown> TextQual;
  /// The full snow effect.
  Ref<Toggle> SnowToggle;
  /// The note beside the snow toggle on a device that cannot show the effect.
  Ref<SceneObject> doesntSupport;
  /// Shown for 2 s of real time when an option is refused.
  Ref<SceneObject> NotSupportPop;
  /// Preset index, 0 to 3.
  Ref<Slider> preset;
  Ref<Text> PresetName;

  /// The ready flag: guarded handlers do nothing while the controls are being filled.
  bool _self = false;
  /// The render pipeline settings in use, taken on the first frame.
  Ref<RenderPipelineAsset> rpasset;
  /// The post-processing profile, remembered from the scene's volume.
  Ref<VolumeProfile> volumeProfile;

  void onFirstFrame() override;
  void onActivate() override;

  // Control handlers.
  void SoundLevelChange();
  void LookSensChange();
  void SensChange();
  /// 0 touch buttons, 1 steering wheel, 2 tilt; any other value changes no vehicle.
  void SteerMethodChange(int i);
  void Shadotogglew();
  void LutToggle();
  void BloomToggle();
  void AAToggle();
  void ShadowDistancer();
  void RenderScaler();
  void Distancer();
  void TextureQuality();
  void ToggleSnows();
  void presetSlider();
  void ChangePreset();
  void changeTab(int i);

  /// Fills the controls from the saved keys again.
  void setVisuals();
  /// Colour lookup on exactly when "_lut" is 1, depth of field exactly when "_bloom" is 1.
  void SetVolume();
  /// Depth of field in its Gaussian mode (in-cab view, on foot); its active flag stays.
  void GausianDof();
  /// Depth of field in its Bokeh mode (outside view); its active flag stays.
  void BokefDof();

  /// The preset slider's label for `index`, or nullptr for a value that has none.
  static const char* presetName(int index);
  /// The render-scale and level-of-detail read-out: "." and the integer part of value × 10.
  static std::string tenths(float value);

  static void describe(ClassBuilder<Settings>& b);

 private:
  VolumeProfile& takeProfile();
  PostEffect& effect(VolumeProfile& profile, const char* kind);
  Routine fill();
  Routine closePop();
  /// Switches `toggle` back off and shows the pop-up when it is on and "_qlimit" is `limit` or less.
  void refuse(Toggle& toggle, int limit);
  void readOuts();
  bool started_ = false;
};

}  // namespace snow

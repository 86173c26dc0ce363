#include "settings/Settings.h"

#include "core/prefs_store.h"
#include "platform/render/post_process_volume.h"
#include "platform/scene.h"

namespace snow {

void Settings::describe(ClassBuilder<Settings>& b) {
  b.field("volumeProfile", &Settings::volumeProfile)
      .operation("SetVolume", &Settings::SetVolume)
      .operation("GausianDof", &Settings::GausianDof)
      .operation("BokefDof", &Settings::BokefDof);
}

VolumeProfile& Settings::takeProfile() {
  // A scene without a volume keeps the profile remembered from an earlier call.
  if (auto* volume = scene().findFirst<PostProcessVolume>(); volume && volume->profile) volumeProfile = volume->profile;
  if (!volumeProfile)
    throw NullReferenceError("no post-processing profile: the scene has no volume and none was remembered");
  return *volumeProfile;
}

PostEffect& Settings::effect(VolumeProfile& profile, const char* kind) {
  PostEffect* e = profile.find(kind);
  if (!e) throw NullReferenceError(std::string("the post-processing profile has no ") + kind + " effect");
  return *e;
}

void Settings::SetVolume() {
  VolumeProfile& profile = takeProfile();
  // Both effects are found before either is changed, so a broken profile changes nothing.
  PostEffect& lut = effect(profile, "ColorLookup");
  PostEffect& dof = effect(profile, "DepthOfField");
  // Only 1 means on here, although start-up takes any positive value as on.
  lut.active = keys::Lut.get(prefs()) == 1;
  dof.active = keys::Bloom.get(prefs()) == 1;
}

void Settings::GausianDof() { effect(takeProfile(), "DepthOfField").mode = "Gaussian"; }

void Settings::BokefDof() { effect(takeProfile(), "DepthOfField").mode = "Bokeh"; }

}  // namespace snow

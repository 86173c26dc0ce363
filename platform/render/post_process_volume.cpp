/*
 * Copies a profile's colour lookup and depth of field into the render list, with numbers limited
 * to ranges the code sets. Without a profile it returns false and leaves the list untouched.
 */
#include "platform/render/post_process_volume.h"

#include <algorithm>
#include <cmath>

namespace snow {

namespace {

// A setting the profile gives, where it makes sense (finite, within its range), else the default.
float setting(const PostEffect& e, std::string_view key, float fallback, float lowest, float highest) {
  auto it = e.settings.find(key);
  if (it == e.settings.end() || !std::isfinite(it->second)) return fallback;
  // A finite value out of range moves to the nearer limit instead of the fallback: an aperture of
  // 64 becomes 32.
  return std::clamp(it->second, lowest, highest);
}

DepthOfFieldItem depthOfField(const PostEffect& e) {
  DepthOfFieldItem d;
  d.start = setting(e, "start", d.start, 0, 10000);
  // Keeps the end from falling before the start: start 50 with end 20 gives 50 for both.
  d.end = std::max(d.start, setting(e, "end", d.end, 0, 10000));
  d.focusDistance = setting(e, "focusDistance", d.focusDistance, 0.1f, 10000);
  d.focalLength = setting(e, "focalLength", d.focalLength, 1, 300);
  d.aperture = setting(e, "aperture", d.aperture, 1, 32);
  d.maxRadius = setting(e, "maxRadius", d.maxRadius, 0, 0.05f);
  return d;
}

}  // namespace

bool PostProcessVolume::fillEnvironment(RenderList& list) const {
  VolumeProfile* p = profile.get();
  if (!p) return false;
  list.post.colorLookup = effectActive("ColorLookup");
  list.post.depthOfField = effectActive("DepthOfField");
  list.post.depthOfFieldMode = depthOfFieldMode();
  // Filled even when the effect is switched off, as the flag above carries that separately.
  if (const PostEffect* dof = p->find("DepthOfField")) list.post.depth = depthOfField(*dof);
  return true;
}

}  // namespace snow

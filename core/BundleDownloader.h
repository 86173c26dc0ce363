#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"
#include "platform/ui/graphics.h"

namespace snow {

struct DeviceInfo;

/// The start-up scene's one component: applies or, on a fresh install, chooses the graphics
/// and sound settings, waits for the content pack and routes to the course or the garage.
class BundleDownloader : public Component {
 public:
  Ref<VolumeProfile> volumeProfile;
  Ref<RenderPipelineAsset> rpasset;
  Ref<Text> percentT;
  Ref<Image> percentFill;
  std::vector<std::string> textList;
  /// Seconds left before the next caption change.
  float texttimer = 0.5f;

  void onFirstFrame() override;
  void onFrame() override;
  /// Reopens the start-up scene directly.
  void Restart();

  static void describe(ClassBuilder<BundleDownloader>& b);

  /// Processor classes by nominal frequency.
  enum class CpuClass { Low, Middle, High };
  static CpuClass classify(int cpuMhz);

 private:
  void applyStoredSettings();
  void writeFirstRunSettings();
  Routine deliverContent();
  PostEffect& effect(const char* kind);
};

/// Saves what a fresh install's start-up saves: settings chosen for the device, full tanks,
/// the fuel clock's stamp, "OpenedOnceNew" last. `keepPresent`: keys that hold a value keep it.
void saveFirstRunState(PrefsStore& p, const DeviceInfo& device, std::int64_t nowUnixMicros, bool keepPresent);
/// For a scene opened without the start-up scene: a save start-up never prepared gets the
/// fresh-install state, keeping the keys already set.
void saveFirstRunStateIfFresh(Engine& engine);

}  // namespace snow

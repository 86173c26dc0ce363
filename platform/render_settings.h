#pragma once
#include "platform/asset.h"

namespace snow {

/// Engine-wide settings that start-up and the settings screen touch.
class RenderSettings {
 public:
  /// Level-of-detail bias of the quality settings.
  float lodBias = 1.0f;
  /// Number of texture mip levels dropped (0 = full resolution).
  int textureLimit = 0;
  /// The pipeline settings object in use; scenes reach it through their references.
  Ref<RenderPipelineAsset> pipeline;
};

}  // namespace snow

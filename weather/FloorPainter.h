#pragma once
#include <memory>

#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

/// Shows which mip level a surface draws: its base texture's first three levels tinted towards
/// red, green and blue, the rest as they were.
class FloorPainter : public Component {
 public:
  /// How far each tinted texel goes towards its level's colour.
  static constexpr float kTint = 0.33f;
  static constexpr int kTintedLevels = 3;

  void onFirstFrame() override;
  static void describe(ClassBuilder<FloorPainter>& b);

 private:
  std::unique_ptr<Texture> copy_;
};

}  // namespace snow

#pragma once
#include <vector>

#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

class MeshRenderer;
class RawImage;
class Transform;

/// Blackens texels of its own copy of a surface's height map under each wheel, mapping world X
/// and Z straight to texels from the world origin.
class DynamicDirt : public Component {
 public:
  Ref<RawImage> raw;
  Ref<Texture> DirtyMask;
  Ref<MeshRenderer> _renderer;
  /// Texels per world unit.
  int TextureScale = 1;
  std::vector<Ref<Transform>> Wheels;

  /// Sets the texel under world point `at` to opaque black.
  void PaintPixel(Texture& texture, Vec3 at) const;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<DynamicDirt>& b);

 private:
  std::unique_ptr<Texture> copy_;
};

}  // namespace snow

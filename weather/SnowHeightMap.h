#pragma once
// Snow height maps and the brush that presses tracks into them.
//
// A texel's red, green and blue hold how far the snow there is pressed down (0 untouched, 1 down
// to the ground); the snow kind displaces and darkens by it. A brush presses a round dent whose
// depth falls off from `strength` at its centre to 0 at its edge and never lifts snow that is
// deeper already, so stamping the same point twice changes nothing more.
#include <memory>
#include <span>

#include "platform/component_type.h"
#include "platform/render/material.h"

namespace snow {

class MeshRenderer;

/// One stamp: where (texture coordinate), how wide and how deep.
struct TrackBrush {
  Vec2 coordinate;
  /// Brush size ("_Size"); the radius is `kTexelsPerSize` texels a unit.
  float size = 0;
  /// "_Strength": depth at the centre, 0..1.
  float strength = 0;
  /// "_Color" multiplies the depth (white: as is).
  Color color{1, 1, 1, 1};
};

namespace track {
/// Texels each side of a painted surface's height map.
inline constexpr int kHeightMapSize = 1024;
/// Brush radius in texels per unit of size.
inline constexpr float kTexelsPerSize = 4;

/// What one brush pass makes of texel (x, y) whose value is `source`: the same whichever way
/// the pass is run.
Color pressedTexel(Color source, int x, int y, int width, int height, std::span<const TrackBrush> brushes);
/// The texels the brushes can change, clipped to the map; empty when none.
Texture::Rect footprint(const TrackBrush& brush, int width, int height);

/// The reference pass: the whole map copied to a scratch texture and drawn back through the
/// brushes, every texel written (and so uploaded again).
void stampWhole(Texture& map, std::span<const TrackBrush> brushes);
/// The same texels, computed and written only under each brush, so only those rectangles are
/// uploaded again.
void stamp(Texture& map, std::span<const TrackBrush> brushes);
}  // namespace track

/// Owns the painted height map of the snow surface it sits on: made by the first painter that
/// touches the surface, bound to the surface material's "_HeightMap" and "_OcclusionMap", and
/// gone with the surface.
class SnowHeightMap : public Component {
 public:
  /// The painted height map, made from the material's static "_HeightMap" (scaled to
  /// `kHeightMapSize` square) on first use; nullptr when the material has none.
  static RenderTexture* convert(MeshRenderer& surface);
  RenderTexture* texture() const { return map_.get(); }
  /// Texels pressed at all, and the deepest press (0..1): what scripts read to find tracks.
  long pressedTexels() const;
  float deepest() const;
  /// How far the snow is pressed at a texture coordinate (0 before the map is made).
  float depthAt(Vec2 textureCoord) const;

  static void describe(ClassBuilder<SnowHeightMap>& b);

 private:
  std::unique_ptr<RenderTexture> map_;
};

}  // namespace snow

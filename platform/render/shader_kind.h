#pragma once
// Shader kinds by name: the program a material of that kind draws with and the layout of its
// properties. The platform registers "Lit" and "Unlit"; a game folder adds its own (displaced
// snow, a rope's tube, birds) without touching the others, and the window builds each one.
//
// The window puts "#version 330 core" and the defines of the variant it needs in front of both
// sources; before the vertex source it also puts the placement of the instance, as MODEL (mat4)
// and NORMAL_MATRIX (mat3) (attributes when INSTANCED is defined, uniforms otherwise), and before
// the fragment source `vec3 fogged(vec3 c, vec3 worldPos, vec3 toEye)`, the scene's fog, and
// `vec3 grade(vec3)`, the colour lookup every kind ends with. Vertex inputs:
// location 0 position, 1 normal, 2 colour, 3 texture coordinate. Uniforms set every frame, where
// the program has them: viewProj, eye, sunDirection, sun, skyAmbient, groundAmbient, probe,
// fogColor, fogDensity, heightFog, heightFogTop, heightFogColor, shadowStrength, shadowDistance
// (m from the eye the sun's shadows reach), shadowMatrix, shadowMap (a sampler2DShadow),
// pointCount, pointPos[4], pointColor[4]. Defines the frame may
// set: LUT, SHADOW (the item receives the sun's shadow), POINTS, HEIGHT_FOG, INSTANCED.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace snow {

/// One material property a kind reads, and the uniform it goes to.
struct ShaderProperty {
  enum class Kind { Color, Float, Texture };
  /// The material's name for it ("_Color").
  std::string property;
  /// The program's uniform (a sampler2D for a texture).
  std::string uniform;
  Kind kind = Kind::Color;
  /// What the uniform gets when the material does not set it.
  Color fallbackColor{1, 1, 1, 1};
  float fallbackFloat = 0;
  /// Compiled in while the material sets it to something that shows (a texture, a colour other
  /// than black, a float above 0): software GL runs both sides of every branch.
  std::vector<std::string> defines;
};

struct ShaderKind {
  std::string name;
  std::string vertex, fragment;
  std::vector<ShaderProperty> properties;
  /// Defined in every variant.
  std::vector<std::string> defines;
};

class ShaderRegistry {
 public:
  /// Holds "Lit" and "Unlit".
  ShaderRegistry();
  ~ShaderRegistry();
  ShaderRegistry(const ShaderRegistry&) = delete;
  ShaderRegistry& operator=(const ShaderRegistry&) = delete;

  /// Adds a kind; false (nothing changes) when its name is empty or taken.
  bool add(ShaderKind kind);
  /// The kind of that name, or nullptr.
  const ShaderKind* find(std::string_view name) const;
  const std::vector<std::unique_ptr<ShaderKind>>& all() const { return kinds_; }

 private:
  std::vector<std::unique_ptr<ShaderKind>> kinds_;
};

}  // namespace snow

#pragma once
#include "platform/render/shader_kind.h"

namespace snow {

/// "Snow": snow surfaces pressed down and shaded by their height map ("_HeightMap",
/// "_OcclusionMap"), so tracks show as trenches.
ShaderKind snowShaderKind();
/// m: how far a fully pressed texel sits below the surface.
inline constexpr float kSnowTrenchDepth = 0.22f;

}  // namespace snow

#pragma once
#include <array>
#include <string_view>

namespace snow {

/// The scene of each map of the catalogue, by map index.
inline constexpr std::array<std::string_view, 4> kMapScenes = {"Level_0_lightmap_progress", "Uphill_Optimization",
                                                               "village_env_optimized", "Mountain_to_field_Optimised"};

/// The scene of map `map`; the first map's for an index past the table.
inline std::string_view mapScene(int map) {
  return map >= 0 && map < static_cast<int>(kMapScenes.size()) ? kMapScenes[static_cast<std::size_t>(map)]
                                                               : kMapScenes[0];
}

}  // namespace snow

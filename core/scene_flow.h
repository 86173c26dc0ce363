#pragma once
#include <string>
#include <string_view>

namespace snow {

class Engine;

/// Scene names the game's flow knows by name.
namespace scenes {
inline constexpr std::string_view kLoading = "Loading";
inline constexpr std::string_view kTutorial = "TutorialScene";
inline constexpr std::string_view kGarage = "Garage";
}  // namespace scenes

/// Scenes never open each other: the target goes under "Load" and the loading scene opens it.
void openThroughLoading(Engine& engine, std::string_view target);

}  // namespace snow

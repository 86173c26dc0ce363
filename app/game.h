#pragma once
// Setting up an engine with the game's component classes, content and data folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/script_steps.h"

namespace snow {

/// Registers every component class of the game.
void registerGameComponents(ComponentRegistry& registry);
/// Registers every input script step: the built-in ones, then each subsystem's own.
void registerGameScriptSteps(ScriptStepRegistry& steps);
/// A registry holding every step of the game, for reading scripts.
ScriptStepRegistry gameScriptSteps();

/// The content folder: $SNOWHAUL_CONTENT, or the one beside the program, or the source tree's.
std::filesystem::path findContentDir();
/// The player's data folder: the given one, or $XDG_DATA_HOME/snowhaul, or ~/.local/share/snowhaul.
std::filesystem::path playerDataDir(const std::optional<std::string>& given);

/// The scene the application starts in.
inline constexpr const char* kStartScene = "Startup";

std::unique_ptr<Engine> makeGameEngine(EngineConfig config);

}  // namespace snow

#pragma once
// The steps every input script may use: running frames, pointer and key input, calls,
// the save, and checks.
#include <optional>
#include <string>

#include "platform/script_steps.h"

namespace snow {

class SceneObject;

/// Adds frames, seconds, until-scene, tap, press, release, drag, key, gamepad-axis,
/// gamepad-button, call, set-pref, the expect and print steps, place and aim to `steps`.
void registerBuiltInSteps(ScriptStepRegistry& steps);

/// A value as `print` and `expect` read it: a field or value of a component, or of the
/// pseudo-components "SceneObject" and "Transform"; `FIELD.x` reads a part.
std::optional<std::string> readScriptValue(const SceneObject& object, const std::string& component,
                                           const std::string& field);

}  // namespace snow

#pragma once
// Gamepads through SDL's game controller layer: sticks, triggers and buttons reach the engine's
// input by the controller's own names ("leftx", "righttrigger", "a"), which the input actions
// in platform/input.h read.
union SDL_Event;

namespace snow {

class Input;

/// Starts SDL's game controller system and opens the pads already plugged in; false when the
/// system is not there (the game plays on without pads).
bool startGamepads();
/// Hands a pad event to `input` (and opens or closes pads plugged in or out); false for any
/// other event.
bool handleGamepadEvent(const SDL_Event& event, Input& input);

}  // namespace snow

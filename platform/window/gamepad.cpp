/*
 * Opens game controllers and turns SDL's controller events into named axis and button calls on
 * Input. The names carry no pad number, so pads share one set of axes and buttons.
 */
#include "platform/window/gamepad.h"

#include <SDL.h>

#include <string>

#include "platform/input.h"

namespace snow {

bool startGamepads() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // Joystick indices also cover devices without a controller mapping, which are skipped.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
  return true;
}

bool handleGamepadEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    // `which` is a device index here, but an instance id in the removal event below.
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(pad);
      // A pad pulled out mid-turn must not hold the wheel or the gas.
      for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)))
          input.setGamepadAxis(name, 0);
      // Releases are queued for buttons that were not held too, as nothing here tracks which were
      // down.
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)))
          input.queueGamepadButton(name, false);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      // 32767 maps to exactly 1; the lowest stick value, -32768, lands a hair past -1.
      if (const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)))
        input.setGamepadAxis(name, static_cast<float>(e.caxis.value) / 32767.0f);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name =
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        input.queueGamepadButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    default: return false;
  }
}

}  // namespace snow

#pragma once
#include "app/cli_args.h"

namespace snow {

/// `snowhaul shot`: runs headless like `run`, draws the last frame with an offscreen GL
/// context and saves it as a PNG. Returns the program's exit code.
int shotCommand(const ShotArgs& args);

}  // namespace snow

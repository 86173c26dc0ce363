/*
 * Points its transform at Target after the frame, changing rotation but not position.
 */
#include "vehicle/AxsSync.h"

namespace snow {

void AxsSync::onAfterFrame() { transform().lookAt(Target->position()); }

}  // namespace snow

#pragma once
// The walking controller's named virtual axes: walking and looking round on foot.

namespace snow {

class InputActions;

/// Declares "xWalk", "yWalk", "xRot" and "yRot", live on foot.
void declareWalkingInput(InputActions& actions);

}  // namespace snow

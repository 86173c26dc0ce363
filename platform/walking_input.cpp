#include "platform/walking_input.h"

#include "platform/input.h"

namespace snow {
namespace {

using K = InputSource::Kind;
constexpr InputSource kWalkX[] = {
    {K::Key, "D", 1}, {K::Key, "Right", 1}, {K::Key, "A", -1}, {K::Key, "Left", -1}, {K::GamepadAxis, "leftx", 1}};
constexpr InputSource kWalkY[] = {
    {K::Key, "W", 1}, {K::Key, "Up", 1}, {K::Key, "S", -1}, {K::Key, "Down", -1}, {K::GamepadAxis, "lefty", -1}};
// A drag of 20 pixels in one frame turns at full rate; SDL's stick axes grow downwards.
constexpr InputSource kRotX[] = {{K::PointerDeltaX, "", 0.05f}, {K::GamepadAxis, "rightx", 1}};
constexpr InputSource kRotY[] = {{K::PointerDeltaY, "", 0.05f}, {K::GamepadAxis, "righty", -1}};
constexpr InputAction kWalking[] = {
    {"xWalk", "walking sideways, -1 left to 1 right", kWalkX, InputContext::OnFoot},
    {"yWalk", "walking, -1 back to 1 forward", kWalkY, InputContext::OnFoot},
    {"xRot", "turning the view, -1 left to 1 right", kRotX, InputContext::OnFoot},
    {"yRot", "looking, -1 down to 1 up", kRotY, InputContext::OnFoot},
};

}  // namespace

void declareWalkingInput(InputActions& actions) {
  for (const InputAction& a : kWalking) actions.declare(a);
}

}  // namespace snow

#include "platform/walking_input.h"

#include "platform/input.h"

namespace snow {
namespace {

using K = InputSource::Kind;
constexpr InputSource kWalkX[] = {
    {K::Key, "D", 1}, {K::Key, "Right", 1}, {K::Key, "A", -1}, {K::Key, "Left", -1}, {K::GamepadAxis, "leftx", 1}};
constexpr InputSource kWalkY[] = {
    {K::Key, "W", 1}, {K::Key, "Up", 1}, {K::Key, "S", -1}, {K::Key, "Down", -1}, {K::GamepadAxis, "lefty", -1}};
// The right stick turns at a rate; a finger or the mouse looks by dragging on the right half of
// the screen, which the on-foot look input writes into the same named axes (not the pointer's
// movement here: a finger on the joystick is a pointer too). SDL's stick axes grow downwards.
constexpr InputSource kYaw[] = {{K::GamepadAxis, "rightx", 1}};
constexpr InputSource kPitch[] = {{K::GamepadAxis, "righty", -1}};
constexpr InputAction kWalking[] = {
    {"xWalk", "step left and right", kWalkX, InputContext::OnFoot},
    {"yWalk", "walk forward and back", kWalkY, InputContext::OnFoot},
    {"xRot", "look up and down (or drag on the right half)", kPitch, InputContext::OnFoot},
    {"yRot", "look left and right (or drag on the right half)", kYaw, InputContext::OnFoot},
};

}  // namespace

void declareWalkingInput(InputActions& actions) {
  for (const InputAction& a : kWalking) actions.declare(a);
}

}  // namespace snow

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
    {"xWalk", "step left and right", kWalkX, InputContext::OnFoot},
    {"yWalk", "walk forward and back", kWalkY, InputContext::OnFoot},
    {"xRot", "look left and right (or drag)", kRotX, InputContext::OnFoot},
    {"yRot", "look up and down (or drag)", kRotY, InputContext::OnFoot},
};

}  // namespace

void declareWalkingInput(InputActions& actions) {
  for (const InputAction& a : kWalking) actions.declare(a);
}

}  // namespace snow

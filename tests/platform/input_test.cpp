// Input actions: each declared once with the keys, pad axes and buttons that drive it.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace snow {
namespace {

// Feeds simulated keys, pad input and pointer moves to an Input, then reads the named actions they
// drive. Events are queued first and beginFrame makes them current, so a value is read only after
// that call. Another test walks the table of declared actions and checks that each name is unique,
// has at least one source, and uses source names the platform recognises.
TEST(InputActions, EachSumsItsSourcesWithinMinusOneToOne) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, float>> axes;
    std::vector<std::string> buttons;
    const char* action;
    float value;
    bool inUse;
  };
  // Opposite keys sum to 0 yet the action still counts as in use, while a stick inside the dead
  // zone or a NaN axis gives 0 and not in use. Right key plus full stick would be 2 and is held to
  // 1. The half trigger fits a dead zone of 0.15 with the rest rescaled: (0.575 - 0.15) / 0.85 =
  // 0.5.
  const Case cases[] = {
      {"NothingHeld", {}, {}, {}, "Steer", 0, false},
      {"RightKey", {"Right"}, {}, {}, "Steer", 1, true},
      {"LeftAndRightCancel", {"Left", "D"}, {}, {}, "Steer", 0, true},
      {"KeyAndStickClamp", {"Right"}, {{"leftx", 1}}, {}, "Steer", 1, true},
      {"StickLeft", {}, {{"leftx", -1}}, {}, "Steer", -1, true},
      {"StickInDeadZone", {}, {{"leftx", 0.1f}}, {}, "Steer", 0, false},
      {"TriggerHalf", {}, {{"righttrigger", 0.575f}}, {}, "Gas", 0.5f, true},
      {"BrakeKey", {"S"}, {}, {}, "Brake", 1, true},
      {"PadButtonA", {}, {}, {"a"}, "Handbrake", 1, true},
      {"StickUpWalksForward", {}, {{"lefty", -1}}, {}, "yWalk", 1, true},
      {"RightStickDownMovesTheKnobDown", {}, {{"righty", 1}}, {}, "yKnob", -1, true},
      {"UnknownAction", {"Space"}, {}, {}, "Jump", 0, false},
      {"NotANumber", {}, {{"leftx", NAN}}, {}, "Steer", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    for (const auto& k : c.keys) in.queueKeyDown(k);
    for (const auto& b : c.buttons) in.queueGamepadButton(b, true);
    for (const auto& [axis, v] : c.axes) in.setGamepadAxis(axis, v);
    in.beginFrame();
    EXPECT_NEAR(in.action(c.action), c.value, 1e-5);
    EXPECT_EQ(in.actionInUse(c.action), c.inUse);
  }
}

TEST(InputActions, EverySourceIsAKeyOrPadNameTheFrontEndReports) {
  std::set<std::string_view> names;
  for (const InputAction& a : inputActions()) {
    EXPECT_TRUE(names.insert(a.name).second) << a.name << " declared twice";
    EXPECT_FALSE(a.sources.empty()) << a.name;
    for (const InputSource& s : a.sources) {
      switch (s.kind) {
        case InputSource::Kind::Key: EXPECT_TRUE(isKeyName(s.name)) << a.name << ": " << s.name; break;
        case InputSource::Kind::GamepadAxis: EXPECT_TRUE(isGamepadAxisName(s.name)) << s.name; break;
        case InputSource::Kind::GamepadButton: EXPECT_TRUE(isGamepadButtonName(s.name)) << s.name; break;
        // Pointer deltas have no key or pad name to look up.
        case InputSource::Kind::PointerDeltaX:
        case InputSource::Kind::PointerDeltaY: break;
      }
    }
  }
  // The walking controller's axes have their home here.
  for (const char* walk : {"xWalk", "yWalk", "xRot", "yRot"}) EXPECT_NE(findInputAction(walk), nullptr) << walk;
  EXPECT_FALSE(isKeyName("Escpae"));
  // Names are case-sensitive: letter keys are upper case, like "D" and "S" above.
  EXPECT_FALSE(isKeyName("a"));
  EXPECT_TRUE(isKeyName("F1"));
}

TEST(InputActions, PadButtonsTakeEffectNextFrameAndPointerDragTurnsTheView) {
  Input in;
  in.queueGamepadButton("start", true);
  EXPECT_FALSE(in.gamepadButton("start"));
  in.beginFrame();
  EXPECT_TRUE(in.gamepadButton("start"));
  EXPECT_EQ(in.action("Pause"), 1);
  in.queuePointerDown(1, {100, 100});
  in.beginFrame();
  // The press had its own frame, so this move alone makes the delta: 10 units across give 0.5, or
  // 0.05 per unit.
  in.queuePointerMove(1, {110, 100});
  in.beginFrame();
  EXPECT_NEAR(in.action("xRot"), 0.5f, 1e-5);
  in.beginFrame();  // no movement this frame: no turn
  EXPECT_EQ(in.action("xRot"), 0);
}

}  // namespace
}  // namespace snow

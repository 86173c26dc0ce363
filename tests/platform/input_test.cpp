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
        case InputSource::Kind::PointerDeltaX:
        case InputSource::Kind::PointerDeltaY: break;
      }
    }
  }
  // The walking controller's axes have their home here.
  for (const char* walk : {"xWalk", "yWalk", "xRot", "yRot"}) EXPECT_NE(findInputAction(walk), nullptr) << walk;
  EXPECT_FALSE(isKeyName("Escpae"));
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
  in.queuePointerMove(1, {110, 100});
  in.beginFrame();
  EXPECT_NEAR(in.action("xRot"), 0.5f, 1e-5);
  in.beginFrame();  // no movement this frame: no turn
  EXPECT_EQ(in.action("xRot"), 0);
}

// Keys and pad buttons as the window queues them: a tap shorter than a frame arrives as a press
// and a release between two frames.
struct Switch {
  const char* what;
  void (*press)(Input&, bool down);
  bool (*held)(const Input&);
  bool (*down)(const Input&);
  bool (*up)(const Input&);
};
const Switch kSwitches[] = {
    {"key P", [](Input& in, bool d) { d ? in.queueKeyDown("P") : in.queueKeyUp("P"); },
     [](const Input& in) { return in.key("P"); }, [](const Input& in) { return in.keyDown("P"); },
     [](const Input& in) { return in.keyUp("P"); }},
    {"pad back", [](Input& in, bool d) { in.queueGamepadButton("back", d); },
     [](const Input& in) { return in.gamepadButton("back"); },
     [](const Input& in) { return in.gamepadButtonDown("back"); },
     [](const Input& in) { return in.gamepadButtonUp("back"); }},
};

/// held, pressed this frame, released this frame, and the action a reader sees.
std::string state(const Switch& s, const Input& in) {
  return std::string(s.held(in) ? "held" : "-") + (s.down(in) ? " down" : "") + (s.up(in) ? " up" : "") +
         (in.actionInUse("Autopilot") ? " autopilot" : "");
}

TEST(InputEvents, EveryPressCountsHoweverShort) {
  struct Case {
    const char* what;
    std::vector<std::vector<bool>> queued;  // events queued before each frame: true press, false release
    std::vector<std::string> frames;        // what each frame then shows
  };
  const Case cases[] = {
      {"a tap within one frame", {{true, false}, {}, {}}, {"held down autopilot", "- up", "-"}},
      {"a press held over frames", {{true}, {}, {false}, {}}, {"held down autopilot", "held autopilot", "- up", "-"}},
      {"let go and pressed again within one frame",
       {{true}, {false, true}, {}, {false}},
       {"held down autopilot", "- up", "held down autopilot", "- up"}},
      {"two taps within one frame",
       {{true, false, true, false}, {}, {}, {}, {}},
       {"held down autopilot", "- up", "held down autopilot", "- up", "-"}},
  };
  for (const Switch& sw : kSwitches) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(sw.what) + ": " + c.what);
      Input in;
      for (std::size_t f = 0; f < c.frames.size(); ++f) {
        if (f < c.queued.size())
          for (bool down : c.queued[f]) sw.press(in, down);
        in.beginFrame();
        EXPECT_EQ(state(sw, in), c.frames[f]) << "frame " << f;
      }
    }
  }
}

// A reader that switches at each press (as the autopilot's key does) switches once per tap.
TEST(InputEvents, SixShortTapsAreSixPresses) {
  for (const Switch& sw : kSwitches) {
    SCOPED_TRACE(sw.what);
    Input in;
    int presses = 0;
    bool was = false;
    for (int frame = 0; frame < 60; ++frame) {
      if (frame % 10 == 0 && frame < 60) {
        sw.press(in, true);
        sw.press(in, false);
      }
      in.beginFrame();
      const bool now = in.actionInUse("Autopilot");
      presses += now && !was;
      was = now;
    }
    EXPECT_EQ(presses, 6);
  }
}

// Other keys and pointers are not held back by a tap that waits.
TEST(InputEvents, ATapHoldsBackOnlyItsOwnKey) {
  Input in;
  in.queueKeyDown("P");
  in.queueKeyUp("P");
  in.queueKeyDown("Up");
  in.queuePointerDown(1, {10, 10});
  in.beginFrame();
  EXPECT_TRUE(in.key("P"));
  EXPECT_TRUE(in.key("Up"));
  EXPECT_EQ(in.touchCount(), 1);
  in.beginFrame();
  EXPECT_FALSE(in.key("P"));
  EXPECT_TRUE(in.keyUp("P"));
  EXPECT_TRUE(in.key("Up"));
  EXPECT_FALSE(in.keyDown("Up"));
}

}  // namespace
}  // namespace snow

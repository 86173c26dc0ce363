// Input actions: each declared once with the keys, pad axes and buttons that drive it.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_components.h"

namespace snow {
namespace {

using K = InputSource::Kind;
constexpr InputSource kEscape[] = {{K::Key, "Escape", 1}, {K::GamepadButton, "start", 1}};
constexpr InputAction kPause{"Pause", "pauses", kEscape, InputContext::Any};

// The engine's own actions and one that works everywhere, as a game declares them.
InputActions declared() {
  InputActions actions;
  declarePlatformInput(actions);
  actions.declare(kPause);
  return actions;
}

TEST(InputActions, EachSumsItsSourcesWithinMinusOneToOne) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, float>> axes;
    std::vector<std::string> buttons;
    const char* action;
    float value;
    bool inUse;
    InputContext context = InputContext::Driving;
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
      {"StickUpWalksForward", {}, {{"lefty", -1}}, {}, "yWalk", 1, true, InputContext::OnFoot},
      {"UnknownAction", {"Space"}, {}, {}, "Jump", 0, false},
      {"NotANumber", {}, {{"leftx", NAN}}, {}, "Steer", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputActions actions = declared();
    Input in(actions);
    in.setContext(c.context);
    for (const auto& k : c.keys) in.queueKeyDown(k);
    for (const auto& b : c.buttons) in.queueGamepadButton(b, true);
    for (const auto& [axis, v] : c.axes) in.setGamepadAxis(axis, v);
    in.beginFrame();
    EXPECT_NEAR(in.action(c.action), c.value, 1e-5);
    EXPECT_EQ(in.actionInUse(c.action), c.inUse);
  }
}

// One key, one meaning at a time: W drives in the cab and walks on foot, and in a menu does
// neither; what works everywhere works in each.
TEST(InputActions, OnlyTheActiveContextsActionsAreLive) {
  const InputActions actions = declared();
  Input in(actions);
  EXPECT_EQ(in.context(), InputContext::Menu);
  in.queueKeyDown("W");
  in.queueKeyDown("Escape");
  in.beginFrame();
  struct Case {
    InputContext context;
    float gas, walk;
  };
  for (const Case c : {Case{InputContext::Menu, 0, 0}, Case{InputContext::Driving, 1, 0},
                       Case{InputContext::OnFoot, 0, 1}, Case{InputContext::Any, 0, 1}}) {
    SCOPED_TRACE(std::string(inputContextName(c.context)));
    in.setContext(c.context);  // Any is no context of its own: on foot stays
    EXPECT_EQ(in.action("Gas"), c.gas);
    EXPECT_EQ(in.actionInUse("Gas"), c.gas != 0);
    EXPECT_EQ(in.action("yWalk"), c.walk);
    EXPECT_EQ(in.action("Pause"), 1);
  }
  EXPECT_TRUE(in.actionLive("yWalk"));
  EXPECT_FALSE(in.actionLive("Gas"));
  EXPECT_TRUE(in.key("W")) << "the key itself is held whatever it means";
}

TEST(InputActions, ADeclarationThatWouldGiveAKeyTwoMeaningsIsRefused) {
  constexpr InputSource kW[] = {{K::Key, "W", 1}};
  constexpr InputSource kStart[] = {{K::GamepadButton, "start", 1}};
  constexpr InputSource kLook[] = {{K::GamepadAxis, "rightx", 1}};
  struct Case {
    InputAction action;
    const char* message;  // empty: taken
  };
  const Case cases[] = {
      {{"Horn", "", kW, InputContext::Driving},
       "input action \"Horn\" (driving) takes W, which already drives \"Gas\" (driving)"},
      {{"Sprint", "", kW, InputContext::Any},
       "input action \"Sprint\" (any) takes W, which already drives \"Gas\" (driving)"},
      {{"Menu", "", kStart, InputContext::Menu},
       "input action \"Menu\" (menu) takes start, which already drives \"Pause\" (any)"},
      {{"Pan", "", kLook, InputContext::OnFoot},
       "input action \"Pan\" (on foot) takes rightx, which already drives \"yRot\" (on foot)"},
      {{"Gas", "", kStart, InputContext::OnFoot}, "input action \"Gas\" is declared twice"},
      {{"Select", "", kW, InputContext::Menu}, ""},  // W means nothing in a menu yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action.name));
    InputActions actions = declared();
    const std::size_t before = actions.all().size();
    if (*c.message == 0) {
      EXPECT_NO_THROW(actions.declare(c.action));
      continue;
    }
    try {
      actions.declare(c.action);
      ADD_FAILURE() << "taken";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(actions.all().size(), before);
  }
}

// Looking by finger or mouse is the on-foot look drag's, from the right half of the screen only:
// a pointer's movement (the joystick's finger, say) turns nothing by itself.
TEST(InputActions, PadButtonsTakeEffectNextFrameAndTheRightStickTurnsTheView) {
  const InputActions actions = declared();
  Input in(actions);
  in.setContext(InputContext::OnFoot);
  in.queueGamepadButton("start", true);
  EXPECT_FALSE(in.gamepadButton("start"));
  in.beginFrame();
  EXPECT_TRUE(in.gamepadButton("start"));
  EXPECT_EQ(in.action("Pause"), 1);
  in.queuePointerDown(1, {100, 100});
  in.beginFrame();
  in.queuePointerMove(1, {110, 100});
  in.beginFrame();
  EXPECT_EQ(in.action("yRot"), 0);
  in.setGamepadAxis("rightx", 1);
  EXPECT_EQ(in.action("yRot"), 1);
  EXPECT_EQ(in.action("xRot"), 0);
  in.setGamepadAxis("righty", -1);
  EXPECT_EQ(in.action("xRot"), 1) << "the stick's axis grows downwards: pushed up looks up";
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

// The autopilot's switch, as the game declares it.
constexpr InputSource kSwitchSources[] = {{K::Key, "P", 1}, {K::GamepadButton, "back", 1}};
InputActions switchActions() {
  InputActions actions;
  actions.declare({"Autopilot", "autopilot on or off", kSwitchSources, InputContext::Any});
  return actions;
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
      const InputActions actions = switchActions();
      Input in(actions);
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
    const InputActions actions = switchActions();
    Input in(actions);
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
  const InputActions actions = switchActions();
  Input in(actions);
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

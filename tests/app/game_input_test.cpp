// The game's input actions as its subsystems declare them: keys and pad controls the front end
// reports, and every context's actions there.
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "platform/input.h"

namespace snow {
namespace {

// Walks the actions of a real game engine, so a key or pad name misspelt in a declaration fails
// here instead of leaving a control dead.
TEST(GameInput, EverySourceIsAKeyOrPadNameTheFrontEndReports) {
  EngineConfig cfg;
  cfg.echoLog = false;
  auto engine = makeGameEngine(cfg);
  for (const InputAction& a : engine->input().actions()) {
    EXPECT_FALSE(a.sources.empty()) << a.name;
    EXPECT_FALSE(a.meaning.empty()) << a.name;
    for (const InputSource& s : a.sources) {
      switch (s.kind) {
        case InputSource::Kind::Key: EXPECT_TRUE(isKeyName(s.name)) << a.name << ": " << s.name; break;
        case InputSource::Kind::GamepadAxis: EXPECT_TRUE(isGamepadAxisName(s.name)) << s.name; break;
        case InputSource::Kind::GamepadButton: EXPECT_TRUE(isGamepadButtonName(s.name)) << s.name; break;
        // Pointer movement is identified by its kind alone, so no name is checked.
        case InputSource::Kind::PointerDeltaX:
        case InputSource::Kind::PointerDeltaY: break;
      }
    }
  }
  // The loop above sees only declared actions; this list catches one that is missing altogether.
  for (const char* name : {"Steer", "Gas", "Brake", "Handbrake", "xKnob", "yKnob", "xWalk", "yWalk", "xRot", "yRot",
                           "Pause", "Autopilot", "Camera", "GetOut", "GetIn"})
    EXPECT_NE(engine->input().findAction(name), nullptr) << name;
  // Shows that isKeyName does refuse misspelt and lower-case names, without which the checks above
  // would prove nothing.
  EXPECT_FALSE(isKeyName("Escpae"));
  EXPECT_FALSE(isKeyName("a"));
  EXPECT_TRUE(isKeyName("F1"));
}

}  // namespace
}  // namespace snow

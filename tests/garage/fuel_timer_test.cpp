// The garage's fuel clock: refill with real time, also while away, and its display.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "core/timer_stamp.h"
#include "garage/FuelTimer.h"
#include "platform/ui/graphics.h"
#include "platform/wall_clock.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

constexpr int64_t kNow = 1'766'000'000'000'000;  // a fixed moment, unix microseconds

class FuelTimerTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerGameComponents(r); }
  void prepare() override { engine->wallClock().fixAt(kNow); }
  FuelTimer& clock() {
    SceneObject& o = scene().createObject("Fuel");
    o.setActive(false);
    auto& f = o.addComponent<FuelTimer>();
    f._filler = &scene().createObject("Gauge", nullptr, true).addComponent<Image>();
    f._timer = &scene().createObject("Time", nullptr, true).addComponent<Text>();
    o.setActive(true);
    runFrames(1);
    return f;
  }
  void awayFor(double seconds) {
    keys::Timer.set(engine->prefs(), formatTimerStamp(kNow - static_cast<int64_t>(seconds * 1e6)));
  }
};

TEST_F(FuelTimerTest, AnHourAwayAtFortyShowsEightyNinePointSixEight) {
  keys::StartVehicle.set(engine->prefs(), 3);
  keys::fuel(3).set(engine->prefs(), 40);
  awayFor(3600);
  FuelTimer& f = clock();
  EXPECT_NEAR(f.extraFuel, 49.68f, 1e-3);
  EXPECT_EQ(f.currentTruck, 3);
  EXPECT_NEAR(f.CurrentFuel, 89.68f, 1e-3);
  EXPECT_FALSE(f.count);  // loading for a tenth of a second
  runSeconds(0.2);
  EXPECT_TRUE(f.count);
  // The same credit again when a vehicle is loaded again during this visit.
  keys::fuel(4).set(engine->prefs(), 10);
  f.InitFuel(4);
  EXPECT_NEAR(f.CurrentFuel, 59.68f, 1e-3);
}

TEST_F(FuelTimerTest, TheDisplayCountsDownToFullAndTheClockStopsPastOneHundred) {
  awayFor(0);
  FuelTimer& f = clock();
  runSeconds(0.2);
  f.CurrentFuel = 50;
  runFrames(1);
  EXPECT_EQ(f.remainingTime, 3600);
  EXPECT_EQ(f._timer->text, "1:0:0");
  EXPECT_NEAR(f._filler->fillAmount(), 0.5f, 1e-3);
  EXPECT_NEAR(keys::fuel(0).get(engine->prefs()), 50 + 1.0f / 60 / 72, 1e-4);

  f.CurrentFuel = 99.99f;
  runFrames(1);
  EXPECT_EQ(f._timer->text, "0:0:0");
  runSeconds(1);
  EXPECT_GT(f.CurrentFuel, 100);
  float stopped = f.CurrentFuel;
  std::string stamp = keys::Timer.get(engine->prefs());
  runSeconds(5);
  EXPECT_EQ(f.CurrentFuel, stopped);
  EXPECT_LT(stopped, 100 + 1.0f / 60 / 72 + 1e-4);     // over by at most one frame's refill
  EXPECT_EQ(keys::fuel(0).get(engine->prefs()), 100);  // and the saved level keeps to its range
  EXPECT_FALSE(logHas("outside what it may hold")) << "a full tank is no fault to report";
  EXPECT_EQ(keys::Timer.get(engine->prefs()), stamp);
}

// While the garage runs it keeps "Timer" at the moment of its last refill, so the next visit
// credits only the time away, never the garage time once more.
TEST_F(FuelTimerTest, TheStampKeepsUpWithTheGarageSoTheNextVisitCreditsOnlyTheGap) {
  PrefsStore& p = engine->prefs();
  awayFor(0);
  keys::fuel(0).set(p, 30);
  FuelTimer& first = clock();
  runSeconds(60);
  const int64_t left = engine->wallClock().nowUnixMicros();
  EXPECT_NEAR(static_cast<double>(left - kNow) / 1e6, 60, 0.1);
  EXPECT_EQ(keys::Timer.get(p), formatTimerStamp(left));  // the last frame's moment
  EXPECT_NEAR(keys::fuel(0).get(p), 30 + 60.0f / 72, 0.02f);
  scene().destroy(first.sceneObject());
  // An hour on a map, then the garage again.
  engine->wallClock().fixAt(left + 3'600'000'000);
  FuelTimer& second = clock();
  EXPECT_NEAR(second.extraFuel, 3600 * FuelTimer::kAwayRefill, 0.01f);
  EXPECT_NEAR(second.CurrentFuel, 30 + 60.0f / 72 + 3600 * FuelTimer::kAwayRefill, 0.03f);
}

TEST_F(FuelTimerTest, AMissingUnreadableOrFutureStampCreditsNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> stamp;
    const char* logged;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "\"Timer\" is missing"},
      {"unreadable", std::string("yesterday"), "\"Timer\" is unreadable"},
      {"clock set back", formatTimerStamp(kNow + 86'400'000'000), nullptr},
  };
  for (const Case& c : cases) {
    restartEngine();
    // Written as a damaged save holds it, past the key's own checks.
    if (c.stamp) engine->prefs().setString("Timer", *c.stamp);
    keys::fuel(0).set(engine->prefs(), 30);
    FuelTimer& f = clock();
    EXPECT_EQ(f.extraFuel, 0) << c.what;
    EXPECT_FLOAT_EQ(f.CurrentFuel, 30) << c.what;  // never drained either
    if (c.logged) {
      EXPECT_EQ(engine->log().count(c.logged), 1u) << c.what;
    }
  }
}

TEST_F(FuelTimerTest, AVehicleWithoutFuelStartsEmptyAndAnOverfullOneIsClamped) {
  awayFor(0);
  keys::fuel(1).set(engine->prefs(), 115);
  FuelTimer& f = clock();
  EXPECT_NEAR(f.CurrentFuel, 0, 1e-3);  // one frame's worth of time away
  f.InitFuel(1);
  EXPECT_EQ(f.CurrentFuel, 100);
}

TEST(FuelTimerFormat, HoursMinutesSecondsWithoutLeadingZeros) {
  EXPECT_EQ(FuelTimer::format(3600), "1:0:0");
  EXPECT_EQ(FuelTimer::format(7199), "1:59:59");
  EXPECT_EQ(FuelTimer::format(65), "0:1:5");
}

}  // namespace
}  // namespace snow::test

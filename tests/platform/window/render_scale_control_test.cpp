#include "platform/window/render_scale_control.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace snow {
namespace {

constexpr double kBudget = RenderScaleControl::kBudgetMs;

/// A stretch of frames, each `frame` ms long at full size, the world's passes `world` ms of it
/// (drawn smaller, the world's share shrinks with the picture's area unless it is `fixed`, and
/// stretching it over the screen costs `stretch` ms more).
struct Run {
  double frame, world, stretch;
  int frames;
  bool fixed = false;
};

struct Case {
  const char* name;
  float floor;
  std::vector<Run> runs;
  float scale;
};

// Frames are fed as the window would see them: the world's part follows the scale in use.
float play(RenderScaleControl& c, const std::vector<Run>& runs) {
  for (const Run& r : runs)
    for (int i = 0; i < r.frames; ++i) {
      const double area = static_cast<double>(c.scale()) * c.scale();
      const double world = r.fixed ? r.world : r.world * area, stretch = c.scale() < 1 ? r.stretch : 0;
      c.worldTook(c.scale(), world, stretch);
      c.frameTook(r.frame - r.world + world + stretch);
    }
  return c.scale();
}

TEST(RenderScaleControl, StepsDownOnlyWhileFramesRunOverBudgetAndBackUpWhenTheyFit) {
  const Case cases[] = {
      {"fits: full size", 0.4f, {{15, 10, 0, 300}}, 1},
      {"just over budget: where the frame just fits", 0.4f, {{18, 10, 0, 300}}, 0.90f},
      {"twice the budget, all of it the world: to where the area fits",
       0.4f,
       {{2 * kBudget, 2 * kBudget, 0, 300}},
       0.70f},
      {"over budget, the world too small a part to matter: stays sharp", 0.4f, {{40, 1, 0, 300}}, 1},
      {"over, paying for the stretch too once it knows it", 0.4f, {{20, 10, 2, 300}}, 0.65f},
      {"never below the floor", 0.5f, {{200, 190, 0, 300}}, 0.5f},
      {"a floor of 1 keeps full size", 1, {{60, 50, 0, 300}}, 1},
      {"up again once the larger picture fits", 0.4f, {{30, 25, 0, 100}, {12, 6, 0, 2000}}, 1},
      {"up only as far as it fits with room", 0.4f, {{30, 25, 0, 100}, {17, 10, 0, 2000}}, 0.85f},
      {"up to full size where leaving the stretch out makes it fit", 0.4f, {{30, 25, 3, 100}, {14.5, 10, 3, 2000}}, 1},
      {"hiccups move nothing", 0.4f, {{14, 8, 0, 20}, {500, 8, 0, 1}, {14, 8, 0, 5}, {500, 8, 0, 1}, {14, 8, 0, 5}}, 1},
      {"a world found not to pay by area: back to full size", 0.4f, {{20, 10, 2.5, 300, true}}, 1},
      {"a world that costs nothing: sharp however slow", 0.4f, {{2 * kBudget, 0, 0, 300}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderScaleControl control;
    control.setFloor(c.floor);
    EXPECT_NEAR(play(control, c.runs), c.scale, 0.011f);
  }
}

// A heavy world measured at full size and then, on a busy machine, at two neighbouring scales
// near the floor whose figures differ by noise alone: that once read as a world costing the same
// smaller, and sent it back to full size at several times the budget, frame after frame.
TEST(RenderScaleControl, NeighbouringScalesSayNothingOfWhatAreaCosts) {
  RenderScaleControl c;
  c.setFloor(0.5f);
  auto frames = [&c](double ms, int n) {
    for (int i = 0; i < n; ++i) c.frameTook(ms);
  };
  c.worldTook(1, 40);
  frames(48, 3);
  ASSERT_NEAR(c.scale(), 0.5f, 1e-5) << "where the area fits";
  c.worldTook(0.5f, 10);
  frames(12, 2 * RenderScaleControl::kCalmFrames);
  ASSERT_NEAR(c.scale(), 0.55f, 1e-5) << "a step up, which still fits";
  c.worldTook(0.55f, 10);  // no more than at half: noise
  frames(18, 3 * RenderScaleControl::kCalmFrames);
  EXPECT_LE(c.scale(), 0.55f) << "the world at full size costs four times what it does here";
}

TEST(RenderScaleControl, TheFloorHoldsAtOnceAndNonsenseMovesNothing) {
  RenderScaleControl c;
  c.setFloor(0.3f);
  play(c, {{200, 190, 0, 300}});
  EXPECT_NEAR(c.scale(), 0.3f, 1e-5);
  c.setFloor(0.6f);
  EXPECT_NEAR(c.scale(), 0.6f, 1e-5) << "a raised render scale applies at once";
  c.setFloor(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(c.scale(), 1) << "a floor that is not a number is full size";
  RenderScaleControl steady;
  steady.setFloor(0.4f);
  for (double nonsense : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -5.0})
    for (int i = 0; i < 20; ++i) {
      steady.worldTook(0.5f, nonsense, nonsense);
      steady.frameTook(nonsense);
    }
  EXPECT_EQ(steady.scale(), 1);
}

}  // namespace
}  // namespace snow

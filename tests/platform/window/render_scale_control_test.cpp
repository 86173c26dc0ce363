#include "platform/window/resolution_governor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace snow {
namespace {

constexpr double kBudget = ResolutionGovernor::kBudgetMs;

void feed(ResolutionGovernor& g, double ms, int frames) {
  for (int i = 0; i < frames; ++i) g.frameTook(ms);
}

TEST(ResolutionGovernor, SlowFramesLowerTheWorldsResolutionDownToItsFloorAndRoomRaisesIt) {
  ResolutionGovernor steady;
  feed(steady, kBudget, 200);
  EXPECT_EQ(steady.scale(), 1) << "on budget: full resolution";
  feed(steady, 2 * kBudget, 4);
  EXPECT_EQ(steady.scale(), 1) << "the median of nine frames decides";
  feed(steady, 2 * kBudget, 1);
  EXPECT_LT(steady.scale(), 1);

  // Twice the budget is four times the pixels' worth: 0.7 of the size in a step, from the
  // third slow frame of a start.
  ResolutionGovernor g;
  feed(g, 2 * kBudget, 2);
  EXPECT_EQ(g.scale(), 1);
  feed(g, 2 * kBudget, 1);
  EXPECT_NEAR(g.scale(), 0.707f, 0.01f);
  feed(g, 2 * kBudget, 200);
  EXPECT_FLOAT_EQ(g.scale(), ResolutionGovernor::kFloor);
  // Between the two marks nothing moves; with room to spare it climbs, a step per 30 frames.
  feed(g, kBudget, 200);
  EXPECT_FLOAT_EQ(g.scale(), ResolutionGovernor::kFloor);
  feed(g, kBudget / 2, 35);
  EXPECT_NEAR(g.scale(), ResolutionGovernor::kFloor + 0.05f, 1e-5);
  feed(g, kBudget / 2, 1000);
  EXPECT_EQ(g.scale(), 1);
}

TEST(ResolutionGovernor, HiccupsAndNonsenseMoveNothing) {
  ResolutionGovernor g;
  feed(g, kBudget, 20);
  // A machine that stalls now and then (a save, another program): single long frames.
  for (int i = 0; i < 50; ++i) {
    g.frameTook(500);
    feed(g, kBudget, 5);
  }
  for (double nonsense : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -5.0})
    feed(g, nonsense, 20);
  EXPECT_EQ(g.scale(), 1);
}

}  // namespace
}  // namespace snow

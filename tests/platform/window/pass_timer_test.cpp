#include "platform/window/pass_timer.h"

#include <gtest/gtest.h>

namespace snow {
namespace {

// What the overlay and `--stats` say of the passes fed to them: each pass by name, in the
// order passes first ran, with its own figures.
TEST(PassTimes, EachPassKeepsItsOwnFiguresInTheOrderPassesFirstRan) {
  PassTimes t;
  EXPECT_TRUE(t.report().empty());
  for (int i = 1; i <= 100; ++i) {
    t.add("world", 0.5, 10 + (i == 100 ? 30 : 0));
    t.add("ui", 0.1, 2);
    t.endFrame(true);
  }
  t.add("depth of field", 0, 7);
  t.endFrame(true);
  // A frame not drawn pass by pass has no wall time.
  t.add("ui", 0.3);
  t.endFrame(false);
  EXPECT_EQ(t.names(), (std::vector<std::string>{"world", "ui", "depth of field"}));
  EXPECT_DOUBLE_EQ(t.wall("world")->percentile(50), 10);
  EXPECT_DOUBLE_EQ(t.wall("world")->percentile(100), 40);
  EXPECT_DOUBLE_EQ(t.gpu("ui")->percentile(50), 0.1);
  EXPECT_EQ(t.wall("sky"), nullptr);
  EXPECT_EQ(t.latest("depth of field", true), 7) << "the latest frame drawn pass by pass";
  EXPECT_EQ(t.latest("world", true), 0) << "not drawn in the latest frame drawn pass by pass";
  EXPECT_EQ(t.latest("ui", false), 0.3);
  EXPECT_EQ(t.wall("ui")->count(), 100u);
  EXPECT_EQ(t.gpu("ui")->count(), 101u);
  EXPECT_EQ(
      t.report(),
      "pass world: wall median 10.0 ms, p99 10.0 ms over 100 frames drawn pass by pass; gpu median 0.5 ms, p99 "
      "0.5 ms\n"
      "pass ui: wall median 2.0 ms, p99 2.0 ms over 100 frames drawn pass by pass; gpu median 0.1 ms, p99 0.1 ms\n"
      "pass depth of field: wall median 7.0 ms, p99 7.0 ms over 1 frames drawn pass by pass; gpu median 0.0 ms, "
      "p99 0.0 ms");
  const std::vector<std::string> overlay = t.overlay();
  ASSERT_EQ(overlay.size(), 3u);
  EXPECT_EQ(overlay[0], "world   wall 10.0 p99 10.0  gpu 0.5 ms");
}

}  // namespace
}  // namespace snow

// Screenshot files: a name of their own each, written without following links.
#include "platform/window/screenshot_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/window/frame_stats.h"
#include "tests/support/engine_fixture.h"

namespace snow {
namespace {

// Opened in binary so the bytes compare unchanged. A file that cannot be opened gives an empty
// string, so a missing picture shows up as a failed comparison.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ScreenshotFile, TwoPicturesInOneSecondGetTwoNames) {
  test::TempDir dir;
  // A fixed time, so every name below is asked for within the same second whatever the clock says.
  const std::time_t when = 1'800'000'000;
  std::string error;
  std::filesystem::path first = uniqueScreenshotPath(dir.path(), when);
  // The first picture must be on disk before the second name is asked for: folder and time stay
  // the same, so the file is all the test changes between the two calls.
  ASSERT_TRUE(writeFileReplacing(first, {'a'}, error)) << error;
  std::filesystem::path second = uniqueScreenshotPath(dir.path(), when);
  EXPECT_NE(first, second);
  ASSERT_TRUE(writeFileReplacing(second, {'b'}, error)) << error;
  // A dangling link takes a name too.
  std::filesystem::path third = uniqueScreenshotPath(dir.path(), when);
  // Nothing creates "nowhere", so an existence test that follows links would call this name free.
  std::filesystem::create_symlink(dir.path() / "nowhere", third);
  std::filesystem::path fourth = uniqueScreenshotPath(dir.path(), when);
  EXPECT_NE(fourth, third);
  EXPECT_EQ(read(first), "a");
  EXPECT_EQ(read(second), "b");
  EXPECT_TRUE(second.filename().string().ends_with("-2.png")) << second;
}

TEST(ScreenshotFile, ALinkWhereThePictureGoesIsReplacedNotFollowed) {
  test::TempDir dir;
  std::filesystem::path victim = dir.path() / "victim.txt";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // link is made.
  std::ofstream(victim) << "keep me";
  std::filesystem::path out = dir.path() / "shot.png";
  std::filesystem::create_symlink(victim, out);
  std::string error;
  ASSERT_TRUE(writeFileReplacing(out, {'P', 'N', 'G'}, error)) << error;
  EXPECT_EQ(read(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(out));
  EXPECT_EQ(read(out), "PNG");
  // Nothing is left behind but the picture and the victim.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);

  std::filesystem::create_directory(dir.path() / "folder.png");
  EXPECT_FALSE(writeFileReplacing(dir.path() / "folder.png", {'x'}, error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  // The parent folder does not exist, and the write has to report failure instead of creating it.
  EXPECT_FALSE(writeFileReplacing(dir.path() / "missing" / "a.png", {'x'}, error));
}

// With the values 1 to 100 added in order, percentile p is simply the value p. The last 10 frames
// are 91 to 100, and their median by nearest rank is the fifth, 95. With no frames the answer is
// 0.
TEST(FrameStats, PercentilesAreNearestRankOverEveryFrameAndTheRecentOnes) {
  FrameStats s;
  EXPECT_EQ(s.percentile(99), 0);
  for (int i = 1; i <= 100; ++i) s.add(i);
  s.add(std::numeric_limits<double>::quiet_NaN());  // ignored
  EXPECT_EQ(s.count(), 100u);
  EXPECT_EQ(s.percentile(50), 50);
  EXPECT_EQ(s.percentile(99), 99);
  EXPECT_EQ(s.percentile(100), 100);
  EXPECT_EQ(s.recentPercentile(50, 10), 95);
  EXPECT_EQ(s.report(), "100 frames: median 50.0 ms, p95 95.0 ms, p99 99.0 ms, max 100.0 ms");
}

}  // namespace
}  // namespace snow

// The generated music and wind as the mixer loops them: the last sample runs on into the first
// with no step and no dip in level, so a player never hears where the loop joins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/wav.h"

namespace snow::test {
namespace {

double rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0;
  for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

TEST(SoundBedsTest, LoopsJoinWithoutAStepOrAGap) {
  for (const char* file : {"menu_theme.wav", "wind.wav"}) {
    SCOPED_TRACE(file);
    std::string error;
    auto pcm = readWav(std::string(SNOWHAUL_CONTENT_DIR) + "/app/sounds/" + file, error);
    ASSERT_TRUE(pcm) << error;
    const std::vector<float>& s = pcm->samples;
    ASSERT_GT(s.size(), 4u * static_cast<std::size_t>(pcm->sampleRate)) << "a bed of a few seconds at least";
    // The steps between neighbours inside the clip: the seam is one more of them.
    double steps = 0;
    for (std::size_t i = 1; i < s.size(); ++i) steps += std::pow(static_cast<double>(s[i] - s[i - 1]), 2);
    const double typicalStep = std::sqrt(steps / static_cast<double>(s.size() - 1));
    EXPECT_LT(std::fabs(s.front() - s.back()), 3 * typicalStep);
    // A fade out and in at the ends would join without a step but with a hole.
    const auto quarter = static_cast<std::size_t>(pcm->sampleRate / 4);
    const double whole = rms(s, 0, s.size());
    EXPECT_GT(rms(s, 0, quarter), 0.5 * whole);
    EXPECT_GT(rms(s, s.size() - quarter, quarter), 0.5 * whole);
  }
}

}  // namespace
}  // namespace snow::test

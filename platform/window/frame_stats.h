#pragma once
// Frame times of a window's loop: a running window for the on-screen overlay and the whole
// run's figures for the report `play --window --stats` prints at the end.
#include <cstddef>
#include <string>
#include <vector>

namespace snow {

struct RenderStats;

class FrameStats {
 public:
  /// One frame's work: the engine's frame with its drawing, and the buffer swap (ms).
  void add(double milliseconds);
  std::size_t count() const { return all_.size(); }
  /// The `p`th percentile (0..100) of every frame so far, ms; 0 with none.
  double percentile(double p) const;
  /// The same over the last `window` frames only.
  double recentPercentile(double p, std::size_t window = 300) const;
  double last() const { return all_.empty() ? 0 : all_.back(); }
  /// The share (0..1) of every frame so far whose figure is at least `value`; 0 with none.
  double shareAtLeast(double value) const;

  /// "412 frames: median 12.1 ms, p95 15.0 ms, p99 18.2 ms, max 30.5 ms".
  std::string report() const;
  /// The overlay's lines: frame times and what the last frame drew.
  std::vector<std::string> overlay(const RenderStats& drawn) const;

 private:
  // Bounded: an hour at 60 frames a second, then the oldest half goes.
  static constexpr std::size_t kMaxFrames = 216000;
  std::vector<double> all_;
};

/// The render scale frame by frame, for `--stats`: "render scale: 1.00 in 97 % of frames,
/// median 1.00, lowest 0.55".
std::string scaleReport(const FrameStats& scales);

}  // namespace snow

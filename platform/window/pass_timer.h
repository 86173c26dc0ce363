#pragma once
// How long each pass of a frame takes: the GL's own time for it (a timer query, read back a
// frame or more later so nothing waits) and, in frames drawn pass by pass (each pass finished
// before the next begins), the wall time from the pass's first call to the GL having drawn it.
// Software GL draws a whole batch tile by tile with every pass interleaved, which its queries
// cannot part: there only such frames tell what each pass costs. The F3 overlay and `--stats`
// show both, so what to cut comes from figures rather than guesses.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/frame_stats.h"

namespace snow {

/// Every frame's figures of each pass, by name in the order passes first ran.
class PassTimes {
 public:
  /// One frame's figures of one pass, ms: the GL's time and, in a frame drawn pass by pass, the
  /// wall time (negative in other frames: none).
  void add(std::string_view pass, double gpuMs, double wallMs = -1);
  /// Ends a frame: the passes added since are the latest frame's (and the latest drawn pass by
  /// pass when it was).
  void endFrame(bool passByPass);
  /// That pass's GL time in the latest frame, or its wall time in the latest frame drawn pass by
  /// pass, ms; 0 when it did not run there.
  double latest(std::string_view pass, bool wall) const;
  /// Frames drawn pass by pass so far.
  std::size_t passByPassFrames() const { return wholeFrames_; }
  /// The passes' names in the order they first ran.
  std::vector<std::string> names() const;
  /// That pass's GL times (or wall times), or nullptr when it never ran.
  const FrameStats* gpu(std::string_view pass) const;
  const FrameStats* wall(std::string_view pass) const;

  /// One line per pass, recent frames: "ui      wall 3.1 p99 4.0  gpu 0.4 ms".
  std::vector<std::string> overlay() const;
  /// One line per pass over the whole run: "pass ui: wall median 3.1 ms, p99 4.0 ms over 36
  /// frames drawn pass by pass; gpu ...".
  /// Empty when nothing was timed.
  std::string report() const;

 private:
  struct Pass {
    std::string name;
    FrameStats gpu, wall;
    std::size_t frame = 0, wholeFrame = 0;
  };
  const Pass* find(std::string_view name) const;
  std::vector<Pass> passes_;
  std::size_t frames_ = 0, wholeFrames_ = 0;
};

/// Times named passes with GL timer queries. Needs the window's context current for every
/// call; one pass runs at a time (the GL allows no nesting).
class PassTimer {
 public:
  PassTimer() = default;
  ~PassTimer();
  PassTimer(const PassTimer&) = delete;
  PassTimer& operator=(const PassTimer&) = delete;

  /// Starts timing `pass`, ending the one running.
  void begin(std::string_view pass);
  /// Ends the pass running, if any.
  void end();
  /// Ends the frame's last pass and hands every frame the GL has finished to `times()`.
  void endFrame();
  /// Draws the frame now beginning pass by pass: the GL finishes each before the next begins, so
  /// wall times are each pass's whole cost (the frame loses the overlap of handing over one pass
  /// while the GL draws another, so only some frames are).
  void passByPass(bool on) { finish_ = on; }

  PassTimes& times() { return times_; }
  const PassTimes& times() const { return times_; }

 private:
  struct Timed {
    std::string name;
    unsigned query = 0;
    double wallMs = 0;
    bool whole = false;
  };
  // Frames still in the GL's hands; a full ring waits for its oldest.
  static constexpr std::size_t kFrames = 4;
  void collect(bool wait);
  std::array<std::vector<Timed>, kFrames> frames_;
  std::size_t head_ = 0, pending_ = 0;
  std::vector<unsigned> spare_;
  bool running_ = false, finish_ = false;
  double started_ = 0;
  PassTimes times_;
};

}  // namespace snow

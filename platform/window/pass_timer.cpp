/*
 * Measures passes with GL queries held in a ring of frames, and keeps statistics of the results by
 * pass name. begin and end file each timed piece under the frame being recorded; endFrame closes
 * that frame and collects those whose queries are done, oldest first. Collected pieces are merged
 * by name and passed to PassTimes, so its latest frame can lag behind the one being drawn.
 */
#include "platform/window/pass_timer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace snow {

namespace {

// Counted from an arbitrary start, so only differences between two readings mean anything.
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string fixed(double v) {
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

}  // namespace

void PassTimes::add(std::string_view pass, double gpuMs, double wallMs) {
  auto it = std::find_if(passes_.begin(), passes_.end(), [&](const Pass& p) { return p.name == pass; });
  if (it == passes_.end()) {
    passes_.push_back({std::string(pass), {}, {}});
    it = passes_.end() - 1;
  }
  it->gpu.add(gpuMs);
  // endFrame raises the counter after a frame's passes are added, so the stamp is one ahead and
  // matches frames_ once the frame ends.
  it->frame = frames_ + 1;
  if (wallMs < 0) return;
  it->wall.add(wallMs);
  it->wholeFrame = wholeFrames_ + 1;
}

void PassTimes::endFrame(bool passByPass) {
  ++frames_;
  if (passByPass) ++wholeFrames_;
}

double PassTimes::latest(std::string_view pass, bool wall) const {
  const Pass* p = find(pass);
  if (!p) return 0;
  // A pass with no wall time yet has wholeFrame 0, which would match a wholeFrames_ of 0; the
  // second test rules that out.
  if (wall) return p->wholeFrame == wholeFrames_ && wholeFrames_ > 0 ? p->wall.last() : 0;
  return p->frame == frames_ ? p->gpu.last() : 0;
}

std::vector<std::string> PassTimes::names() const {
  std::vector<std::string> out;
  for (const Pass& p : passes_) out.push_back(p.name);
  return out;
}

// The pointer is into passes_, so adding a new pass may invalidate it.
const PassTimes::Pass* PassTimes::find(std::string_view name) const {
  auto it = std::find_if(passes_.begin(), passes_.end(), [&](const Pass& p) { return p.name == name; });
  return it == passes_.end() ? nullptr : &*it;
}

const FrameStats* PassTimes::gpu(std::string_view pass) const {
  const Pass* p = find(pass);
  return p ? &p->gpu : nullptr;
}

const FrameStats* PassTimes::wall(std::string_view pass) const {
  const Pass* p = find(pass);
  return p ? &p->wall : nullptr;
}

std::vector<std::string> PassTimes::overlay() const {
  std::vector<std::string> lines;
  for (const Pass& p : passes_) {
    std::string name = p.name;
    // Pads short names so the columns line up; longer ones are kept whole.
    name.resize(std::max<std::size_t>(name.size(), 8), ' ');
    lines.push_back(name + "wall " + fixed(p.wall.recentPercentile(50)) + " p99 " + fixed(p.wall.recentPercentile(99)) +
                    "  gpu " + fixed(p.gpu.recentPercentile(50)) + " ms");
  }
  return lines;
}

std::string PassTimes::report() const {
  std::string out;
  for (const Pass& p : passes_) {
    if (!out.empty()) out += '\n';
    out += "pass " + p.name + ": wall median " + fixed(p.wall.percentile(50)) + " ms, p99 " +
           fixed(p.wall.percentile(99)) + " ms over " + std::to_string(p.wall.count()) +
           " frames drawn pass by pass; gpu median " + fixed(p.gpu.percentile(50)) + " ms, p99 " +
           fixed(p.gpu.percentile(99)) + " ms";
  }
  return out;
}

// Gathers the queries of uncollected frames with the spare ones so that one call deletes them all.
PassTimer::~PassTimer() {
  for (auto& frame : frames_)
    for (const Timed& t : frame) spare_.push_back(t.query);
  if (!spare_.empty()) glDeleteQueries(static_cast<GLsizei>(spare_.size()), spare_.data());
}

void PassTimer::begin(std::string_view pass) {
  // The GL allows one active elapsed-time query at a time, so the running pass must close first.
  end();
  unsigned query = 0;
  if (spare_.empty()) {
    glGenQueries(1, &query);
  } else {
    query = spare_.back();
    spare_.pop_back();
  }
  // The slot just past the pending frames is the one being recorded: head 2 with 3 pending gives 5
  // % 4, slot 1. The finish flag is stored too, as it may have changed by the time the result is
  // read.
  frames_[(head_ + pending_) % kFrames].push_back({std::string(pass), query, 0, finish_});
  glBeginQuery(GL_TIME_ELAPSED, query);
  running_ = true;
  started_ = nowMs();
}

void PassTimer::end() {
  if (!running_) return;
  glEndQuery(GL_TIME_ELAPSED);
  // Must come before the clock is read, so the wall time includes the GL's drawing and not just
  // issuing the calls.
  if (finish_) glFinish();
  frames_[(head_ + pending_) % kFrames].back().wallMs = nowMs() - started_;
  running_ = false;
}

void PassTimer::endFrame() {
  end();
  ++pending_;
  collect(false);
  // The ring is full: the oldest frame's results are needed before another can start.
  if (pending_ == kFrames) collect(true);
}

void PassTimer::collect(bool wait) {
  while (pending_ > 0) {
    std::vector<Timed>& frame = frames_[head_];
    if (!frame.empty() && !wait) {
      GLuint ready = 0;
      // The GL finishes queries in order: the last one done means all of them are.
      glGetQueryObjectuiv(frame.back().query, GL_QUERY_RESULT_AVAILABLE, &ready);
      if (!ready) return;
    }
    // A pass timed in pieces (the world, then the overlay's boxes) counts once a frame.
    std::vector<Timed> merged;
    std::vector<double> gpuMs;
    for (const Timed& t : frame) {
      GLuint64 ns = 0;
      // Blocks until the result exists, which is how a waiting collect waits.
      glGetQueryObjectui64v(t.query, GL_QUERY_RESULT, &ns);
      spare_.push_back(t.query);
      auto it = std::find_if(merged.begin(), merged.end(), [&](const Timed& m) { return m.name == t.name; });
      if (it == merged.end()) {
        // The copy already carries this piece's wall time, so only the GPU sum starts from zero.
        merged.push_back(t);
        gpuMs.push_back(0);
        it = merged.end() - 1;
      } else {
        it->wallMs += t.wallMs;
      }
      // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
      gpuMs[static_cast<std::size_t>(it - merged.begin())] += static_cast<double>(ns) / 1e6;
    }
    // The frame's first pass decides for the whole frame; otherwise -1 tells add to record no wall
    // time.
    const bool whole = !merged.empty() && merged.front().whole;
    for (std::size_t i = 0; i < merged.size(); ++i) times_.add(merged[i].name, gpuMs[i], whole ? merged[i].wallMs : -1);
    times_.endFrame(whole);
    frame.clear();
    head_ = (head_ + 1) % kFrames;
    --pending_;
    // Only the oldest frame is worth blocking for, since it frees a slot; later ones are taken
    // only if ready.
    wait = false;
  }
}

}  // namespace snow

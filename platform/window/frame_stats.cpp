/*
 * Keeps one figure per frame in arrival order and turns the list into percentiles, shares and
 * text. The report covers the frames held, while the overlay takes its percentiles from the newest
 * ones, so it follows the current load. The same class also holds render scales, which
 * scaleReport() reads as plain numbers.
 */
#include "platform/window/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/render_list.h"

namespace snow {

namespace {

// Takes the values by copy because nth_element reorders them; last() and recentPercentile() rely
// on all_ staying in frame order.
double nth(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  // Nearest rank: the smallest value with at least p % of the frames at or below it.
  auto rank = static_cast<std::size_t>(std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(v.size())));
  // Four values at p = 50 give rank 2, index 1: the lower of the middle two, not their mean. p = 0
  // gives rank 0 and is held at index 0, the smallest.
  std::size_t i = rank == 0 ? 0 : rank - 1;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
  return v[i];
}

std::string ms(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f ms", v);
  return b;
}

}  // namespace

void FrameStats::add(double milliseconds) {
  // A NaN would break the ordering that nth_element needs.
  if (!std::isfinite(milliseconds) || milliseconds < 0) return;
  // Dropping 108000 entries at once makes the costly shift of the vector rare; count() falls with
  // it, and later figures cover only the frames kept.
  if (all_.size() >= kMaxFrames) all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(kMaxFrames / 2));
  all_.push_back(milliseconds);
}

double FrameStats::percentile(double p) const { return nth(all_, p); }

double FrameStats::recentPercentile(double p, std::size_t window) const {
  // With fewer frames than the window asks for, all of them are used.
  std::size_t n = std::min(window, all_.size());
  return nth(std::vector<double>(all_.end() - static_cast<std::ptrdiff_t>(n), all_.end()), p);
}

double FrameStats::shareAtLeast(double value) const {
  if (all_.empty()) return 0;
  auto n = std::count_if(all_.begin(), all_.end(), [value](double v) { return v >= value; });
  return static_cast<double>(n) / static_cast<double>(all_.size());
}

// The figures here are scales, not milliseconds: the share at or above 1 is that of frames drawn
// at full size, and percentile 0 is the lowest scale.
std::string scaleReport(const FrameStats& scales) {
  char b[96];
  std::snprintf(b, sizeof b, "render scale: 1.00 in %.0f %% of frames, median %.2f, lowest %.2f",
                scales.shareAtLeast(1) * 100, scales.percentile(50), scales.percentile(0));
  return b;
}

std::string FrameStats::report() const {
  return std::to_string(all_.size()) + " frames: median " + ms(percentile(50)) + ", p95 " + ms(percentile(95)) +
         ", p99 " + ms(percentile(99)) + ", max " + ms(percentile(100));
}

std::vector<std::string> FrameStats::overlay(const RenderStats& d) const {
  std::vector<std::string> lines;
  lines.push_back("frame " + ms(last()) + "  median " + ms(recentPercentile(50)) + "  p99 " + ms(recentPercentile(99)));
  lines.push_back("draw calls " + std::to_string(d.drawCalls) + "  meshes " + std::to_string(d.drawItems) + " (" +
                  std::to_string(d.culled) + " out of view)  triangles " + std::to_string(d.triangles));
  lines.push_back("ui items " + std::to_string(d.uiItems) + " (" + std::to_string(d.uiSkippedCovered) +
                  " covered)  particles " + std::to_string(d.particles) + (d.sceneSkipped ? "  3-D hidden" : ""));
  // A scale of 0.55 reads as 55 %; at full size the line is left out.
  if (d.renderScale < 1) {
    char b[48];
    std::snprintf(b, sizeof b, "3-D drawn at %.0f %% of the screen's size", d.renderScale * 100);
    lines.push_back(b);
  }
  if (d.depthOfField) lines.push_back("depth of field");
  if (d.antiAliasingSamples > 0)
    lines.push_back("edges smoothed, " + std::to_string(d.antiAliasingSamples) + " samples a pixel");
  lines.push_back("F3: this and bare box colliders");
  return lines;
}

}  // namespace snow

#pragma once
// Warnings about bad values handed to the physics world. Each (object, call) pair is
// reported once, so a caller feeding a NaN every step does not flood the log.
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/math.h"

namespace snow {

class FaultLog {
 public:
  using Handler = std::function<void(std::string_view)>;

  /// Also keeps every line in lines(); the handler (when set) gets each line as it is reported.
  void setHandler(Handler handler) { handler_ = std::move(handler); }

  /// Reports `message` unless this (subject kind, index, generation, what) was reported before.
  /// Returns true when it was reported now.
  bool report(int subjectKind, uint32_t index, uint32_t generation, std::string_view what, std::string message);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::set<std::tuple<int, uint32_t, uint32_t, std::string>> seen_;
  std::vector<std::string> lines_;
  Handler handler_;
};

inline bool isFinite(float v) { return std::isfinite(v); }
inline bool isFinite(Vec3 v) { return v.isFinite(); }
inline bool isFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool isFinite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace snow

#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace snow {

void Input::queuePointerDown(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerDown, id, p, {}}); }
void Input::queuePointerMove(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerMove, id, p, {}}); }
void Input::queuePointerUp(int id, Vec2 p) { queue_.push_back({Event::Kind::PointerUp, id, p, {}}); }
void Input::queueKeyDown(const std::string& k) { queue_.push_back({Event::Kind::KeyDown, 0, {}, k}); }
void Input::queueKeyUp(const std::string& k) { queue_.push_back({Event::Kind::KeyUp, 0, {}, k}); }

void Input::setAxis(const std::string& name, float value) {
  axes_[name] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

float Input::axis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

const Touch* Input::touchById(int id) const {
  for (const auto& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

bool Input::pointerHeld() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase != Touch::Phase::Ended; });
}

std::vector<PointerChange> Input::beginFrame() {
  // Touches that ended last frame go now; the rest are still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
  for (auto& t : touches_) {
    t.phase = Touch::Phase::Stationary;
    t.delta = {};
  }
  down_.clear();
  up_.clear();
  std::vector<PointerChange> changes;
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::Kind::PointerDown:
        if (touchById(e.id)) break;
        touches_.push_back({e.id, e.position, {}, Touch::Phase::Began});
        changes.push_back({PointerChange::Kind::Down, e.id, e.position});
        break;
      case Event::Kind::PointerMove:
        for (auto& t : touches_)
          if (t.id == e.id) {
            t.delta = t.delta + (e.position - t.position);
            t.position = e.position;
            if (t.phase == Touch::Phase::Stationary) t.phase = Touch::Phase::Moved;
            changes.push_back({PointerChange::Kind::Move, e.id, e.position});
          }
        break;
      case Event::Kind::PointerUp:
        for (auto& t : touches_)
          if (t.id == e.id && t.phase != Touch::Phase::Ended) {
            t.position = e.position;
            t.phase = Touch::Phase::Ended;
            changes.push_back({PointerChange::Kind::Up, e.id, e.position});
          }
        break;
      case Event::Kind::KeyDown:
        if (held_.insert(e.key).second) down_.insert(e.key);
        break;
      case Event::Kind::KeyUp:
        if (held_.erase(e.key)) up_.insert(e.key);
        break;
    }
  }
  queue_.clear();
  if (!touches_.empty()) pointer_ = touches_.front().position;
  return changes;
}

}  // namespace snow

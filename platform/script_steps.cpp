/*
 * Turns script text into numbers and scene objects, and drives the engine frame by frame while a
 * script plays. A path is checked for its form first and looked up in the scene later, so a
 * well-formed path can still name nothing. Step words go into a registry that is searched by name.
 * The frame loops end up in frame(dt), which advances the engine, reports scene changes and does
 * nothing once a stop is asked for.
 */
#include "platform/script_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/engine.h"
#include "platform/in_quotes.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace snow {

std::optional<int64_t> parseWholeNumber(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" yields 12 with `end` at the x
  // and is refused here. A value beyond int64_t sets `ec`.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseDecimal(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan" without an error, so only the isfinite test keeps them
  // out.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

namespace {

// Depth first from the roots in order: the order the scene's file lists its objects in.
void collectInSceneOrder(Transform& t, std::vector<SceneObject*>& out) {
  out.push_back(&t.sceneObject());
  for (Transform* c : t.children()) collectInSceneOrder(*c, out);
}

// The first active carrier ends the search. The first inactive one is only remembered, because an
// active one may still follow.
SceneObject* findCarrier(const Scene& scene, std::string_view className) {
  std::vector<SceneObject*> order;
  for (SceneObject* root : scene.roots()) collectInSceneOrder(root->transform(), order);
  SceneObject* inactive = nullptr;
  for (SceneObject* o : order) {
    if (o->isDestroyed() || !o->findComponent(className)) continue;
    if (o->activeInHierarchy()) return o;
    if (!inactive) inactive = o;
  }
  return inactive;
}

}  // namespace

std::optional<std::string> checkScriptPath(std::string_view path) {
  if (path.empty()) return "object path must not be empty";
  if (path == "@" || path.starts_with("@/")) return "object path " + inQuotes(path) + " needs a class name after @";
  // Skipping the @ lets the class name pass the same test as the other names. In "@Shop//Buy" the
  // second name starts and ends at index 6, so it is empty and refused; a trailing slash fails
  // likewise.
  std::size_t pos = path.starts_with('@') ? 1 : 0;
  while (true) {
    const auto slash = path.find('/', pos);
    const std::string_view name =
        path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (name.empty()) return "object path " + inQuotes(path) + " has an empty name";
    if (slash == std::string_view::npos) return std::nullopt;
    pos = slash + 1;
  }
}

SceneObject* findScriptPath(const Scene& scene, std::string_view path) {
  if (!path.starts_with('@')) return scene.findPath(path);
  const auto slash = path.find('/');
  // For "@Shop/Buy" the slash is at 5, so 4 characters after the @ give "Shop". Without a slash,
  // npos takes the rest.
  SceneObject* carrier = findCarrier(scene, path.substr(1, slash == std::string_view::npos ? slash : slash - 1));
  if (!carrier || slash == std::string_view::npos) return carrier;
  Transform* t = carrier->transform().find(path.substr(slash + 1));
  return t ? &t->sceneObject() : nullptr;
}

void ScriptStepRegistry::add(ScriptStepDef def) {
  if (find(def.name)) throw std::logic_error("script step \"" + def.name + "\" is registered twice");
  // Each definition has its own allocation, so pointers from find and all stay valid when the
  // vector grows.
  steps_.push_back(std::make_unique<ScriptStepDef>(std::move(def)));
}

const ScriptStepDef* ScriptStepRegistry::find(std::string_view name) const {
  for (const auto& s : steps_)
    if (s->name == name) return s.get();
  return nullptr;
}

std::vector<const ScriptStepDef*> ScriptStepRegistry::all() const {
  std::vector<const ScriptStepDef*> out;
  for (const auto& s : steps_) out.push_back(s.get());
  return out;
}

void ScriptRun::frame() {
  if (paced_) {
    const auto now = std::chrono::steady_clock::now();
    if (nextPacedFrame_ > now) std::this_thread::sleep_until(nextPacedFrame_);
    // Counting from the later of the two times stops a slow frame from causing a burst of catch-up
    // frames. With 0.02 s frames and one due at 1.00, arriving at 0.99 sets the next to 1.02, and
    // arriving at 1.50 sets it to 1.52.
    nextPacedFrame_ = std::max(now, nextPacedFrame_) + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(frameTime_));
  }
  frame(frameTime_);
}

void ScriptRun::frame(float dt) {
  if (stopped()) return;
  engine_.runFrame(dt);
  const std::string& now = engine_.scene().name();
  // Only the name is compared, so reloading a scene of the same name prints nothing.
  if (now != lastScene_) {
    lastScene_ = now;
    out_ << "scene: " << now << std::endl;
  }
}

void ScriptRun::runFrames(std::int64_t n) {
  for (std::int64_t i = 0; i < n && !engine_.quitRequested() && !stopped(); ++i) frame();
}

// Rounds to the nearest frame: at 0.02 s per frame, 0.5 s runs 25 frames and 0.005 s runs none.
void ScriptRun::runSeconds(double s) { runFrames(static_cast<std::int64_t>(std::llround(s / frameTime_))); }

bool ScriptRun::runUntilScene(const std::string& name, double timeout) {
  // The deadline is on the unscaled clock, so a time scale of 0 cannot hold it up.
  const double end = engine_.time().unscaledTime() + timeout;
  bool arrived = false;
  while (engine_.scene().name() != name) {
    if (engine_.time().unscaledTime() >= end || engine_.quitRequested() || stopped()) return false;
    frame();
    arrived = true;
  }
  // A scene that just arrived has not had its first frame yet: give it that, as a player sees it.
  if (arrived) frame();
  return true;
}

// The lookup runs first; only when it fails are the causes told apart, from unknown class to no
// carrier to a missing child, so the message names the first part that failed.
SceneObject* ScriptRun::object(const std::string& path) {
  const Scene& scene = engine_.scene();
  if (SceneObject* o = findScriptPath(scene, path)) return o;
  if (path.starts_with('@')) {
    // Without a slash, npos - 1 is still a huge count, and substr cuts it to the end of the text.
    const std::string className = path.substr(1, path.find('/') - 1);
    if (!engine_.registry().find(className)) {
      fail("no component class " + inQuotes(className) + " (in " + inQuotes(path) + ")");
      return nullptr;
    }
    if (!findScriptPath(scene, "@" + className)) {
      fail("no object carries a " + className + " in scene " + inQuotes(scene.name()));
      return nullptr;
    }
  }
  fail("no object " + inQuotes(path) + " in scene " + inQuotes(scene.name()));
  return nullptr;
}

bool ScriptRun::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

}  // namespace snow

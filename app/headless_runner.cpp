#include "app/headless_runner.h"

#include <cmath>

#include "app/signals.h"

#include "platform/prefs/prefs_store.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/graphics.h"

namespace snow {

void HeadlessRunner::frame() {
  if (StopSignals::requested()) return;
  engine_.runFrame(frameTime_);
  const std::string& now = engine_.scene().name();
  if (now != lastScene_) {
    lastScene_ = now;
    out_ << "scene: " << now << std::endl;
  }
}

void HeadlessRunner::runFrames(std::int64_t n) {
  for (std::int64_t i = 0; i < n && !engine_.quitRequested() && !StopSignals::requested(); ++i) frame();
}

void HeadlessRunner::runSeconds(double s) { runFrames(static_cast<std::int64_t>(std::llround(s / frameTime_))); }

bool HeadlessRunner::runUntilScene(const std::string& name, double timeout) {
  double end = engine_.time().unscaledTime() + timeout;
  bool arrived = false;
  while (engine_.scene().name() != name) {
    if (engine_.time().unscaledTime() >= end || engine_.quitRequested() || StopSignals::requested()) return false;
    frame();
    arrived = true;
  }
  // A scene that just arrived has not had its first frame yet: give it that, as a player sees it.
  if (arrived) frame();
  return true;
}

bool HeadlessRunner::fail(const ScriptStep& step, const std::string& message) {
  error_ = "line " + std::to_string(step.line) + ": " + std::string(stepName(step.kind)) + ": " + message;
  return false;
}

SceneObject* HeadlessRunner::object(const ScriptStep& step, const std::string& path) {
  SceneObject* o = engine_.scene().findPath(path);
  if (!o) fail(step, "no object \"" + path + "\" in scene \"" + engine_.scene().name() + "\"");
  return o;
}

std::optional<Vec2> HeadlessRunner::screenPoint(const ScriptStep& step, const std::string& path) {
  SceneObject* o = object(step, path);
  if (!o) return std::nullopt;
  RectTransform* rt = o->rectTransform();
  if (!rt) {
    fail(step, "\"" + path + "\" is not a user-interface element");
    return std::nullopt;
  }
  Vec3 c = rt->worldCenter();
  return Vec2{c.x, c.y};
}

std::optional<std::string> HeadlessRunner::readValue(const std::string& path, const std::string& component,
                                                     const std::string& field) {
  SceneObject* o = engine_.scene().findPath(path);
  if (!o) return std::nullopt;
  std::string name = field.substr(0, field.find('.'));
  std::string part = name.size() < field.size() ? field.substr(name.size() + 1) : std::string();
  auto vec3 = [&](Vec3 v) -> std::optional<std::string> {
    if (part.empty()) return formatVec(&v.x, 3);
    if (part == "x") return formatFloat(v.x);
    if (part == "y") return formatFloat(v.y);
    if (part == "z") return formatFloat(v.z);
    return std::nullopt;
  };
  auto vec2 = [&](Vec2 v) { return vec3({v.x, v.y, 0}); };
  if (component == "SceneObject") {
    if (name == "active") return o->activeInHierarchy() ? "true" : "false";
    if (name == "activeSelf") return o->activeSelf() ? "true" : "false";
    if (name == "name") return o->name;
    if (name == "tag") return o->tag;
    if (name == "layer") return std::to_string(o->layer);
    return std::nullopt;
  }
  if (component == "Transform") {
    Transform& t = o->transform();
    if (name == "position") return vec3(t.position());
    if (name == "localPosition") return vec3(t.localPosition());
    if (name == "eulerAngles") return vec3(t.eulerAngles());
    if (name == "localEulerAngles") return vec3(t.localEulerAngles());
    if (name == "localScale") return vec3(t.localScale());
    if (RectTransform* rt = o->rectTransform()) {
      if (name == "anchoredPosition") return vec2(rt->anchoredPosition());
      if (name == "size") return vec2(rt->size());
      if (name == "sizeDelta") return vec2(rt->sizeDelta());
    }
    return std::nullopt;
  }
  Component* c = o->findComponent(component);
  if (!c) return std::nullopt;
  if (const FieldInfo* f = c->type().field(name)) return readFieldText(*c, *f, part);
  if (const ValueInfo* v = c->type().value(name); v && part.empty()) return v->read(*c);
  return std::nullopt;
}

bool HeadlessRunner::runScript(const Script& script) {
  for (const ScriptStep& s : script.steps) {
    if (StopSignals::requested()) return fail(s, "stopped by " + StopSignals::name());
    if (!runStep(s)) return false;
  }
  return true;
}

bool HeadlessRunner::runStep(const ScriptStep& s) {
  Input& in = engine_.input();
  PrefsStore& prefs = engine_.prefs();
  switch (s.kind) {
    case StepKind::Frames: runFrames(s.frames); return true;
    case StepKind::Seconds: runSeconds(s.seconds); return true;
    case StepKind::UntilScene:
      if (!runUntilScene(s.args[0], s.seconds))
        return fail(s, "scene \"" + s.args[0] + "\" not reached within " + formatFloat(s.seconds) + " s (now in \"" +
                           engine_.scene().name() + "\")");
      return true;
    case StepKind::Tap: {
      auto p = screenPoint(s, s.path);
      if (!p) return false;
      int id = nextPointer_++;
      in.queuePointerDown(id, *p);
      frame();
      in.queuePointerUp(id, *p);
      frame();
      return true;
    }
    case StepKind::Press: {
      auto p = screenPoint(s, s.path);
      if (!p) return false;
      if (held_.count(s.path)) return fail(s, "\"" + s.path + "\" is already pressed");
      int id = nextPointer_++;
      held_[s.path] = id;
      in.queuePointerDown(id, *p);
      frame();
      return true;
    }
    case StepKind::Release: {
      auto it = held_.find(s.path);
      if (it == held_.end()) return fail(s, "\"" + s.path + "\" is not pressed");
      const Touch* t = in.touchById(it->second);
      in.queuePointerUp(it->second, t ? t->position : Vec2{});
      held_.erase(it);
      frame();
      return true;
    }
    case StepKind::Drag: {
      auto p = screenPoint(s, s.path);
      if (!p) return false;
      int id = nextPointer_++;
      in.queuePointerDown(id, *p);
      frame();
      int n = std::max(1, static_cast<int>(std::ceil(s.seconds / frameTime_)));
      for (int i = 1; i <= n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        in.queuePointerMove(id, {p->x + static_cast<float>(s.dx) * t, p->y + static_cast<float>(s.dy) * t});
        frame();
      }
      in.queuePointerUp(id, {p->x + static_cast<float>(s.dx), p->y + static_cast<float>(s.dy)});
      frame();
      return true;
    }
    case StepKind::Key:
      in.queueKeyDown(s.args[0]);
      frame();
      in.queueKeyUp(s.args[0]);
      frame();
      return true;
    case StepKind::Call: {
      SceneObject* o = object(s, s.path);
      if (!o) return false;
      Component* c = o->findComponent(s.args[1]);
      if (!c) return fail(s, "\"" + s.path + "\" has no " + s.args[1]);
      const OperationInfo* op = c->type().operation(s.args[2]);
      if (!op) return fail(s, s.args[1] + " has no operation " + s.args[2]);
      std::vector<std::string> args(s.args.begin() + 3, s.args.end());
      try {
        op->call(*c, args);
      } catch (const std::exception& e) {
        return fail(s, s.args[1] + "." + s.args[2] + ": " + e.what());
      }
      return true;
    }
    case StepKind::SetPref:
      switch (s.prefValue.type) {
        case PrefType::Int: prefs.setInt(s.args[0], s.prefValue.intValue); break;
        case PrefType::Float: prefs.setFloat(s.args[0], s.prefValue.floatValue); break;
        case PrefType::String: prefs.setString(s.args[0], s.prefValue.text); break;
      }
      return true;
    case StepKind::ExpectPref: {
      const std::string& key = s.args[0];
      auto kind = prefs.kindOf(key);
      if (!kind) return fail(s, "\"" + key + "\" is absent, expected " + s.args[1]);
      std::string actual = *kind == PrefsStore::Kind::Int     ? std::to_string(prefs.getInt(key))
                           : *kind == PrefsStore::Kind::Float ? formatFloat(prefs.getFloat(key))
                                                              : prefs.getString(key);
      Comparison c = compareValues(actual, CompareOp::Equal, s.args[1]);
      if (!c.holds) return fail(s, "\"" + key + "\" is " + actual + ", expected " + s.args[1]);
      return true;
    }
    case StepKind::ExpectAbsent:
      if (prefs.hasKey(s.args[0])) return fail(s, "\"" + s.args[0] + "\" exists");
      return true;
    case StepKind::ExpectScene:
      if (engine_.scene().name() != s.args[0])
        return fail(s, "the scene is \"" + engine_.scene().name() + "\", expected \"" + s.args[0] + "\"");
      return true;
    case StepKind::ExpectActive:
    case StepKind::ExpectInactive: {
      SceneObject* o = object(s, s.path);
      if (!o) return false;
      bool want = s.kind == StepKind::ExpectActive;
      if (o->activeInHierarchy() != want) return fail(s, "\"" + s.path + "\" is " + (want ? "inactive" : "active"));
      return true;
    }
    case StepKind::ExpectText: {
      SceneObject* o = object(s, s.path);
      if (!o) return false;
      Text* t = o->getComponent<Text>();
      if (!t) return fail(s, "\"" + s.path + "\" has no Text");
      if (t->text != s.args[1]) return fail(s, "the text is \"" + t->text + "\", expected \"" + s.args[1] + "\"");
      return true;
    }
    case StepKind::ExpectLog:
      if (!engine_.log().contains(s.args[0])) return fail(s, "no log line contains \"" + s.args[0] + "\"");
      return true;
    case StepKind::Expect:
    case StepKind::Print: {
      if (!object(s, s.path)) return false;
      auto v = readValue(s.path, s.args[1], s.args[2]);
      if (!v) return fail(s, "\"" + s.path + "\" has no readable " + s.args[1] + " " + s.args[2]);
      if (s.kind == StepKind::Print) {
        out_ << s.path << " " << s.args[1] << " " << s.args[2] << " = " << *v << std::endl;
        return true;
      }
      Comparison c = compareValues(*v, s.op, s.args[4]);
      if (c.error) return fail(s, *c.error);
      if (!c.holds)
        return fail(s, s.args[1] + " " + s.args[2] + " is " + *v + ", expected " + std::string(compareOpText(s.op)) +
                           " " + s.args[4]);
      return true;
    }
  }
  return fail(s, "unknown step");
}

}  // namespace snow

#pragma once
// Small component classes for the loader's tests: one field of each kind, operations with arguments.
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/scene_object.h"

namespace snow::test {

class Target : public Component {
 public:
  int hits = 0;
  float level = 0;
  std::string said;
  void Hit(int n) { hits += n; }
  void SetLevel(float v) { level = v; }
  void Say(std::string text, bool loud) { said = loud ? text + "!" : text; }
  static void describe(ClassBuilder<Target>& b) {
    b.field("hits", &Target::hits)
        .operation("Hit", &Target::Hit)
        .operation("SetLevel", &Target::SetLevel)
        .operation("Say", &Target::Say);
  }
};

/// Derived, so references of the base class must accept it.
class BigTarget : public Target {
 public:
  int armor = 0;
  static void describe(ClassBuilder<BigTarget>& b) {
    b.field("hits", &Target::hits).field("armor", &BigTarget::armor).operation("Hit", &Target::Hit);
  }
};

enum class Mode { Idle, Run, Stop };

class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 size;
  Vec3 offset;
  Color tint;
  Mode mode = Mode::Idle;
  Ref<SceneObject> other;
  Ref<Transform> place;
  Ref<RectTransform> panel;
  Ref<Target> target;
  Ref<Sprite> icon;
  Ref<AudioClip> sound;
  CallList onFire;
  std::vector<int> steps;
  std::vector<std::string> names;
  std::vector<Ref<Target>> targets;
  std::vector<Mode> modes;

  static void describe(ClassBuilder<Probe>& b) {
    b.field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("mode", &Probe::mode, {"Idle", "Run", "Stop"})
        .field("other", &Probe::other)
        .field("place", &Probe::place)
        .field("panel", &Probe::panel)
        .field("target", &Probe::target)
        .field("icon", &Probe::icon)
        .field("sound", &Probe::sound)
        .field("onFire", &Probe::onFire)
        .field("steps", &Probe::steps)
        .field("names", &Probe::names)
        .field("targets", &Probe::targets)
        .field("modes", &Probe::modes, {"Idle", "Run", "Stop"});
  }
};

inline void registerContentTestClasses(ComponentRegistry& r) {
  r.add<Target>("Target");
  r.add<BigTarget>("BigTarget");
  r.add<Probe>("Probe");
}

}  // namespace snow::test

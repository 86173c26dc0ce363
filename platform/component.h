#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"

namespace snow {

class ComponentType;
class Engine;
class Log;
class PrefsStore;
class RenderWorld;
class Scene;
class SceneObject;
class Time;
class Transform;
struct TriggerEntry;
struct Collision;

/// A base of the user interface's classes (graphics, canvases, layouts, pointer handlers): a
/// component of one coming, going or switching on or off changes what the interface's cached
/// walks find, so it counts as a change of the scene's structure.
struct UserInterfacePart {};

/// Behaviour attached to a scene object. The engine calls the moments below; see
/// engine.h for their order within a frame.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Engine& engine() const;
  const ComponentType& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  /// Enabling an active component runs its activation moment, disabling its deactivation.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// Destroyed and waiting to be freed at the end of the frame.
  bool isDestroyed() const { return destroyed_; }
  /// Its place in scene order: its object's creation, then its attachment.
  std::uint64_t sceneOrder() const { return order_; }

  // Moments, overridden by behaviours.
  /// Once, when its scene object is first active.
  virtual void onCreate() {}
  /// Each time it becomes active and enabled.
  virtual void onActivate() {}
  /// Each time it stops being active and enabled.
  virtual void onDeactivate() {}
  /// Once, before its first per-frame call.
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  /// After every component's onFrame of this frame.
  virtual void onAfterFrame() {}
  /// Each fixed physics step (Time::fixedDeltaTime seconds of game time).
  virtual void onPhysicsStep() {}
  /// Something entered a trigger volume of this object (or this object entered one).
  virtual void onTriggerEntry(const TriggerEntry&) {}
  /// This object started touching something.
  virtual void onCollision(const Collision&) {}
  virtual void onDestroyed() {}

  /// What it shows goes into its scene's render world as it becomes active and enabled, and
  /// leaves it as it stops being so (before onActivate, after onDeactivate).
  virtual void enterRenderWorld(RenderWorld&) {}
  virtual void leaveRenderWorld(RenderWorld&) {}

  Time& time() const;
  PrefsStore& prefs() const;
  Log& log() const;

  /// Calls `op` on this component after `seconds` of game time. Time scale 0 holds it back.
  template <class C>
  void invoke(void (C::*op)(), float seconds) {
    scheduleCall([this, op] { (static_cast<C*>(this)->*op)(); }, seconds);
  }
  /// Cancels every pending delayed call of this component.
  void cancelInvokes();
  /// Starts a routine owned by this component: it runs at once up to its first wait and
  /// ends when this component's scene object is deactivated or destroyed.
  void startRoutine(Routine routine);
  void stopAllRoutines();

  /// The first live T on its scene object (this one included), or nullptr.
  template <class T>
  T* getComponent() const {
    return firstLive<T>(siblings());
  }

 private:
  friend class SceneObject;
  friend class Scene;
  void scheduleCall(std::function<void()> fn, float seconds);
  /// Its scene object's components: kept out of line so this header needs no SceneObject.
  const std::vector<std::unique_ptr<Component>>& siblings() const;
  /// The first T in `components` that is not destroyed, or nullptr.
  template <class T>
  static T* firstLive(const std::vector<std::unique_ptr<Component>>& components) {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }

  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool activated_ = false;  // onActivate ran and onDeactivate has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  bool running_ = false;     // in its scene's moment lists
  std::uint64_t order_ = 0;  // place in scene order: its object's, then its attachment
};

}  // namespace snow

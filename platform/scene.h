#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/moment_run.h"
#include "platform/ref.h"

namespace snow {

class Component;
class ComponentRegistry;
class ComponentType;
class Engine;
class PhysicsScene;
class RenderWorld;
class SceneObject;

/// One loaded scene: owns its scene objects (and through them their components) and its
/// physics world. Nothing in it survives a change of scene.
class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return *engine_; }
  const ComponentRegistry& registry() const;

  /// A new object at the root; `rect` gives it a rect transform (user interface).
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr, bool rect = false);
  /// Destroys the object and its children at the end of the frame; they stop at once and
  /// leave their parent at once (its child count and sibling indices no longer hold them).
  void destroy(SceneObject& object);
  void destroy(Component& component);
  /// Destroys every child of `parent` (a list rebuilt from copies, say).
  void destroyChildren(SceneObject& parent);

  /// A copy of `original` and everything below it: components, enabled flags, every declared
  /// field. References into the copied tree point into the copy; others are kept. It goes under
  /// `parent` (nullptr: a root) with the original's local placement, or, with `keepWorld`, its
  /// world position and rotation. Its moments run as for any object made now, after every value is set.
  SceneObject& copy(const SceneObject& original, SceneObject* parent = nullptr, bool keepWorld = false);
  /// A new instance of the shared object file that a loaded content pack names `prefab`, under
  /// `parent` with the file's own placement; nullptr (logged) when no pack has it.
  SceneObject* instantiate(std::string_view prefab, SceneObject* parent = nullptr);
  /// Instancing: objects made until the matching releaseHeld() keep out of the lifecycle, so
  /// every value and reference is set before their first moment. Holds nest.
  void holdNewObjects() { ++holds_; }
  /// Brings the held objects to life, parents first (once the outermost hold ends).
  void releaseHeld();

  /// Objects with no parent, in creation order.
  std::vector<SceneObject*> roots() const;
  /// Every object, parents before children of the same creation batch.
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  /// An active object by name, or by path ("Canvas/Panel"), or nullptr.
  SceneObject* find(std::string_view nameOrPath) const;
  /// Any object by path from a root, inactive ones included.
  SceneObject* findPath(std::string_view path) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  /// The first component of a kind (or derived from it) on an active object, in scene order.
  /// Indexed by class: the cost follows the components of that kind, not the scene's size.
  template <class T>
  T* findFirst() const;
  template <class T>
  std::vector<T*> findAll() const;

  // The engine's walk, in frame order.
  /// Brings the scene to life: creation and activation moments, parents first.
  void activate();
  bool live() const { return live_; }
  /// Calls `listener` at the input step of every frame while `owner` lives and its object is
  /// active in the hierarchy, enabled or not: a control that sleeps between uses (a gear knob
  /// gets no frames while idle) still hears its keys and sticks.
  void listenToInput(Component& owner, std::function<void()> listener);
  void runInputListeners();
  void runFirstFrames();
  void runPhysicsSteps();
  /// Steps the physics world and delivers the step's trigger entries and collisions.
  void stepPhysicsWorld(float dt);
  /// The scene's physics, made on first use.
  PhysicsScene& physics();
  bool hasPhysics() const { return physics_ != nullptr; }
  /// What the scene's components show, for the window to draw.
  RenderWorld& renderWorld() { return *renderWorld_; }
  const RenderWorld& renderWorld() const { return *renderWorld_; }
  void runFrame();
  void runAfterFrame();
  /// Frees objects and components destroyed this frame.
  void flushDestroyed();
  /// Changes whenever objects, parents or active states change, or a component of the user
  /// interface comes, goes or is switched on or off; lets walkers that only care about that
  /// structure (the interface's canvases, shortcuts and hover) cache what they found.
  std::uint64_t structureVersion() const { return structureVersion_; }
  /// Objects, parents or active states changed.
  void structureChanged() { ++structureVersion_; }
  /// A component came, went or was switched: a change of structure if it is of the interface.
  void componentChanged(const Component& c);
  /// Calls the moment, turning a thrown error into a log line naming object and component.
  void guarded(Component& c, const char* moment, void (Component::*fn)());
  /// The same for a moment that takes arguments (trigger entries, collisions).
  void guarded(Component& c, const char* moment, const std::function<void()>& call);

 private:
  friend class SceneObject;
  friend class Component;
  /// The running components (activated and past their first frame) of classes that override
  /// one moment, in scene order: objects by creation, then components by attachment. A walk
  /// visits what is running when it reaches it, as a walk over every object would.
  struct MomentList {
    /// Entries [begin, end) walked by one class's loop, or (run null) one call at a time.
    struct Segment {
      std::size_t begin, end;
      MomentRun run;
    };
    std::vector<MomentEntry> entries;
    // Beside the entries, which a walk reads alone.
    std::vector<std::uint64_t> orders;
    std::vector<MomentRun> runs;  // each entry's class loop
    std::vector<Segment> plan;    // covers every entry, in order
    bool planned = true;          // false: an entry went in between others
    std::size_t holes = 0;
    bool walking = false;
    bool grown = false;  // a component joined while walking
    void add(const MomentEntry& entry, MomentRun run, std::uint64_t order);
    /// Where the entry of that order is (or would go).
    std::size_t indexOf(std::uint64_t order) const;
    void remove(const Component& c);
    void compact();
    void replan();
    /// The plan's segment holding entry `i` (the plan's size for the end).
    std::size_t segmentOf(std::size_t i) const;
  };
  /// Every component of one class in this scene, in scene order.
  struct TypeBucket {
    const ComponentType* type = nullptr;
    std::vector<Component*> members;
  };
  /// Which buckets hold components of a queried C++ class (derived ones included).
  struct TypeQuery {
    bool (*test)(const Component*) = nullptr;
    std::vector<TypeBucket*> buckets;
  };
  void walkMoment(MomentList& list, const char* moment);
  /// The index's side of attaching and freeing a component.
  void indexComponent(Component& c);
  /// The component starts or stops running: it joins or leaves the moment lists.
  void enlist(Component& c);
  void delist(Component& c);
  void collectOfType(std::type_index cls, bool (*test)(const Component*), bool firstOnly,
                     std::vector<Component*>& out) const;
  void queueFirstFrame(Component& c);
  // The activation moments of one component, each run at most once per change.
  void activateComponent(Component& c);
  void deactivateComponent(Component& c);
  /// Ends a component for good: its routines and delayed calls, then its last moments.
  void retire(Component& c);
  void destroyNow(SceneObject& o);
  void logMomentError(Component& c, const char* moment, const char* what, bool nullReference);

  Engine* engine_;
  std::string name_;
  int buildIndex_;
  // Before the objects: their components leave the world as they go, so it must outlive them.
  std::unique_ptr<PhysicsScene> physics_;
  std::unique_ptr<RenderWorld> renderWorld_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> firstFrameQueue_;
  MomentList frameList_, afterFrameList_, physicsList_;
  std::vector<std::unique_ptr<TypeBucket>> buckets_;
  std::unordered_map<const ComponentType*, TypeBucket*> bucketOf_;
  mutable std::unordered_map<std::type_index, TypeQuery> queries_;
  std::uint64_t nextObjectOrder_ = 0;
  int holds_ = 0;
  std::vector<SceneObject*> held_;
  bool live_ = false;
  bool pendingDestroy_ = false;
  bool destroyChangesStructure_ = false;  // an object or an interface component is waiting to go
  std::uint64_t structureVersion_ = 0;
  struct InputListener {
    Ref<Component> owner;
    std::function<void()> call;
  };
  std::vector<InputListener> inputListeners_;
};

}  // namespace snow

#include "platform/scene_object.h"

namespace snow {

template <class T>
T* Scene::findFirst() const {
  std::vector<Component*> found;
  collectOfType(
      std::type_index(typeid(T)), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, true, found);
  return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Scene::findAll() const {
  std::vector<Component*> found;
  collectOfType(
      std::type_index(typeid(T)), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, false,
      found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
  return out;
}

}  // namespace snow

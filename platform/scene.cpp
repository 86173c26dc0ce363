#include "platform/scene.h"

#include <algorithm>
#include <typeinfo>

#include "platform/component_type.h"
#include "platform/content/scene_plan.h"
#include "platform/engine.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/render_world.h"
#include "platform/scene_manager.h"

namespace snow {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      renderWorld_(std::make_unique<RenderWorld>()) {}

Scene::~Scene() {
  // Components may look at each other while going: free children before parents is not
  // needed, but every moment must have run first.
  for (auto& o : objects_) {
    o->destroyed_ = true;
    for (auto& c : o->components_) retire(*c);
  }
  objects_.clear();
}

const ComponentRegistry& Scene::registry() const { return engine_->registry(); }

SceneObject& Scene::createObject(std::string name, SceneObject* parent, bool rect) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name), rect);
  SceneObject& ref = *o;
  ref.order_ = nextObjectOrder_++;
  objects_.push_back(std::move(o));
  structureChanged();
  ref.live_ = live_ && holds_ == 0;
  if (holds_ > 0) {
    ref.held_ = true;
    held_.push_back(&ref);
  }
  if (parent) ref.transform().setParent(&parent->transform(), false);
  else ref.refreshActive();
  return ref;
}

void Scene::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  std::vector<SceneObject*> all;
  object.collectDown(all, true);
  for (SceneObject* o : all) {
    o->destroyed_ = true;
    for (auto& c : o->components_) delist(*c);
  }
  pendingDestroy_ = true;
  destroyChangesStructure_ = true;
  // A list rebuilt in the same frame counts and orders only its new children.
  if (object.transform().parent()) object.transform().setParent(nullptr, false);
}

void Scene::destroyChildren(SceneObject& parent) {
  std::vector<Transform*> kids = parent.transform().children();
  for (Transform* k : kids) destroy(k->sceneObject());
}

void Scene::releaseHeld() {
  if (holds_ == 0 || --holds_ > 0) return;
  std::vector<SceneObject*> batch = std::move(held_);
  held_.clear();
  // Roots of the batch walk their own children, as a scene's activation does.
  std::vector<SceneObject*> roots;
  for (SceneObject* o : batch) {
    Transform* p = o->transform().parent();
    if (!p || !p->sceneObject().held_) roots.push_back(o);
  }
  for (SceneObject* o : batch) {
    o->live_ = live_;
    o->held_ = false;
  }
  for (SceneObject* o : roots)
    if (!o->destroyed_) o->refreshActive();
}

SceneObject& Scene::copy(const SceneObject& original, SceneObject* parent, bool keepWorld) {
  content::ScenePlan plan = content::planOf(original);
  // Placed before the copy comes to life, so its first moments see where it is.
  struct Release {
    Scene& scene;
    ~Release() { scene.releaseHeld(); }
  };
  holdNewObjects();
  Release release{*this};
  SceneObject& made = content::instantiate(plan, *this, parent);
  if (keepWorld) {
    made.transform().setPosition(original.transform().position());
    made.transform().setRotation(original.transform().rotation());
  }
  return made;
}

SceneObject* Scene::instantiate(std::string_view prefab, SceneObject* parent) {
  const content::ScenePlan* plan = engine_->scenes().prefab(prefab);
  if (!plan) {
    engine_->log().error("no content pack has a prefab named \"" + std::string(prefab) + "\"");
    return nullptr;
  }
  return &content::instantiate(*plan, *this, parent);
}

void Scene::destroy(Component& component) {
  if (component.destroyed_) return;
  deactivateComponent(component);
  component.destroyed_ = true;
  pendingDestroy_ = true;
  destroyChangesStructure_ = destroyChangesStructure_ || component.type().userInterface;
}

void Scene::componentChanged(const Component& c) {
  if (c.type().userInterface) structureChanged();
}

void Scene::activateComponent(Component& c) {
  if (c.activated_ || c.destroyed_) return;
  c.activated_ = true;
  if (c.started_) enlist(c);
  c.enterRenderWorld(*renderWorld_);
  guarded(c, "onActivate", &Component::onActivate);
  queueFirstFrame(c);
}

void Scene::deactivateComponent(Component& c) {
  if (!c.activated_) return;
  c.activated_ = false;
  delist(c);
  guarded(c, "onDeactivate", &Component::onDeactivate);
  c.leaveRenderWorld(*renderWorld_);
}

void Scene::retire(Component& c) {
  if (!c.isAlive()) return;
  engine_->scheduler().stopRoutines(c);
  engine_->scheduler().cancelDelayedCalls(c);
  deactivateComponent(c);
  if (c.created_) guarded(c, "onDestroyed", &Component::onDestroyed);
  c.markDead();
}

void Scene::destroyNow(SceneObject& o) {
  for (auto& c : o.components_) retire(*c);
  o.transform().markDead();
  o.markDead();
}

void Scene::flushDestroyed() {
  if (!pendingDestroy_) return;
  pendingDestroy_ = false;
  if (destroyChangesStructure_) structureChanged();
  destroyChangesStructure_ = false;
  for (auto& o : objects_) {
    if (o->destroyed_) {
      destroyNow(*o);
      continue;
    }
    for (auto& c : o->components_)
      if (c->destroyed_) retire(*c);
  }
  // Out of every list while their memory is still there.
  std::erase_if(firstFrameQueue_, [](Component* c) { return !c->isAlive() || c->destroyed_; });
  for (auto& b : buckets_) std::erase_if(b->members, [](Component* c) { return !c->isAlive(); });
  for (auto& o : objects_)
    if (!o->destroyed_) std::erase_if(o->components_, [](const auto& c) { return !c->isAlive(); });
  // Children before parents, so no transform outlives the parent it points at.
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& o : objects_)
    if (o->destroyed_) dead.push_back(std::move(o));
  std::erase_if(objects_, [](const auto& o) { return !o; });
  for (auto& d : dead) d->transform().setParent(nullptr, false);
  dead.clear();
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->transform().parent() && !o->destroyed_) out.push_back(o.get());
  return out;
}

SceneObject* Scene::findPath(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& o : objects_) {
    if (o->destroyed_ || o->transform().parent() || o->name != first) continue;
    if (Transform* t = o->transform().find(rest)) return &t->sceneObject();
  }
  return nullptr;
}

SceneObject* Scene::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    SceneObject* o = findPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->name == nameOrPath) return o.get();
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->tag == tag) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy() && o->tag == tag) out.push_back(o.get());
  return out;
}

void Scene::activate() {
  if (live_) return;
  live_ = true;
  for (auto& o : objects_) o->live_ = true;
  // Roots in creation order; each walks its own children.
  std::vector<SceneObject*> rs = roots();
  for (SceneObject* r : rs) r->refreshActive();
}

void Scene::queueFirstFrame(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  firstFrameQueue_.push_back(&c);
}

void Scene::listenToInput(Component& owner, std::function<void()> listener) {
  inputListeners_.push_back({Ref<Component>(&owner), std::move(listener)});
}

void Scene::runInputListeners() {
  std::erase_if(inputListeners_, [](const InputListener& l) { return !l.owner; });
  // By index: a listener may add another, which hears from the next frame on.
  for (std::size_t i = 0, n = inputListeners_.size(); i < n; ++i) {
    Component* c = inputListeners_[i].owner.get();
    if (!c || !c->sceneObject().activeInHierarchy()) continue;
    const std::function<void()> call = inputListeners_[i].call;  // the list may grow under it
    guarded(*c, "input", call);
  }
}

void Scene::runFirstFrames() {
  // A first-frame moment may activate more components: they start in this same pass.
  for (std::size_t i = 0; i < firstFrameQueue_.size(); ++i) {
    Component* c = firstFrameQueue_[i];
    c->startQueued_ = false;
    if (c->started_ || c->destroyed_ || !c->activated_) continue;
    c->started_ = true;
    enlist(*c);
    guarded(*c, "onFirstFrame", &Component::onFirstFrame);
  }
  firstFrameQueue_.clear();
}

void Scene::runPhysicsSteps() { walkMoment(physicsList_, "onPhysicsStep"); }

void Scene::stepPhysicsWorld(float dt) {
  if (physics_) physics_->step(dt);
}

PhysicsScene& Scene::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsScene>(*this, engine_->log());
  return *physics_;
}

void Scene::runFrame() { walkMoment(frameList_, "onFrame"); }

void Scene::runAfterFrame() { walkMoment(afterFrameList_, "onAfterFrame"); }

void Scene::walkMoment(MomentList& list, const char* moment) {
  if (list.walking) return;  // a moment that runs the frame again gets nothing
  if (list.holes * 4 > list.entries.size()) list.compact();
  if (!list.planned) list.replan();
  list.walking = true;
  list.grown = false;
  MomentWalk walk;
  walk.grown = &list.grown;
  std::size_t seg = 0, from = 0;
  // The component called last one at a time (in a register), else the one a loop called last.
  Component* single = nullptr;
  auto last = [&]() -> Component& { return single ? *single : *walk.last; };
  // After a throw, or a call that added to the list (whose storage may have moved), the walk
  // finds the last called component's place again by its order (nothing leaves the list mid-walk).
  auto resume = [&] {
    list.grown = false;
    if (!list.planned) list.replan();
    from = list.indexOf(last().order_) + 1;
    seg = list.segmentOf(from);
  };
  // The try block stays outside the loop: entering it costs nothing, and an error resumes the walk.
  while (seg < list.plan.size()) {
    try {
      for (; seg < list.plan.size(); ++seg) {
        const MomentList::Segment s = list.plan[seg];
        MomentEntry* at = list.entries.data() + std::max(from, s.begin);
        MomentEntry* const end = list.entries.data() + s.end;
        if (s.run) {
          single = nullptr;
          s.run(at, end, walk);
        } else {
          for (; at != end; ++at) {
            if (!(single = at->component)) [[unlikely]]
              continue;
            at->call(single);
            if (list.grown) [[unlikely]]
              break;
          }
        }
        if (list.grown) [[unlikely]] {
          resume();
          --seg;  // the loop's step goes back to the segment found
        }
      }
    } catch (const NullReferenceError& e) {
      logMomentError(last(), moment, e.what(), true);
      resume();
    } catch (const std::exception& e) {
      logMomentError(last(), moment, e.what(), false);
      resume();
    }
  }
  list.walking = false;
}

namespace {

// The function a component's moment ends up in, found once as it joins a list, so a walk calls
// it without first reading the component's class out of its memory (scattered over a large
// scene, that read is a cache miss per component). GCC names the final override itself, and
// classes whose moments compile to the same code share one call target, which the processor
// predicts; elsewhere the call goes through the class as usual.
template <void (Component::*Moment)()>
MomentCall resolveMoment(Component& c) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
  return reinterpret_cast<MomentCall>(c.*Moment);
#pragma GCC diagnostic pop
#else
  (void)c;
  return [](Component* x) { (x->*Moment)(); };
#endif
}

// For a component whose object is of a class derived from its registered one: the moment's
// override may be the derived class's, so it goes through the virtual call.
template <Moment M>
MomentEntry* runVirtual(MomentEntry* at, MomentEntry* end, MomentWalk& walk) {
  for (; at != end; ++at) {
    Component* c = at->component;
    if (!c) [[unlikely]]
      continue;
    walk.last = c;
    if constexpr (M == Moment::Frame) c->onFrame();
    else if constexpr (M == Moment::AfterFrame) c->onAfterFrame();
    else c->onPhysicsStep();
    if (*walk.grown) [[unlikely]]
      return at;
  }
  return at;
}

template <Moment M>
MomentRun runFor(const Component& c, MomentRun classRun) {
  return typeid(c) == c.type().cppType ? classRun : &runVirtual<M>;
}

// Fewer in a row go one call at a time: the loop's own call would cost as much.
constexpr std::size_t kShortestRow = 2;

}  // namespace

void Scene::MomentList::add(const MomentEntry& entry, MomentRun run, std::uint64_t order) {
  // A component joining ahead of a walk is not visited in this pass, as an earlier object
  // would not be; one joining after it is.
  grown = grown || walking;
  if (orders.empty() || orders.back() < order) {
    entries.push_back(entry);
    orders.push_back(order);
    runs.push_back(run);
    if (!planned) return;
    // At the end the plan grows in place: indices already planned keep their segments.
    const std::size_t i = entries.size() - 1;
    if (!plan.empty() && plan.back().run == run) {
      plan.back().end = i + 1;
    } else if (!plan.empty() && !plan.back().run && i - plan.back().begin + 1 >= kShortestRow &&
               std::all_of(runs.end() - kShortestRow, runs.end(), [run](MomentRun r) { return r == run; })) {
      plan.back().end = i + 1 - kShortestRow;
      if (plan.back().begin == plan.back().end) plan.pop_back();
      plan.push_back({i + 1 - kShortestRow, i + 1, run});
    } else if (!plan.empty() && !plan.back().run) {
      plan.back().end = i + 1;
    } else {
      plan.push_back({i, i + 1, nullptr});
    }
    return;
  }
  std::size_t i = indexOf(order);
  if (i < orders.size() && orders[i] == order) {
    // Its own old place (of its own class), left empty when it stopped.
    if (!entries[i].component) --holes;
    entries[i] = entry;
    return;
  }
  const auto at = static_cast<std::ptrdiff_t>(i);
  entries.insert(entries.begin() + at, entry);
  orders.insert(orders.begin() + at, order);
  runs.insert(runs.begin() + at, run);
  planned = false;
}

std::size_t Scene::MomentList::indexOf(std::uint64_t order) const {
  return static_cast<std::size_t>(std::lower_bound(orders.begin(), orders.end(), order) - orders.begin());
}

void Scene::MomentList::remove(const Component& c) {
  std::size_t i = indexOf(c.order_);
  if (i == entries.size() || entries[i].component != &c) return;
  entries[i].component = nullptr;
  ++holes;
}

void Scene::MomentList::compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].component) continue;
    entries[kept] = entries[i];
    orders[kept] = orders[i];
    runs[kept] = runs[i];
    ++kept;
  }
  entries.resize(kept);
  orders.resize(kept);
  runs.resize(kept);
  holes = 0;
  planned = false;
}

void Scene::MomentList::replan() {
  plan.clear();
  for (std::size_t i = 0, n = entries.size(); i < n;) {
    std::size_t j = i + 1;
    while (j < n && runs[j] == runs[i]) ++j;
    if (j - i >= kShortestRow) plan.push_back({i, j, runs[i]});
    else if (!plan.empty() && !plan.back().run) plan.back().end = j;
    else plan.push_back({i, j, nullptr});
    i = j;
  }
  planned = true;
}

std::size_t Scene::MomentList::segmentOf(std::size_t i) const {
  auto it = std::upper_bound(plan.begin(), plan.end(), i, [](std::size_t x, const Segment& s) { return x < s.end; });
  return static_cast<std::size_t>(it - plan.begin());
}

void Scene::enlist(Component& c) {
  if (c.running_ || c.destroyed_ || c.owner_->destroyed_) return;
  c.running_ = true;
  const ComponentType& t = *c.type_;
  if (t.frameRun)
    frameList_.add({&c, resolveMoment<&Component::onFrame>(c)}, runFor<Moment::Frame>(c, t.frameRun), c.order_);
  if (t.afterFrameRun)
    afterFrameList_.add({&c, resolveMoment<&Component::onAfterFrame>(c)},
                        runFor<Moment::AfterFrame>(c, t.afterFrameRun), c.order_);
  if (t.physicsRun)
    physicsList_.add({&c, resolveMoment<&Component::onPhysicsStep>(c)}, runFor<Moment::PhysicsStep>(c, t.physicsRun),
                     c.order_);
}

void Scene::delist(Component& c) {
  if (!c.running_) return;
  c.running_ = false;
  if (c.type_->frameRun) frameList_.remove(c);
  if (c.type_->afterFrameRun) afterFrameList_.remove(c);
  if (c.type_->physicsRun) physicsList_.remove(c);
}

void Scene::indexComponent(Component& c) {
  TypeBucket*& b = bucketOf_[c.type_];
  if (!b) {
    b = buckets_.emplace_back(std::make_unique<TypeBucket>()).get();
    b->type = c.type_;
    // Queries already asked learn of the new class from this first instance.
    for (auto& [cls, q] : queries_)
      if (q.test(&c)) q.buckets.push_back(b);
  }
  auto& m = b->members;
  if (m.empty() || m.back()->order_ < c.order_) m.push_back(&c);
  else
    m.insert(std::lower_bound(m.begin(), m.end(), c.order_,
                              [](const Component* x, std::uint64_t o) { return x->order_ < o; }),
             &c);
}

void Scene::collectOfType(std::type_index cls, bool (*test)(const Component*), bool firstOnly,
                          std::vector<Component*>& out) const {
  auto [it, fresh] = queries_.try_emplace(cls);
  TypeQuery& q = it->second;
  if (fresh) {
    q.test = test;
    for (const auto& b : buckets_) {
      // A class whose components are all gone is asked through a fresh one.
      std::unique_ptr<Component> probe;
      const Component* sample = b->members.empty() ? (probe = b->type->create()).get() : b->members.front();
      if (test(sample)) q.buckets.push_back(b.get());
    }
  }
  auto usable = [](const Component* c) {
    return c->isAlive() && !c->destroyed_ && c->owner_->activeInHierarchy() && !c->owner_->destroyed_;
  };
  if (firstOnly) {
    const Component* best = nullptr;
    for (const TypeBucket* b : q.buckets)
      for (Component* c : b->members) {
        if (best && c->order_ > best->order_) break;
        if (usable(c)) {
          best = c;
          break;
        }
      }
    if (best) out.push_back(const_cast<Component*>(best));
    return;
  }
  for (const TypeBucket* b : q.buckets)
    for (Component* c : b->members)
      if (usable(c)) out.push_back(c);
  if (q.buckets.size() > 1)
    std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
}

void Scene::guarded(Component& c, const char* moment, void (Component::*fn)()) {
  try {
    (c.*fn)();
  } catch (const NullReferenceError& e) {
    logMomentError(c, moment, e.what(), true);
  } catch (const std::exception& e) {
    logMomentError(c, moment, e.what(), false);
  }
}

void Scene::guarded(Component& c, const char* moment, const std::function<void()>& call) {
  try {
    call();
  } catch (const NullReferenceError& e) {
    logMomentError(c, moment, e.what(), true);
  } catch (const std::exception& e) {
    logMomentError(c, moment, e.what(), false);
  }
}

void Scene::logMomentError(Component& c, const char* moment, const char* what, bool nullReference) {
  // Once per object, component and moment: a broken onFrame would otherwise log every frame.
  const std::string where = c.sceneObject().path() + " (" + c.type().name + "." + moment + ")";
  engine_->log().errorOnce(
      where, std::string(nullReference ? "NullReferenceException in " : "error in ") + where + ": " + what);
}

}  // namespace snow

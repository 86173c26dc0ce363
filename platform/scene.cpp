#include "platform/scene.h"

#include <algorithm>

#include "platform/component_type.h"
#include "platform/content/scene_plan.h"
#include "platform/engine.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene_manager.h"

namespace snow {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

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
  objects_.push_back(std::move(o));
  structureChanged();
  ref.live_ = live_ && holds_ == 0;
  if (holds_ > 0) {
    ref.held_ = true;
    held_.push_back(&ref);
  }
  if (parent)
    ref.transform().setParent(&parent->transform(), false);
  else
    ref.refreshActive();
  return ref;
}

void Scene::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  std::vector<SceneObject*> all;
  object.collectDown(all, true);
  for (SceneObject* o : all) o->destroyed_ = true;
  pendingDestroy_ = true;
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
}

void Scene::activateComponent(Component& c) {
  if (c.activated_ || c.destroyed_) return;
  c.activated_ = true;
  guarded(c, "onActivate", &Component::onActivate);
  queueFirstFrame(c);
}

void Scene::deactivateComponent(Component& c) {
  if (!c.activated_) return;
  c.activated_ = false;
  guarded(c, "onDeactivate", &Component::onDeactivate);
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
  structureChanged();
  for (auto& o : objects_) {
    if (o->destroyed_) {
      destroyNow(*o);
      continue;
    }
    auto& cs = o->components_;
    for (auto& c : cs)
      if (c->destroyed_) retire(*c);
    std::erase_if(cs, [](const auto& c) { return !c->isAlive(); });
  }
  std::erase_if(firstFrameQueue_, [](Component* c) { return !c->isAlive() || c->destroyed_; });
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

void Scene::runFirstFrames() {
  // A first-frame moment may activate more components: they start in this same pass.
  for (std::size_t i = 0; i < firstFrameQueue_.size(); ++i) {
    Component* c = firstFrameQueue_[i];
    c->startQueued_ = false;
    if (c->started_ || c->destroyed_ || !c->activated_) continue;
    c->started_ = true;
    guarded(*c, "onFirstFrame", &Component::onFirstFrame);
  }
  firstFrameQueue_.clear();
}

namespace {
template <class Pick>
void walk(const std::vector<std::unique_ptr<SceneObject>>& objects, Pick pick) {
  std::size_t n = objects.size();
  for (std::size_t i = 0; i < n && i < objects.size(); ++i) {
    SceneObject& o = *objects[i];
    if (!o.activeInHierarchy() || o.isDestroyed()) continue;
    const auto& cs = o.components();
    std::size_t m = cs.size();
    for (std::size_t j = 0; j < m && j < cs.size(); ++j) pick(*cs[j]);
  }
}
}  // namespace

void Scene::runPhysicsSteps() {
  walk(objects_, [this](Component& c) {
    if (c.type_->hasPhysicsStep && c.activated_ && c.started_ && !c.destroyed_)
      guarded(c, "onPhysicsStep", &Component::onPhysicsStep);
  });
}

void Scene::stepPhysicsWorld(float dt) {
  if (physics_) physics_->step(dt);
}

PhysicsScene& Scene::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsScene>(*this, engine_->log());
  return *physics_;
}

void Scene::runFrame() {
  walk(objects_, [this](Component& c) {
    if (c.type_->hasFrame && c.activated_ && c.started_ && !c.destroyed_) guarded(c, "onFrame", &Component::onFrame);
  });
}

void Scene::runAfterFrame() {
  walk(objects_, [this](Component& c) {
    if (c.type_->hasAfterFrame && c.activated_ && c.started_ && !c.destroyed_)
      guarded(c, "onAfterFrame", &Component::onAfterFrame);
  });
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
  engine_->log().errorOnce(where, std::string(nullReference ? "NullReferenceException in " : "error in ") + where + ": " + what);
}

}  // namespace snow

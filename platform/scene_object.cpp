/*
 * Ties one transform and a list of components together and turns changes of switch or parent into
 * component moments. setActive and parentChanged both lead to refreshActive, which works out the
 * hierarchy state from the object's own switch and its parent's state, then recurses into the
 * children. attach indexes a new component and, on a live and active object, runs its creation and
 * activation at once.
 */
#include "platform/scene_object.h"

#include "platform/component_type.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace snow {

namespace {
// Room for this many components attached to one object over its life, in each order key.
constexpr int kComponentOrderBits = 24;
}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name_, bool rect) : name(std::move(name_)), scene_(&scene) {
  if (rect) transform_ = std::make_unique<RectTransform>(*this);
  else transform_ = std::make_unique<Transform>(*this);
}

SceneObject::~SceneObject() {
  components_.clear();
  transform_.reset();
}

RectTransform* SceneObject::rectTransform() const { return transform_->asRect(); }

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive();
}

void SceneObject::parentChanged() {
  scene_->structureChanged();
  refreshActive();
}

void SceneObject::refreshActive() {
  // Before the object is live its switch is only recorded, and no moments run.
  if (!live_ || destroyed_) return;
  Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->sceneObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    // Stored before any moment runs, so a moment that calls setActive again compares against the
    // new state and the loop below sees the result.
    activeInHierarchy_ = now;
    scene_->structureChanged();
    Scene& s = *scene_;
    if (now) {
      // Creation then activation, component by component; a component may switch its own object off.
      for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (!c.created_) {
          // Set before the call, so a nested refresh cannot run onCreate twice.
          c.created_ = true;
          s.guarded(c, "onCreate", &Component::onCreate);
        }
        if (activeInHierarchy_ && c.enabled_) s.activateComponent(c);
      }
    } else {
      // Disabled components lose their routines here too.
      for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        s.engine().scheduler().stopRoutines(c);
        s.deactivateComponent(c);
      }
    }
  }
  // Children follow this object's new state (copy: a moment may re-parent).
  std::vector<Transform*> kids = transform_->children();
  for (Transform* k : kids) k->sceneObject().refreshActive();
}

Component& SceneObject::addComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.create();
  Component& ref = *c;
  attach(std::move(c), type);
  return ref;
}

Component& SceneObject::addComponentOf(std::type_index cppType) {
  const ComponentType* t = scene_->registry().find(cppType);
  if (!t) throw std::logic_error("component class " + std::string(cppType.name()) + " is not registered");
  return addComponent(*t);
}

// With object order 3 and nextComponent_ 1 the key is (3 << 24) | 1 = 50331649, above every key of
// object 2 while nextComponent_ stays below 2^24.
void SceneObject::attach(std::unique_ptr<Component> c, const ComponentType& type) {
  c->owner_ = this;
  c->type_ = &type;
  // Components go in scene order: their object's creation, then their own attachment.
  c->order_ = (order_ << kComponentOrderBits) | nextComponent_++;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->indexComponent(ref);
  scene_->componentChanged(ref);
  // Otherwise creation waits for refreshActive to find the object active.
  if (live_ && activeInHierarchy_) {
    ref.created_ = true;
    scene_->guarded(ref, "onCreate", &Component::onCreate);
    if (activeInHierarchy_ && ref.enabled_) scene_->activateComponent(ref);
  }
}

Component* SceneObject::findComponent(std::string_view typeName) const {
  // An exact class name wins, even over a derived component attached earlier.
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type_->name == typeName) return c.get();
  // A base class name finds a derived component too.
  if (const ComponentType* t = scene_->registry().find(typeName))
    for (const auto& c : components_)
      if (!c->destroyed_ && t->isInstance(c.get())) return c.get();
  return nullptr;
}

void SceneObject::collectDown(std::vector<SceneObject*>& out, bool includeInactive) const {
  // An inactive object hides its whole subtree, but one not yet live is still collected.
  if (!includeInactive && !activeInHierarchy_ && live_) return;
  out.push_back(const_cast<SceneObject*>(this));
  for (Transform* k : transform_->children()) k->sceneObject().collectDown(out, includeInactive);
}

// Built from the leaf upwards: "Knob", "Panel/Knob", "Canvas/Panel/Knob".
std::string SceneObject::path() const {
  std::string p = name;
  for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->sceneObject().name + "/" + p;
  return p;
}

}  // namespace snow

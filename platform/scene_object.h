#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace snow {

class ComponentType;
class Scene;

/// A thing in a scene: a name, a tag, a layer, an active flag, a transform and components.
class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name, bool rect = false);
  ~SceneObject() override;

  std::string name;
  std::string tag;
  int layer = 0;

  Scene& scene() const { return *scene_; }
  Transform& transform() const { return *transform_; }
  /// The rect transform of a user-interface object, or nullptr.
  RectTransform* rectTransform() const;

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and all its parents.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool isDestroyed() const { return destroyed_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component& addComponent(const ComponentType& type);
  /// Adds a component of a registered C++ class.
  Component& addComponentOf(std::type_index cppType);
  template <class T>
  T& addComponent();
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  /// First T here or below, depth first; inactive objects only with `includeInactive`.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  Component* findComponent(std::string_view typeName) const;

  /// "Canvas/Panel/Button": this object's path from its root.
  std::string path() const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  void parentChanged();
  /// Recomputes the hierarchy flag here and below, running activation moments on change.
  void refreshActive();
  void attach(std::unique_ptr<Component> c, const ComponentType& type);
  void collectDown(std::vector<SceneObject*>& out, bool includeInactive) const;

  Scene* scene_;
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool live_ = false;        // its scene is running: lifecycle moments fire
  bool held_ = false;        // made during an instancing hold, not yet released
  std::uint64_t order_ = 0;  // creation order in its scene
  std::uint32_t nextComponent_ = 0;
};

template <class T>
T& SceneObject::addComponent() {
  return static_cast<T&>(addComponentOf(std::type_index(typeid(T))));
}

template <class T>
T* SceneObject::getComponent() const {
  return Component::firstLive<T>(components_);
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  std::vector<SceneObject*> all;
  collectDown(all, includeInactive);
  for (SceneObject* o : all)
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<SceneObject*> all;
  collectDown(all, includeInactive);
  std::vector<T*> out;
  for (SceneObject* o : all)
    for (T* t : o->getComponents<T>()) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (Transform* t = transform_.get(); t; t = t->parent())
    if (T* c = t->sceneObject().getComponent<T>()) return c;
  return nullptr;
}

}  // namespace snow

#pragma once
// Objects that scenes create and destroy are reached through Ref<T>, never a bare pointer
// that could outlive them: a Ref to a destroyed object reads as empty.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace snow {

/// Thrown when code uses a reference that is empty or whose object was destroyed. The engine
/// catches it around every component callback, logs it and carries on with the frame.
class NullReferenceError : public std::runtime_error {
 public:
  explicit NullReferenceError(const std::string& what) : std::runtime_error(what) {}
};

struct LifeToken {
  bool alive = true;
};

/// Base of everything a Ref can point at: scene objects, transforms, components, assets.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }
  bool isAlive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 protected:
  friend class Scene;
  /// Destroyed objects read as empty through every Ref at once, before their memory goes.
  void markDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

std::string demangledTypeName(const std::type_info& info);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), life_(object ? object->lifeToken() : nullptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr when empty or destroyed.
  T* get() const { return ptr_ && life_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  T& deref() const {
    T* p = get();
    if (!p)
      throw NullReferenceError("a " + demangledTypeName(typeid(T)) +
                               " reference is not set or its object was destroyed");
    return *p;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

/// The referenced object, or a NullReferenceError naming the field, which the engine logs with
/// the object and component.
template <class T>
T& need(const Ref<T>& r, const char* field) {
  if (T* p = r.get()) return *p;
  throw NullReferenceError(std::string("field ") + field + " is not set or its object was destroyed");
}

}  // namespace snow

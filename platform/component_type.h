#pragma once
// What the engine knows of each component class: its fields (for content and scripts),
// the operations that scenes and scripts may call, and read-only values for scripts.
// Every class declares these once, in a static `describe(ClassBuilder<Self>&)`.
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace snow {

class Asset;
class RectTransform;
struct CallList;

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, ObjectRef, TransformRef, ComponentRef, AssetRef, Calls, Array };
std::string_view fieldKindName(FieldKind kind);

/// How to reach one field of a component. The thunks are made by ClassBuilder for the
/// field's C++ type, so content and scripts can read and write it without knowing it.
struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  FieldKind elementKind = FieldKind::Int;  // for Array
  std::vector<std::string> enumNames;      // for Enum (and arrays of them)
  std::string refTypeName;                 // ComponentRef / AssetRef / TransformRef target, for messages
  std::function<void*(Component&)> address;
  // For ComponentRef / TransformRef / ObjectRef / AssetRef slots (scalar or array element):
  // stores the target when it is of the right kind and says whether it was.
  bool (*assignObject)(void* slot, Object* target) = nullptr;
  Object* (*readObject)(const void* slot) = nullptr;
  int (*getEnum)(const void* slot) = nullptr;
  void (*setEnum)(void* slot, int value) = nullptr;
  std::size_t (*arraySize)(const void* vec) = nullptr;
  void (*arrayResize)(void* vec, std::size_t n) = nullptr;
  void* (*arrayElement)(void* vec, std::size_t i) = nullptr;

  FieldKind slotKind() const { return kind == FieldKind::Array ? elementKind : kind; }
};

/// An operation a scene control or a script may call, with its arguments as text.
struct OperationInfo {
  std::string name;
  std::vector<FieldKind> params;
  std::function<void(Component&, const std::vector<std::string>&)> call;
};

/// A value that is not a field (a vehicle's speed, say) but that scripts may read.
struct ValueInfo {
  std::string name;
  std::function<std::string(const Component&)> read;
};

/// What a class's own check found wrong with one component's set-up.
struct FieldProblem {
  std::string field;  // "gearRatios", "extraRearWheels[1]"
  std::string message;
};

class ComponentType {
 public:
  std::string name;
  std::type_index cppType{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  bool (*isInstance)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<ValueInfo> values;
  /// Checks of a set-up that single values cannot show (a vehicle without wheels); run on a
  /// built scene by the content check.
  std::function<void(const Component&, std::vector<FieldProblem>&)> check;
  // Moments the class overrides: the engine only walks components that have work.
  bool hasFrame = false, hasAfterFrame = false, hasPhysicsStep = false;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  const ValueInfo* value(std::string_view n) const;
};

// --- text conversions shared by operations, content and scripts ----------------

std::optional<int> parseInt(std::string_view s);
std::optional<float> parseFloat(std::string_view s);
std::optional<bool> parseBool(std::string_view s);
std::string formatFloat(double v);
std::string formatVec(const float* v, int n);

template <class T>
struct ArgParser;
template <>
struct ArgParser<int> {
  static constexpr FieldKind kind = FieldKind::Int;
  static int parse(const std::string& s) {
    if (auto v = parseInt(s)) return *v;
    throw std::invalid_argument("\"" + s + "\" is not a whole number");
  }
};
template <>
struct ArgParser<float> {
  static constexpr FieldKind kind = FieldKind::Float;
  static float parse(const std::string& s) {
    if (auto v = parseFloat(s)) return *v;
    throw std::invalid_argument("\"" + s + "\" is not a number");
  }
};
template <>
struct ArgParser<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static bool parse(const std::string& s) {
    if (auto v = parseBool(s)) return *v;
    throw std::invalid_argument("\"" + s + "\" is not true or false");
  }
};
template <>
struct ArgParser<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static std::string parse(const std::string& s) { return s; }
};

// --- kinds by C++ type ------------------------------------------------------

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

template <class F>
constexpr FieldKind kindOf() {
  if constexpr (std::is_same_v<F, bool>) return FieldKind::Bool;
  else if constexpr (std::is_same_v<F, int>) return FieldKind::Int;
  else if constexpr (std::is_same_v<F, float>) return FieldKind::Float;
  else if constexpr (std::is_same_v<F, std::string>) return FieldKind::String;
  else if constexpr (std::is_same_v<F, Vec2>) return FieldKind::Vec2;
  else if constexpr (std::is_same_v<F, Vec3>) return FieldKind::Vec3;
  else if constexpr (std::is_same_v<F, Color>) return FieldKind::Color;
  else if constexpr (std::is_enum_v<F>) return FieldKind::Enum;
  else if constexpr (std::is_same_v<F, CallList>) return FieldKind::Calls;
  else if constexpr (IsRef<F>::value) {
    using T = typename IsRef<F>::Target;
    if constexpr (std::is_same_v<T, SceneObject>) return FieldKind::ObjectRef;
    else if constexpr (std::is_base_of_v<Transform, T>) return FieldKind::TransformRef;
    else if constexpr (std::is_base_of_v<Component, T>) return FieldKind::ComponentRef;
    else {
      static_assert(std::is_base_of_v<Asset, T>, "Ref field to something content cannot name");
      return FieldKind::AssetRef;
    }
  } else if constexpr (IsVector<F>::value) return FieldKind::Array;
  else static_assert(sizeof(F) == 0, "field type the content loader does not know");
}

template <class F>
void fillSlotThunks(FieldInfo& info) {
  if constexpr (IsRef<F>::value) {
    using T = typename IsRef<F>::Target;
    info.refTypeName = demangledTypeName(typeid(T));
    info.assignObject = [](void* slot, Object* target) {
      T* t = dynamic_cast<T*>(target);
      if (target && !t) return false;
      *static_cast<Ref<T>*>(slot) = Ref<T>(t);
      return true;
    };
    info.readObject = [](const void* slot) -> Object* { return static_cast<const Ref<T>*>(slot)->get(); };
  } else if constexpr (std::is_enum_v<F>) {
    info.getEnum = [](const void* slot) { return static_cast<int>(*static_cast<const F*>(slot)); };
    info.setEnum = [](void* slot, int v) { *static_cast<F*>(slot) = static_cast<F>(v); };
  }
}

/// Collects what a component class declares about itself.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ComponentType& type) : type_(type) {}

  /// A field that content sets and scripts read. `enumNames` names the values of an enum field in order.
  template <class F, class Owner>
    requires std::is_base_of_v<Owner, C>
  ClassBuilder& field(std::string name, F Owner::*member, std::vector<std::string> enumNames = {}) {
    FieldInfo info;
    info.name = std::move(name);
    info.kind = kindOf<F>();
    info.enumNames = std::move(enumNames);
    info.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    if constexpr (IsVector<F>::value) {
      using E = typename IsVector<F>::Element;
      info.elementKind = kindOf<E>();
      fillSlotThunks<E>(info);
      info.arraySize = [](const void* v) { return static_cast<const F*>(v)->size(); };
      info.arrayResize = [](void* v, std::size_t n) { static_cast<F*>(v)->resize(n); };
      info.arrayElement = [](void* v, std::size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
    } else {
      fillSlotThunks<F>(info);
    }
    type_.fields.push_back(std::move(info));
    return *this;
  }

  /// An operation with text-convertible arguments (int, float, bool, std::string).
  template <class Owner, class... A>
    requires std::is_base_of_v<Owner, C>
  ClassBuilder& operation(std::string name, void (Owner::*fn)(A...)) {
    OperationInfo info;
    info.name = std::move(name);
    info.params = {ArgParser<std::decay_t<A>>::kind...};
    info.call = [fn, n = info.name](Component& c, const std::vector<std::string>& args) {
      if (args.size() != sizeof...(A))
        throw std::invalid_argument(n + " takes " + std::to_string(sizeof...(A)) + " argument(s), got " +
                                    std::to_string(args.size()));
      callWith(static_cast<C&>(c), fn, args, std::index_sequence_for<A...>{});
    };
    type_.operations.push_back(std::move(info));
    return *this;
  }

  /// A check of the whole set-up, for the content check (see ComponentType::check).
  template <class F>
  ClassBuilder& check(F fn) {
    type_.check = [fn](const Component& c, std::vector<FieldProblem>& problems) { fn(static_cast<const C&>(c), problems); };
    return *this;
  }

  /// A read-only value for scripts; `read` returns a number or text.
  template <class G>
  ClassBuilder& value(std::string name, G read) {
    ValueInfo info;
    info.name = std::move(name);
    info.read = [read](const Component& c) -> std::string {
      auto v = read(static_cast<const C&>(c));
      if constexpr (std::is_same_v<decltype(v), bool>) return v ? "true" : "false";
      else if constexpr (std::is_arithmetic_v<decltype(v)>) return formatFloat(static_cast<double>(v));
      else return std::string(v);
    };
    type_.values.push_back(std::move(info));
    return *this;
  }

 private:
  template <class Owner, class... A, std::size_t... I>
  static void callWith(C& c, void (Owner::*fn)(A...), const std::vector<std::string>& args, std::index_sequence<I...>) {
    (c.*fn)(ArgParser<std::decay_t<A>>::parse(args[I])...);
  }
  ComponentType& type_;
};

template <class T>
concept Describable = requires(ClassBuilder<T>& b) { T::describe(b); };

/// The component classes an engine can create, by name.
class ComponentRegistry {
 public:
  template <class T>
  ComponentType& add(std::string name) {
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->cppType = std::type_index(typeid(T));
    type->create = [] { return std::make_unique<T>(); };
    type->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    type->hasFrame = !std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>;
    type->hasAfterFrame = !std::is_same_v<decltype(&T::onAfterFrame), decltype(&Component::onAfterFrame)>;
    type->hasPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>;
    if constexpr (Describable<T>) {
      ClassBuilder<T> b(*type);
      T::describe(b);
    }
    return insert(std::move(type));
  }

  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index cppType) const;
  template <class T>
  const ComponentType& typeOf() const {
    const ComponentType* t = find(std::type_index(typeid(T)));
    if (!t) throw std::logic_error("component class " + demangledTypeName(typeid(T)) + " is not registered");
    return *t;
  }
  std::vector<const ComponentType*> all() const;

 private:
  ComponentType& insert(std::unique_ptr<ComponentType> type);
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byCpp_;
};

/// Reads a field, or a part of one (`localPosition.y`), as text; nullopt when there is none.
std::optional<std::string> readFieldText(Component& c, const FieldInfo& field, std::string_view part = {});

}  // namespace snow

#pragma once
// What the engine knows of each component class: its fields (for content and scripts),
// the operations that scenes and scripts may call, and read-only values for scripts.
// Every class declares these once, in a static `describe(ClassBuilder<Self>&)`.
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/moment_run.h"
#include "platform/ref.h"
#include "platform/render/shader_kind.h"
#include "platform/scene_object.h"

namespace snow {

class Asset;
class AssetType;
class AssetRegistry;
class RectTransform;
struct CallList;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Enum,
  ObjectRef,
  TransformRef,
  ComponentRef,
  AssetRef,
  Calls,
  Array,
  Map,
  Record
};
std::string_view fieldKindName(FieldKind kind);

/// What content must hold for a field, checked by the content check with file, object and field.
/// Numeric bounds and `oneOf` hold for each element of a list; `nonEmpty` for the list itself.
struct FieldRules {
  bool required = false;  // a reference (or each reference of a list) names something
  bool nonEmpty = false;  // a text or list has at least one element
  std::optional<double> minimum, maximum;
  std::vector<std::string> oneOf;  // allowed texts (or whole numbers written as text)
};

/// Constraints for `ClassBuilder::field`: `.field("price", &C::price, rule::minimum(0))`.
namespace rule {
inline FieldRules required() {
  FieldRules r;
  r.required = true;
  return r;
}
inline FieldRules nonEmpty() {
  FieldRules r;
  r.nonEmpty = true;
  return r;
}
inline FieldRules minimum(double v) {
  FieldRules r;
  r.minimum = v;
  return r;
}
inline FieldRules maximum(double v) {
  FieldRules r;
  r.maximum = v;
  return r;
}
inline FieldRules range(double lo, double hi) {
  FieldRules r;
  r.minimum = lo;
  r.maximum = hi;
  return r;
}
inline FieldRules oneOf(std::vector<std::string> values) {
  FieldRules r;
  r.oneOf = std::move(values);
  return r;
}
}  // namespace rule

struct RecordInfo;

/// A member pointer kept as bytes beside a function made for its types, so one plain function per
/// field replaces a std::function (whose machinery every component's source compiled again).
template <class Signature>
struct MemberThunk;
template <class R, class... A>
struct MemberThunk<R(A...)> {
  R (*fn)(const unsigned char* member, A... args) = nullptr;
  alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)]{};

  template <class M>
  static MemberThunk make(M m, R (*f)(const unsigned char*, A...)) {
    static_assert(sizeof(M) <= sizeof(MemberThunk::member), "member pointer larger than expected");
    MemberThunk t;
    t.fn = f;
    std::memcpy(t.member, &m, sizeof m);
    return t;
  }
  template <class M>
  static M load(const unsigned char* bytes) {
    M m;
    std::memcpy(&m, bytes, sizeof m);
    return m;
  }
  R operator()(A... args) const { return fn(member, args...); }
  explicit operator bool() const { return fn != nullptr; }
};

/// How to reach one field of a component or record, or (unnamed) one element of a list. The
/// thunks are made by ClassBuilder for the field's C++ type, so content and scripts can read
/// and write it without knowing it.
struct FieldInfo {
  // Out of line: the members' copies and destructors were compiled into every source.
  FieldInfo();
  FieldInfo(const FieldInfo&);
  FieldInfo(FieldInfo&&) noexcept;
  FieldInfo& operator=(const FieldInfo&);
  FieldInfo& operator=(FieldInfo&&) noexcept;
  ~FieldInfo();

  std::string name;
  FieldKind kind = FieldKind::Int;
  FieldKind elementKind = FieldKind::Int;  // for Array and Map: element->kind
  std::vector<std::string> enumNames;      // for Enum
  std::string refTypeName;                 // ComponentRef / AssetRef / TransformRef target, for messages
  FieldRules rules;
  /// The field inside its owner: the Component for a component's field, the record for a record's
  /// field; null for a list element.
  MemberThunk<void*(void*)> address;
  // For ComponentRef / TransformRef / ObjectRef / AssetRef slots: stores the target when it is of
  // the right kind and says whether it was; `accepts` only asks.
  bool (*assignObject)(void* slot, Object* target) = nullptr;
  bool (*accepts)(Object* target) = nullptr;
  Object* (*readObject)(const void* slot) = nullptr;
  int (*getEnum)(const void* slot) = nullptr;
  void (*setEnum)(void* slot, int value) = nullptr;
  // For Array and Map: the element's (a map's value's) description and the count of elements.
  std::shared_ptr<const FieldInfo> element;
  std::size_t (*arraySize)(const void* container) = nullptr;
  // For Array.
  void (*arrayResize)(void* vec, std::size_t n) = nullptr;
  void* (*arrayElement)(void* vec, std::size_t i) = nullptr;
  // For Map: keys in order, the value of a key (null when absent), the value made if absent.
  std::vector<std::string> (*mapKeys)(const void* map) = nullptr;
  void* (*mapFind)(void* map, std::string_view key) = nullptr;
  void* (*mapInsert)(void* map, const std::string& key) = nullptr;
  void (*mapClear)(void* map) = nullptr;
  // For Record.
  std::shared_ptr<const RecordInfo> record;

  /// The field's slot in component `c`.
  void* in(Component& c) const { return address(&c); }
};

/// A plain struct described with the same builder as a component: its fields in declared order.
struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  /// A record with its default values, for checks of fields content leaves out.
  std::shared_ptr<void> (*makeDefault)() = nullptr;
  const FieldInfo* field(std::string_view n) const;
};

/// Calls a member operation with its arguments as text; throws std::invalid_argument naming the
/// operation when the count or a value does not fit.
struct OperationCall {
  MemberThunk<void(Component&, const std::vector<std::string>&)> invoke;
  std::string name;
  std::size_t arity = 0;
  void operator()(Component& c, const std::vector<std::string>& args) const;
};

/// An operation a scene control or a script may call, with its arguments as text.
struct OperationInfo {
  OperationInfo();
  OperationInfo(const OperationInfo&);
  OperationInfo(OperationInfo&&) noexcept;
  ~OperationInfo();
  std::string name;
  std::vector<FieldKind> params;
  OperationCall call;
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
  ComponentType();
  ~ComponentType();
  std::string name;
  std::type_index cppType{typeid(void)};
  std::unique_ptr<Component> (*create)() = nullptr;
  bool (*isInstance)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<ValueInfo> values;
  /// Checks of a set-up that single values cannot show (a vehicle without wheels); run on a
  /// built scene by the content check.
  std::function<void(const Component&, std::vector<FieldProblem>&)> check;
  // The loops of the moments the class overrides (null: it does not): the engine only walks
  // components that have work.
  MomentRun frameRun = nullptr, afterFrameRun = nullptr, physicsRun = nullptr;
  /// Part of the user interface: see UserInterfacePart.
  bool userInterface = false;

  const FieldInfo* field(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  const ValueInfo* value(std::string_view n) const;
  void addOperation(OperationInfo&& op);
  void addValue(ValueInfo&& value);
};

// Text conversions shared by operations, content and scripts.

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

// Field kinds by C++ type.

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
/// Named values; content writes them as a JSON object. Transparent, so lookups take views.
template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<std::map<std::string, T, std::less<>>> : std::true_type {
  using Element = T;
};

template <class C>
class ClassBuilder;

/// A component class or a record that describes its fields.
template <class T>
concept Describable = requires(ClassBuilder<T>& b) {
  T::describe(b);
};
/// A plain struct content may hold as a field value (a record).
template <class T>
concept RecordType = Describable<T> && !std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>;
/// An enum whose names are declared once beside it, found by argument-dependent lookup:
///   enum class Licences { B, H, E, C };
///   inline std::vector<std::string> enumNames(Licences) { return {"B", "H", "E", "C"}; }
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  enumNames(e);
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
  else if constexpr (IsMap<F>::value) return FieldKind::Map;
  else if constexpr (RecordType<F>) return FieldKind::Record;
  else static_assert(sizeof(F) == 0, "field type the content loader does not know");
}

void mergeRules(FieldRules& into, const FieldRules& more);

template <class R>
std::shared_ptr<const RecordInfo> describeRecord();

/// Sets an asset kind's whole-set-up check (see ClassBuilder::check).
void setAssetCheck(AssetType& type, std::function<void(const Asset&, std::vector<FieldProblem>&)> check);
class AssetFinish;
/// Sets an asset kind's finish step (see ClassBuilder::finish).
void setAssetFinish(AssetType& type, std::function<void(Asset&, AssetFinish&)> finish);

template <class F>
void describeSlot(FieldInfo& info);

/// A list's or map's element of C++ type E, described into `info`.
template <class E>
void describeElement(FieldInfo& info) {
  auto element = std::make_shared<FieldInfo>();
  describeSlot<E>(*element);
  info.elementKind = element->kind;
  info.element = std::move(element);
}

/// Fills `info`'s kind and thunks for a slot of C++ type F (recursively for lists and records).
template <class F>
void describeSlot(FieldInfo& info) {
  info.kind = kindOf<F>();
  if constexpr (IsRef<F>::value) {
    using T = typename IsRef<F>::Target;
    info.refTypeName = demangledTypeName(typeid(T));
    info.assignObject = [](void* slot, Object* target) {
      T* t = dynamic_cast<T*>(target);
      if (target && !t) return false;
      *static_cast<Ref<T>*>(slot) = Ref<T>(t);
      return true;
    };
    info.accepts = [](Object* target) { return dynamic_cast<T*>(target) != nullptr; };
    info.readObject = [](const void* slot) -> Object* { return static_cast<const Ref<T>*>(slot)->get(); };
  } else if constexpr (std::is_enum_v<F>) {
    info.getEnum = [](const void* slot) { return static_cast<int>(*static_cast<const F*>(slot)); };
    info.setEnum = [](void* slot, int v) { *static_cast<F*>(slot) = static_cast<F>(v); };
    if constexpr (NamedEnum<F>)
      for (const auto& n : enumNames(F{})) info.enumNames.emplace_back(n);
  } else if constexpr (IsVector<F>::value) {
    describeElement<typename IsVector<F>::Element>(info);
    info.arraySize = [](const void* v) { return static_cast<const F*>(v)->size(); };
    info.arrayResize = [](void* v, std::size_t n) { static_cast<F*>(v)->resize(n); };
    info.arrayElement = [](void* v, std::size_t i) -> void* { return &(*static_cast<F*>(v))[i]; };
  } else if constexpr (IsMap<F>::value) {
    describeElement<typename IsMap<F>::Element>(info);
    info.arraySize = [](const void* m) { return static_cast<const F*>(m)->size(); };
    info.mapKeys = [](const void* m) {
      std::vector<std::string> keys;
      for (const auto& [k, _] : *static_cast<const F*>(m)) keys.push_back(k);
      return keys;
    };
    info.mapFind = [](void* m, std::string_view key) -> void* {
      auto& map = *static_cast<F*>(m);
      auto it = map.find(key);
      return it == map.end() ? nullptr : &it->second;
    };
    info.mapInsert = [](void* m, const std::string& key) -> void* { return &(*static_cast<F*>(m))[key]; };
    info.mapClear = [](void* m) { static_cast<F*>(m)->clear(); };
  } else if constexpr (RecordType<F>) {
    info.record = describeRecord<F>();
  }
}

// The common slot kinds are made once, in component_type.cpp, not in every component's source.
extern template void describeSlot<bool>(FieldInfo&);
extern template void describeSlot<int>(FieldInfo&);
extern template void describeSlot<float>(FieldInfo&);
extern template void describeSlot<std::string>(FieldInfo&);
extern template void describeSlot<Vec2>(FieldInfo&);
extern template void describeSlot<Vec3>(FieldInfo&);
extern template void describeSlot<Color>(FieldInfo&);
extern template void describeSlot<CallList>(FieldInfo&);
extern template void describeSlot<std::vector<int>>(FieldInfo&);
extern template void describeSlot<std::vector<float>>(FieldInfo&);
extern template void describeSlot<std::vector<std::string>>(FieldInfo&);
extern template void describeSlot<std::vector<Vec2>>(FieldInfo&);
extern template void describeSlot<std::vector<Vec3>>(FieldInfo&);
extern template void describeSlot<std::vector<std::vector<int>>>(FieldInfo&);

/// The part of adding a field that does not depend on its type: enum names given at the field,
/// constraints merged, the field appended to `into`.
void addDescribedField(std::vector<FieldInfo>& into, FieldInfo&& info, std::vector<std::string>&& names,
                       std::initializer_list<FieldRules> rules);

/// Collects what a component class (or a record) declares about itself.
template <class C>
class ClassBuilder {
 public:
  /// For a component class.
  explicit ClassBuilder(ComponentType& type) : type_(&type), fields_(type.fields) {}
  /// For a record: only fields.
  explicit ClassBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
  /// For an asset kind: fields and a check.
  ClassBuilder(AssetType& type, std::vector<FieldInfo>& fields) : asset_(&type), fields_(fields) {}

  /// A field that content sets and scripts read, with constraints the content check enforces
  /// (`rule::required()`, `rule::minimum(0)`, ...).
  template <class F, class Owner, class... R>
  requires std::is_base_of_v<Owner, C> &&
      (std::is_same_v<R, FieldRules>&&...)ClassBuilder& field(std::string name, F Owner::*member, R... rules) {
    if constexpr (std::is_enum_v<F> && !NamedEnum<F>)
      static_assert(sizeof(F) == 0, "an enum field needs its names: enumNames(E) beside the enum, or listed here");
    if constexpr (IsVector<F>::value)
      if constexpr (std::is_enum_v<typename IsVector<F>::Element> && !NamedEnum<typename IsVector<F>::Element>)
        static_assert(sizeof(F) == 0, "a list of enums needs its names: enumNames(E) beside the enum, or listed here");
    if constexpr (IsMap<F>::value)
      if constexpr (std::is_enum_v<typename IsMap<F>::Element> && !NamedEnum<typename IsMap<F>::Element>)
        static_assert(sizeof(F) == 0, "a map of enums needs its names: enumNames(E) beside the enum, or listed here");
    return add<F>(std::move(name), member, {}, rules...);
  }
  /// An enum field whose names are listed here, in the enum's order.
  template <class F, class Owner, class... R>
  requires std::is_base_of_v<Owner, C> &&
      (std::is_same_v<R, FieldRules>&&...)ClassBuilder& field(std::string name, F Owner::*member,
                                                              std::vector<std::string> names, R... rules) {
    return add<F>(std::move(name), member, std::move(names), rules...);
  }

  /// An operation with text-convertible arguments (int, float, bool, std::string).
  template <class Owner, class... A>
  requires std::is_base_of_v<Owner, C> ClassBuilder& operation(std::string name, void (Owner::*fn)(A...)) {
    using Fn = void (Owner::*)(A...);
    using Thunk = MemberThunk<void(Component&, const std::vector<std::string>&)>;
    OperationInfo info;
    info.name = std::move(name);
    info.params = {ArgParser<std::decay_t<A>>::kind...};
    info.call.name = info.name;
    info.call.arity = sizeof...(A);
    info.call.invoke = Thunk::make(fn, [](const unsigned char* m, Component& c, const std::vector<std::string>& args) {
      callWith(static_cast<C&>(c), Thunk::template load<Fn>(m), args, std::index_sequence_for<A...>{});
    });
    component().addOperation(std::move(info));
    return *this;
  }

  /// A check of the whole set-up, for the content check (see ComponentType::check).
  template <class F>
  ClassBuilder& check(F fn) {
    if constexpr (std::is_base_of_v<Component, C>) {
      component().check = [fn](const Component& c, std::vector<FieldProblem>& problems) {
        fn(static_cast<const C&>(c), problems);
      };
    } else {
      if (!asset_) throw std::logic_error("a record declares no check; its owner's check sees it");
      setAssetCheck(*asset_, [fn](const Asset& a, std::vector<FieldProblem>& problems) {
        fn(static_cast<const C&>(a), problems);
      });
    }
    return *this;
  }

  /// For an asset kind: builds what its fields imply once they are read and checked (a texture's
  /// pixels, a mesh's triangles, a sound's samples), with the pack's files at hand.
  template <class F>
  ClassBuilder& finish(F fn) {
    if (!asset_) throw std::logic_error("only an asset kind has a finish step");
    setAssetFinish(*asset_, [fn](Asset& a, AssetFinish& f) { fn(static_cast<C&>(a), f); });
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
    component().addValue(std::move(info));
    return *this;
  }

 private:
  template <class F, class Owner, class... R>
  ClassBuilder& add(std::string name, F Owner::*member, std::vector<std::string> names, const R&... rules) {
    using Member = F Owner::*;
    using Thunk = MemberThunk<void*(void*)>;
    FieldInfo info;
    info.name = std::move(name);
    describeSlot<F>(info);
    if constexpr (std::is_base_of_v<Component, C>)
      info.address = Thunk::make(member, [](const unsigned char* m, void* owner) -> void* {
        return &(static_cast<C*>(static_cast<Component*>(owner))->*Thunk::template load<Member>(m));
      });
    else
      info.address = Thunk::make(member, [](const unsigned char* m, void* owner) -> void* {
        return &(static_cast<C*>(owner)->*Thunk::template load<Member>(m));
      });
    addDescribedField(fields_, std::move(info), std::move(names), {rules...});
    return *this;
  }
  ComponentType& component() {
    static_assert(std::is_base_of_v<Component, C>, "only component classes declare operations, values and checks");
    return *type_;
  }
  template <class Owner, class... A, std::size_t... I>
  static void callWith(C& c, void (Owner::*fn)(A...), const std::vector<std::string>& args, std::index_sequence<I...>) {
    (c.*fn)(ArgParser<std::decay_t<A>>::parse(args[I])...);
  }
  ComponentType* type_ = nullptr;
  AssetType* asset_ = nullptr;
  std::vector<FieldInfo>& fields_;
};

template <class R>
std::shared_ptr<const RecordInfo> describeRecord() {
  auto info = std::make_shared<RecordInfo>();
  info->name = demangledTypeName(typeid(R));
  if (auto colons = info->name.rfind("::"); colons != std::string::npos) info->name.erase(0, colons + 2);
  ClassBuilder<R> b(info->fields);
  R::describe(b);
  info->makeDefault = []() -> std::shared_ptr<void> { return std::make_shared<R>(); };
  return info;
}

/// The component classes an engine can create, by name, and the asset kinds its content may
/// define: the platform registers its own, and a game folder adds its kinds as it adds its
/// components (`registry.assets().add<VideoClip>(...)`).
class ComponentRegistry {
 public:
  ComponentRegistry();
  ~ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  template <class T>
  ComponentType& add(std::string name) {
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->cppType = std::type_index(typeid(T));
    type->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    type->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    type->userInterface = std::is_base_of_v<UserInterfacePart, T>;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>)
      type->frameRun = &runMoment<T, Moment::Frame>;
    if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), decltype(&Component::onAfterFrame)>)
      type->afterFrameRun = &runMoment<T, Moment::AfterFrame>;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
      type->physicsRun = &runMoment<T, Moment::PhysicsStep>;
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
  /// The input actions the registered classes read; each subsystem declares its own here.
  InputActions& inputActions() { return inputActions_; }
  const InputActions& inputActions() const { return inputActions_; }
  /// The shader kinds materials name; a folder adds the kinds its components draw with.
  ShaderRegistry& shaderKinds() { return shaderKinds_; }
  const ShaderRegistry& shaderKinds() const { return shaderKinds_; }

  AssetRegistry& assets() { return *assets_; }
  const AssetRegistry& assets() const { return *assets_; }

 private:
  ComponentType& insert(std::unique_ptr<ComponentType> type);
  InputActions inputActions_;
  ShaderRegistry shaderKinds_;
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byCpp_;
  std::unique_ptr<AssetRegistry> assets_;
};

/// Reads a field, or a part of one, as text; nullopt when there is none. Parts are joined by
/// '.': a vector's part (`localPosition.y`), a list's `length` or element (`QuestList.3`), a
/// record's field (`QuestList.3.Price`), a map's value by key (`floats._Snow`), to any depth.
std::optional<std::string> readFieldText(Component& c, const FieldInfo& field, std::string_view part = {});
/// The same for a slot described by `field` (a record's field or a list element).
std::optional<std::string> readSlotText(const FieldInfo& field, void* slot, std::string_view part);

}  // namespace snow

/*
 * Keeps the descriptions of component classes and turns field values into text. A class is
 * registered by filling a ComponentType through its builder, which hands each field to
 * `addDescribedField`, and then passing it to the registry, which owns it and finds it by name or
 * C++ type. To read a value, `readFieldText` gets the field's address in a component, and
 * `readSlotText` walks down a dotted path through lists, maps and records until a scalar is left
 * to format. The parsers return nullopt for text that does not fit as a whole.
 */
#include "platform/component_type.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/asset.h"
#include "platform/asset_type.h"
#include "platform/scene_object.h"

namespace snow {

// The demangler allocates its result with malloc, so it is copied and then released with free,
// which also accepts the null of a failed call. Only a leading "snow::" is removed; one inside
// template arguments stays.
std::string demangledTypeName(const std::type_info& info) {
  int status = 0;
  char* d = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : info.name();
  std::free(d);
  if (out.rfind("snow::", 0) == 0) out.erase(0, 6);
  return out;
}

std::string_view fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "vector2";
    case FieldKind::Vec3: return "vector3";
    case FieldKind::Color: return "colour";
    case FieldKind::Enum: return "enum";
    case FieldKind::ObjectRef: return "object reference";
    case FieldKind::TransformRef: return "transform reference";
    case FieldKind::ComponentRef: return "component reference";
    case FieldKind::AssetRef: return "asset reference";
    case FieldKind::Calls: return "call list";
    case FieldKind::Array: return "array";
    case FieldKind::Map: return "map";
    case FieldKind::Record: return "record";
  }
  return "?";
}

// Searches in declared order, so the first of two equal names wins. The pointer leads into the
// `fields` vector and does not survive a later addition that reallocates it.
const FieldInfo* ComponentType::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const FieldInfo* RecordInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

FieldInfo::FieldInfo() = default;
FieldInfo::FieldInfo(const FieldInfo&) = default;
FieldInfo::FieldInfo(FieldInfo&&) noexcept = default;
FieldInfo& FieldInfo::operator=(const FieldInfo&) = default;
FieldInfo& FieldInfo::operator=(FieldInfo&&) noexcept = default;
FieldInfo::~FieldInfo() = default;
OperationInfo::OperationInfo() = default;
OperationInfo::OperationInfo(const OperationInfo&) = default;
OperationInfo::OperationInfo(OperationInfo&&) noexcept = default;
OperationInfo::~OperationInfo() = default;
ComponentType::ComponentType() = default;
ComponentType::~ComponentType() = default;

// These match the `extern template` lines in the header, which stop other sources from
// instantiating the same types. A type listed there needs its line here too, or its users may fail
// to link.
template void describeSlot<bool>(FieldInfo&);
template void describeSlot<int>(FieldInfo&);
template void describeSlot<float>(FieldInfo&);
template void describeSlot<std::string>(FieldInfo&);
template void describeSlot<Vec2>(FieldInfo&);
template void describeSlot<Vec3>(FieldInfo&);
template void describeSlot<Color>(FieldInfo&);
template void describeSlot<CallList>(FieldInfo&);
template void describeSlot<std::vector<int>>(FieldInfo&);
template void describeSlot<std::vector<float>>(FieldInfo&);
template void describeSlot<std::vector<std::string>>(FieldInfo&);
template void describeSlot<std::vector<Vec2>>(FieldInfo&);
template void describeSlot<std::vector<Vec3>>(FieldInfo&);
template void describeSlot<std::vector<std::vector<int>>>(FieldInfo&);

void addDescribedField(std::vector<FieldInfo>& into, FieldInfo&& info, std::vector<std::string>&& names,
                       std::initializer_list<FieldRules> rules) {
  // Names listed at the field belong to the enum itself or to the elements of a list or map of
  // enums, one level deep. For other kinds they are dropped.
  if (!names.empty() && info.kind == FieldKind::Enum) {
    info.enumNames = std::move(names);
  } else if (!names.empty() && info.element && info.element->kind == FieldKind::Enum) {
    // The element description is shared and const, so the names go into a copy that replaces it.
    auto element = std::make_shared<FieldInfo>(*info.element);
    element->enumNames = std::move(names);
    info.element = std::move(element);
  }
  // Merged from left to right, so of two minimums the later one holds.
  for (const FieldRules& r : rules) mergeRules(info.rules, r);
  into.push_back(std::move(info));
}

void OperationCall::operator()(Component& c, const std::vector<std::string>& args) const {
  // The count must be checked before the thunk runs, because it indexes `args` by parameter
  // position without a bounds check. A value that does not parse throws before the member function
  // is entered.
  if (args.size() != arity)
    throw std::invalid_argument(name + " takes " + std::to_string(arity) + " argument(s), got " +
                                std::to_string(args.size()));
  invoke(c, args);
}

void ComponentType::addOperation(OperationInfo&& op) { operations.push_back(std::move(op)); }
void ComponentType::addValue(ValueInfo&& value) { values.push_back(std::move(value)); }

// The two flags can only be switched on, while a given bound or a non-empty `oneOf` replaces the
// earlier one: minimum 0 merged with minimum 5 gives 5, and two lists are not joined.
void mergeRules(FieldRules& into, const FieldRules& more) {
  into.required = into.required || more.required;
  into.nonEmpty = into.nonEmpty || more.nonEmpty;
  if (more.minimum) into.minimum = more.minimum;
  if (more.maximum) into.maximum = more.maximum;
  if (!more.oneOf.empty()) into.oneOf = more.oneOf;
}

const OperationInfo* ComponentType::operation(std::string_view n) const {
  for (const auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}
const ValueInfo* ComponentType::value(std::string_view n) const {
  for (const auto& v : values)
    if (v.name == n) return &v;
  return nullptr;
}

// Defined here, where AssetRegistry is a complete type; the header only declares it, and the
// unique_ptr needs the full type to create and delete it.
ComponentRegistry::ComponentRegistry() : assets_(std::make_unique<AssetRegistry>()) {}
ComponentRegistry::~ComponentRegistry() = default;

ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
  if (byName_.count(type->name)) throw std::logic_error("component class " + type->name + " registered twice");
  // Taken before the pointer is moved into `byName_`. The object itself stays where it is on the
  // heap, so this reference and the raw pointer in `byCpp_` remain valid as long as the registry
  // holds it.
  ComponentType& ref = *type;
  // One C++ class registered under two names keeps both names, but the lookup by C++ type then
  // gives the later one.
  byCpp_[ref.cppType] = &ref;
  byName_.emplace(ref.name, std::move(type));
  return ref;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(std::type_index cppType) const {
  auto it = byCpp_.find(cppType);
  return it == byCpp_.end() ? nullptr : it->second;
}

// The order is that of the names, since `byName_` is a sorted map, not the order of registration.
std::vector<const ComponentType*> ComponentRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (const auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

std::optional<int> parseInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "12a" stops at the 'a' and gives nullopt. So do a leading
  // space, a leading '+' and a number too large for int.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<float> parseFloat(std::string_view s) {
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", so the finite test is what turns those away.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(std::string_view s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  return std::nullopt;
}

std::string formatFloat(double v) {
  // Whole numbers skip the six-digit format below, which would turn 1234567 into "1.23457e+06".
  // The limit keeps the text to 15 digits and a sign, well within the buffer.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[32];
  // Six significant digits hide the noise of a float widened to double: 0.1f prints as "0.1".
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

std::string formatVec(const float* v, int n) {
  std::string out = "(";
  for (int i = 0; i < n; ++i) {
    if (i) out += ", ";
    out += formatFloat(v[i]);
  }
  return out + ")";
}

namespace {

// Scalars only: lists and records are walked by readSlotText.
std::optional<std::string> scalarText(const FieldInfo& f, void* slot, std::string_view part) {
  // Reads the members as consecutive floats from the first one, so the letters in `names` must
  // follow their order in memory. For a Vec3, "y" is at position 1 and gives v[1]; an unknown or
  // longer part gives nullopt.
  auto component = [&](const float* v, int n, std::string_view names) -> std::optional<std::string> {
    if (part.empty()) return formatVec(v, n);
    if (part.size() == 1)
      if (auto i = names.find(part[0]); i != std::string_view::npos && static_cast<int>(i) < n)
        return formatFloat(v[i]);
    return std::nullopt;
  };
  if (!part.empty() && f.kind != FieldKind::Vec2 && f.kind != FieldKind::Vec3 && f.kind != FieldKind::Color)
    return std::nullopt;
  switch (f.kind) {
    case FieldKind::Bool: return *static_cast<bool*>(slot) ? "true" : "false";
    case FieldKind::Int: return std::to_string(*static_cast<int*>(slot));
    case FieldKind::Float: return formatFloat(*static_cast<float*>(slot));
    case FieldKind::String: return *static_cast<std::string*>(slot);
    case FieldKind::Vec2: return component(&static_cast<Vec2*>(slot)->x, 2, "xy");
    case FieldKind::Vec3: return component(&static_cast<Vec3*>(slot)->x, 3, "xyz");
    case FieldKind::Color: return component(&static_cast<Color*>(slot)->r, 4, "rgba");
    case FieldKind::Enum: {
      int v = f.getEnum(slot);
      // A value outside the listed names, or an enum without names, is shown as its number.
      if (v >= 0 && static_cast<std::size_t>(v) < f.enumNames.size()) return f.enumNames[static_cast<std::size_t>(v)];
      return std::to_string(v);
    }
    case FieldKind::ObjectRef:
    case FieldKind::TransformRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef: {
      Object* o = f.readObject(slot);
      // The first cast that fits decides the text, and an unset reference reads "null" rather than
      // nullopt, which is kept for paths that lead nowhere.
      if (!o) return std::string("null");
      if (auto* so = dynamic_cast<SceneObject*>(o)) return so->path();
      if (auto* t = dynamic_cast<Transform*>(o)) return t->sceneObject().path();
      if (auto* c = dynamic_cast<Component*>(o)) return c->sceneObject().path() + ":" + c->type().name;
      if (auto* a = dynamic_cast<Asset*>(o)) return a->name();
      return std::string("?");
    }
    case FieldKind::Calls:
    case FieldKind::Array:
    case FieldKind::Map:
    case FieldKind::Record: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Each level uses up the path to the next dot and passes on the rest. For a list of records,
// "3.Price" splits into "3" and "Price": element 3 is found, then its field Price, which is read
// with an empty part. Without a dot, `head` is the whole part and `rest` is empty.
std::optional<std::string> readSlotText(const FieldInfo& field, void* slot, std::string_view part) {
  std::string_view head = part.substr(0, part.find('.'));
  std::string_view rest = head.size() < part.size() ? part.substr(head.size() + 1) : std::string_view{};
  if (field.kind == FieldKind::Array) {
    // "length", or "3" / "3.x" / "3.Price" for one element.
    std::size_t n = field.arraySize(slot);
    if (part.empty() || part == "length") return std::to_string(n);
    auto i = parseInt(head);
    // The sign is tested before the cast, as -1 would become a huge index, and the range here
    // because `arrayElement` does not check it.
    if (!i || *i < 0 || static_cast<std::size_t>(*i) >= n) return std::nullopt;
    return readSlotText(*field.element, field.arrayElement(slot, static_cast<std::size_t>(*i)), rest);
  }
  if (field.kind == FieldKind::Map) {
    // `best` below points into this copy of the keys, so it must outlive the search.
    std::vector<std::string> keys = field.mapKeys(slot);
    if (part.empty()) {
      // As a record: key and value, nested lists by their length.
      std::string out = "{";
      for (const std::string& k : keys) {
        auto text = readSlotText(*field.element, field.mapFind(slot, k), {});
        // `out` holds only "{" before the first entry, so a size above 1 means a comma is due. A
        // value without text, such as a call list, shows as "...".
        out += (out.size() > 1 ? ", " : "") + k + ": " + text.value_or("...");
      }
      return out + "}";
    }
    // A key may hold dots itself: the longest key the path starts with wins.
    const std::string* best = nullptr;
    // With the keys "a" and "a.b", the path "a.b.x" picks "a.b" and leaves "x". The test for a dot
    // or the end of the path keeps key "a" from matching "ab".
    for (const std::string& k : keys)
      if (part.starts_with(k) && (part.size() == k.size() || part[k.size()] == '.') &&
          (!best || k.size() > best->size()))
        best = &k;
    if (!best) return std::nullopt;
    std::string_view after = part.size() > best->size() ? part.substr(best->size() + 1) : std::string_view{};
    return readSlotText(*field.element, field.mapFind(slot, *best), after);
  }
  if (field.kind == FieldKind::Record) {
    if (part.empty()) {
      // The record's plain fields on one line; lists show their length.
      std::string out = "{";
      for (const FieldInfo& f : field.record->fields) {
        auto text = readSlotText(f, f.address(slot), {});
        out += (out.size() > 1 ? ", " : "") + f.name + ": " + text.value_or("...");
      }
      return out + "}";
    }
    const FieldInfo* f = field.record->field(head);
    if (!f) return std::nullopt;
    return readSlotText(*f, f->address(slot), rest);
  }
  return scalarText(field, slot, part);
}

std::optional<std::string> readFieldText(Component& c, const FieldInfo& field, std::string_view part) {
  // The slot must come from `in`, which passes a Component pointer: the thunk casts back from
  // exactly that type before it reaches the class's member.
  return readSlotText(field, field.in(c), part);
}

}  // namespace snow

/*
 * Compiles a parsed object tree into a flat plan in two passes: flatten numbers the objects, then
 * each component's fields are checked and turned into assignments, so a path may name an object
 * written further down. A field's value goes through expand, which follows includes, then
 * compileValue, which recurses into lists, maps and records through compileElement and hands
 * single values to compileSlot. Problems go to the error list shared through files_ while an empty
 * optional travels back up, so one run can report many mistakes. valueIncludes_ works as a stack:
 * whoever calls expand notes its size first and cuts it back once the value is compiled. scene_ is
 * set only while compile runs, and resolve needs it for paths that start at a scene root.
 */
#include "platform/content/scene_compiler.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/asset_type.h"
#include "platform/content/field_value.h"

namespace snow::content {

namespace {

// Longer operation lists are not spelled out in an "unknown operation" message.
constexpr std::size_t kListedOperationsMax = 12;

// Accepts whatever it is given, so that findAny is left with the name as its filter.
bool anyAsset(Object*) { return true; }

// "a.b"; a value read from a file of its own (a mesh file) starts with no path.
std::string joinField(const std::string& path, std::string_view name) {
  // An empty name leaves a trailing dot: "Spawner.wave" and "" give "Spawner.wave.", which
  // compileValue uses as the prefix for a record's keys.
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

// The library can only filter by a plain function, so try the asset kinds we know, then any
// asset of that name; the field's own assignObject decides which one fits.
std::vector<Asset*> assetsNamed(const AssetRegistry& kinds, const AssetLibrary& lib, const std::string& name) {
  // Kept in the order found and without duplicates, since the same asset can turn up under its
  // kind and again through findAny. assetRef names the first entry in its message when nothing
  // fits.
  std::vector<Asset*> out;
  auto note = [&](Asset* a) {
    if (a && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  };
  for (const auto& type : kinds.all()) note(lib.find(type->cppType, name));
  note(lib.findAny(name, anyAsset));
  return out;
}

// "Target" for a field of Ref<game::Target>: messages use the names content is written with.
std::string shortName(const std::string& typeName) {
  std::size_t colons = typeName.rfind("::");
  // For "game::Target" rfind gives 4, and skipping the two colons starts the result at 6,
  // "Target".
  return colons == std::string::npos ? typeName : typeName.substr(colons + 2);
}

std::string operationList(const ComponentType& type) {
  // An empty result simply ends the caller's message after the operation's name.
  if (type.operations.empty() || type.operations.size() > kListedOperationsMax) return {};
  std::string list;
  for (const auto& o : type.operations) list += (list.empty() ? "" : ", ") + o.name;
  return " (operations: " + list + ")";
}

}  // namespace

// The arguments are kept as references and a pointer, so they must outlive the compiler.
SceneCompiler::SceneCompiler(SourceFiles& files, const ComponentRegistry& registry, ScratchComponents& scratch,
                             const AssetLibrary& own, const AssetLibrary* shared)
    : files_(files), registry_(registry), scratch_(scratch), own_(own), shared_(shared) {}

ScenePlan SceneCompiler::compile(RawScene& scene) {
  // Set before any field is compiled, because resolve searches the roots through this pointer.
  scene_ = &scene;
  ScenePlan plan;
  std::vector<const RawObject*> order;
  // All roots are flattened before any field is looked at: a reference is stored as the target's
  // index, and that index is assigned here.
  for (const auto& r : scene.roots) flatten(*r, -1, plan, order);
  // flatten appends to order and to plan.objects together, so position i means the same object in
  // both.
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (const RawComponent& rc : order[i]->components) {
      // Each raw component gets a plan entry at the same position, even when some of its fields
      // fail. componentRef and call store positions in the raw list and rely on this match.
      ComponentPlan cp;
      cp.type = rc.type;
      cp.enabled = rc.enabled;
      std::vector<const FieldInfo*> written;
      for (const RawField& f : rc.fields) {
        compileField(f, *order[i], *rc.type, cp);
        // Recorded even when the value was rejected, so that a bad value is not reported a second
        // time as "required, but not set".
        written.push_back(f.info);
      }
      // The scratch instance supplies the defaults: a required field may be left out if the
      // component already fills it by itself.
      checkUnwritten(rc.type->fields, &scratch_.of(*rc.type), written,
                     Site{files_.label(order[i]->context->file), order[i]->path(), ""}, rc.type->name + ".");
      plan.objects[i].components.push_back(std::move(cp));
    }
  }
  scene_ = nullptr;
  return plan;
}

void SceneCompiler::flatten(RawObject& o, int parent, ScenePlan& plan, std::vector<const RawObject*>& order) {
  // The index is the size before the append, which numbers the tree depth first: a root gets 0,
  // its first child 1, that child's child 2, and the root's second child 3.
  o.index = static_cast<int>(plan.objects.size());
  // The plan is copied, not moved, because resolve and compileSlot still read name and rect from
  // the raw object later. The reference p is good only until the recursion below, where another
  // append may move the vector's storage, so p is filled in completely first.
  ObjectPlan& p = plan.objects.emplace_back(o.plan);
  p.parent = parent;
  if (o.context) p.file = files_.label(o.context->file);
  order.push_back(&o);
  for (const auto& c : o.children) flatten(*c, o.index, plan, order);
}

// Returns v itself or the value of the last file in the chain, as a pointer and not a copy. Files
// entered stay on valueIncludes_ after the return, so that includes nested inside the value are
// checked against them too.
const Json* SceneCompiler::expand(const Json& v, Site& site) {
  const Json* cur = &v;
  // A loop, since an included file may itself consist of nothing but another include.
  while (cur->is_object() && cur->contains("$include")) {
    if (cur->size() != 1) {
      files_.errors().add(site, "\"$include\" stands alone: no other keys beside it");
      return nullptr;
    }
    const Json& file = (*cur)["$include"];
    if (!file.is_string()) {
      files_.errors().add(site, "\"$include\" expects a file path, got " + describe(file));
      return nullptr;
    }
    auto norm = SourceFiles::normalize(file.get<std::string>());
    if (norm && std::find(valueIncludes_.begin(), valueIncludes_.end(), *norm) != valueIncludes_.end()) {
      std::string chain;
      // The chain starts at the earlier visit, not at the bottom of the stack: with a, b and c
      // open, including b again reads "b -> c -> b".
      for (auto it = std::find(valueIncludes_.begin(), valueIncludes_.end(), *norm); it != valueIncludes_.end(); ++it)
        chain += *it + " -> ";
      files_.errors().add(site, "include cycle: " + chain + *norm);
      return nullptr;
    }
    // The stack also holds the files of the enclosing values, so this limits nesting depth and not
    // how many includes a scene has in total.
    if (valueIncludes_.size() >= kMaxIncludeDepth) {
      files_.errors().add(site, "value includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
      return nullptr;
    }
    const Json* next = files_.load(file.get<std::string>(), site, "included file");
    if (!next) return nullptr;
    valueIncludes_.push_back(*norm);
    // Later errors in this value then name the file it is written in. The field's source context
    // does not change with it, so "./" paths inside an included value still start at the file root
    // of the object that owns the field.
    site.file = files_.label(*norm);
    cur = next;
  }
  return cur;
}

void SceneCompiler::compileField(const RawField& raw, const RawObject& owner, const ComponentType& type,
                                 ComponentPlan& out) {
  const FieldInfo& f = *raw.info;
  Site site{files_.label(raw.context->file), owner.path(), type.name + "." + f.name};
  // Noted before expand, which may push several files for one value.
  const std::size_t mark = valueIncludes_.size();
  const Json* v = expand(*raw.value, site);
  auto value = v ? compileValue(f, f.rules, type, *v, raw, site) : std::nullopt;
  // Without this cut a second field that includes the same file would be taken for a cycle.
  valueIncludes_.resize(mark);
  // A rejected value leaves no assignment behind; its error has been listed already.
  if (value) out.fields.push_back(Assignment{&f, std::move(*value)});
}

// Judges each unwritten field by what the defaults instance holds, so `defaults` must point to an
// object of the type that declares `fields`. It does not descend into the fields of a nested
// record.
void SceneCompiler::checkUnwritten(const std::vector<FieldInfo>& fields, void* defaults,
                                   const std::vector<const FieldInfo*>& written, const Site& at,
                                   const std::string& prefix) {
  for (const FieldInfo& f : fields) {
    if (!f.rules.required && !f.rules.nonEmpty) continue;
    // Compares addresses, not names: written must hold pointers to the elements of this same
    // vector.
    if (std::find(written.begin(), written.end(), &f) != written.end()) continue;
    void* slot = f.address(defaults);
    // Stays false for a required field whose kind offers no way to tell that it is empty, such as
    // one without readObject, and such a field is not reported.
    bool missing = false;
    if (f.rules.required && f.readObject) missing = f.readObject(slot) == nullptr;
    if (f.rules.nonEmpty && f.arraySize) missing = f.arraySize(slot) == 0;
    if (f.rules.nonEmpty && f.kind == FieldKind::String) missing = static_cast<std::string*>(slot)->empty();
    if (!missing) continue;
    Site site = at;
    site.field = prefix + f.name;
    files_.errors().add(site, "required, but not set");
  }
}

// The empty RawField carries no source context, hence the ban on fields that name scene objects. v
// goes straight to compileValue, so an include is followed for the elements inside it but not for
// v itself.
std::optional<SlotValue> SceneCompiler::compileDetached(const FieldInfo& f, const Json& v, const Site& site) {
  ComponentType owner;
  owner.name = f.name;
  const RawField raw;
  return compileValue(f, f.rules, owner, v, raw, site);
}

std::optional<SlotValue> SceneCompiler::compileElement(const FieldInfo& f, const FieldRules& rules,
                                                       const ComponentType& owner, const Json& v, const RawField& raw,
                                                       Site at) {
  // An element may be an include of its own; the include chain ends with it.
  const std::size_t mark = valueIncludes_.size();
  // `at` is this call's own copy, so the file name that expand writes into it does not leak to the
  // neighbouring elements.
  const Json* e = expand(v, at);
  auto value = e ? compileValue(f, rules, owner, *e, raw, at) : std::nullopt;
  valueIncludes_.resize(mark);
  return value;
}

std::optional<SlotValue> SceneCompiler::compileValue(const FieldInfo& f, const FieldRules& rules,
                                                     const ComponentType& owner, const Json& v, const RawField& raw,
                                                     const Site& site) {
  // Lists, maps and records are taken apart here and return early; what remains is a single value,
  // compiled first and then held against the rules.
  ErrorList& errors = files_.errors();
  if (f.kind == FieldKind::Array || f.kind == FieldKind::Map) {
    const bool isMap = f.kind == FieldKind::Map;
    if (isMap ? !v.is_object() : !v.is_array()) {
      errors.add(site, std::string(isMap ? "expected an object of named values {\"name\": value, ...}, got "
                                         : "expected an array, got ") +
                           describe(v));
      return std::nullopt;
    }
    if (rules.nonEmpty && v.empty()) {
      errors.add(site, "must not be empty");
      return std::nullopt;
    }
    // The container's own constraints hold for each element, but for its count.
    FieldRules each = rules;
    // A nonEmpty list of strings may therefore hold an empty string, while a minimum of 0 still
    // rejects the -2 in [1, -2], reported at "[1]". The elements are checked with these rules of
    // the container, not with rules of the element's own FieldInfo.
    each.nonEmpty = false;
    ListValue list;
    MapValue map;
    bool ok = true;
    std::size_t index = 0;
    // Every bad element is worth its own line, so keep going after one fails.
    for (const auto& [key, element] : v.items()) {
      Site at = site;
      if (!isMap) {
        // Counts failed elements as well, so the number in the message matches the position in the
        // file.
        at.field += "[" + std::to_string(index++) + "]";
      } else if (key.empty()) {
        errors.add(site, "a value's name cannot be empty");
        ok = false;
        continue;
      } else {
        at.field = joinField(site.field, key);
      }
      auto value = compileElement(*f.element, each, owner, element, raw, at);
      if (!value) {
        ok = false;
      } else if (isMap) {
        // Key and value are added together and only on success, which keeps the two vectors
        // parallel.
        map.keys.push_back(key);
        map.values.push_back(std::move(*value));
      } else {
        list.items.push_back(std::move(*value));
      }
    }
    // One bad element drops the whole container; a shortened list would shift the positions of the
    // rest.
    if (!ok) return std::nullopt;
    return isMap ? SlotValue(std::move(map)) : SlotValue(std::move(list));
  }
  if (f.kind == FieldKind::Record) {
    const RecordInfo& record = *f.record;
    if (!v.is_object()) {
      errors.add(site, "expected a " + record.name + " record {...}, got " + describe(v));
      return std::nullopt;
    }
    std::vector<std::string_view> names;
    for (const FieldInfo& rf : record.fields) names.push_back(rf.name);
    // Whether checkKeys found a stray key is read off the error count. The record then fails, but
    // its known fields are still checked so that their errors show up in the same run.
    const std::size_t before = errors.count();
    checkKeys(v, names, errors, site, joinField(site.field, ""));
    RecordValue out;
    std::vector<const FieldInfo*> written;
    bool ok = errors.count() == before;
    // Declared order, whatever order the file uses.
    for (const FieldInfo& rf : record.fields) {
      auto it = v.find(rf.name);
      if (it == v.end()) continue;
      // Noted before compiling, for the same reason as in compile: a rejected field still counts
      // as written.
      written.push_back(&rf);
      Site at = site;
      at.field = joinField(site.field, rf.name);
      // Unlike a list's elements, a record's field follows its own rules, not those of the field
      // that holds the record.
      auto value = compileElement(rf, rf.rules, owner, *it, raw, at);
      if (!value) {
        ok = false;
        continue;
      }
      out.fields.push_back(&rf);
      out.values.push_back(std::move(*value));
    }
    // A fresh default record, kept alive by this pointer while checkUnwritten reads its slots.
    std::shared_ptr<void> defaults = record.makeDefault();
    // Counted anew, since the fields above may have added errors that ok already accounts for.
    const std::size_t beforeUnwritten = errors.count();
    checkUnwritten(record.fields, defaults.get(), written, site, joinField(site.field, ""));
    if (!ok || errors.count() != beforeUnwritten) return std::nullopt;
    return SlotValue(std::move(out));
  }
  // compileSlot lists its own errors, so an empty result is passed on without another message.
  auto value = compileSlot(f, f.kind, owner, v, raw, site);
  if (!value) return std::nullopt;
  if (std::string problem = ruleProblem(rules, *value); !problem.empty()) {
    errors.add(site, problem);
    return std::nullopt;
  }
  return value;
}

// The type held by the variant decides which rules apply, and the first one broken is returned.
// Colors and enum values match none of the tests and pass.
std::string SceneCompiler::ruleProblem(const FieldRules& rules, const SlotValue& value) {
  std::optional<double> number;
  if (auto* i = std::get_if<int>(&value)) number = *i;
  if (auto* x = std::get_if<float>(&value)) number = *x;
  // Both bounds are inclusive: a minimum of 0 lets 0 through.
  if (number && rules.minimum && *number < *rules.minimum)
    return formatFloat(*number) + " is below the minimum, " + formatFloat(*rules.minimum);
  if (number && rules.maximum && *number > *rules.maximum)
    return formatFloat(*number) + " is above the maximum, " + formatFloat(*rules.maximum);
  // A vector's bounds hold for each part (a size's x, y and z).
  std::vector<std::pair<const char*, float>> parts;
  if (auto* v = std::get_if<Vec2>(&value)) parts = {{"x", v->x}, {"y", v->y}};
  if (auto* v = std::get_if<Vec3>(&value)) parts = {{"x", v->x}, {"y", v->y}, {"z", v->z}};
  // Stops at the first bad part: with a minimum of 0, (1, -2, -3) reports y and says nothing of z.
  for (const auto& [part, x] : parts) {
    if (rules.minimum && x < *rules.minimum)
      return std::string(part) + " " + formatFloat(x) + " is below the minimum, " + formatFloat(*rules.minimum);
    if (rules.maximum && x > *rules.maximum)
      return std::string(part) + " " + formatFloat(x) + " is above the maximum, " + formatFloat(*rules.maximum);
  }
  // compileSlot turns a null into object -1 and accepts it; whether null is allowed is decided
  // here.
  if (auto* r = std::get_if<RefTarget>(&value); r && rules.required && r->object < 0) return "required, but null";
  if (auto* a = std::get_if<AssetValue>(&value); a && rules.required && !a->asset) return "required, but null";
  const auto* text = std::get_if<std::string>(&value);
  if (text && rules.nonEmpty && text->empty()) return "must not be empty";
  // Whole numbers are compared as decimal text, so 4 matches the entry "4". Other types skip the
  // list.
  if (!rules.oneOf.empty() && (text || std::holds_alternative<int>(value))) {
    std::string shown = text ? *text : std::to_string(std::get<int>(value));
    if (std::find(rules.oneOf.begin(), rules.oneOf.end(), shown) == rules.oneOf.end()) {
      std::string list;
      for (const auto& o : rules.oneOf) list += (list.empty() ? "" : ", ") + o;
      return inQuotes(shown) + " is not one of " + list;
    }
  }
  return {};
}

// A case that fails sets error and leaves out empty, and the message is added once after the
// switch. Cases that return directly bypass that step.
std::optional<SlotValue> SceneCompiler::compileSlot(const FieldInfo& f, FieldKind kind, const ComponentType& owner,
                                                    const Json& v, const RawField& raw, const Site& site) {
  std::string error;
  std::optional<SlotValue> out;
  switch (kind) {
    case FieldKind::ObjectRef:
    case FieldKind::TransformRef: {
      // An empty reference is a valid value at this point, distinct from the empty optional that
      // means failure.
      if (v.is_null()) return SlotValue(RefTarget{});
      if (!v.is_string()) {
        error = "expected an object path or null, got " + describe(v);
        break;
      }
      const RawObject* o = resolve(v.get_ref<const std::string&>(), *raw.context, error);
      if (!o) break;
      if (kind == FieldKind::ObjectRef) return SlotValue(RefTarget{o->index, RefTarget::Part::Object, 0});
      // A transform slot takes any transform or only a rect one; there is no third kind.
      if (f.refTypeName == "RectTransform" && !o->plan.rect) {
        error = inQuotes(o->path()) + " has a plain transform; this field needs a RectTransform";
        break;
      }
      if (f.refTypeName != "Transform" && f.refTypeName != "RectTransform") {
        error = "content cannot set a reference to a " + shortName(f.refTypeName);
        break;
      }
      return SlotValue(RefTarget{o->index, RefTarget::Part::Transform, 0});
    }
    case FieldKind::ComponentRef: out = componentRef(f, owner, v, raw, error); break;
    case FieldKind::AssetRef: out = assetRef(f, owner, v, error); break;
    // Returned directly because calls reports each problem itself, at the entry concerned; going
    // on to the code below would add a blank message.
    case FieldKind::Calls: return calls(v, raw, site);
    default: out = readPlainSlot(f, kind, v, error); break;
  }
  if (!out) files_.errors().add(site, error);
  return out;
}

// Paths come in three forms: "." is the root of the file the content is in, "./a/b" walks down
// from that root, and anything else starts with the name of a scene root. On failure error is
// filled and nullptr returned.
const RawObject* SceneCompiler::resolve(std::string_view path, const SourceContext& context, std::string& error) const {
  auto fail = [&](const std::string& why) -> const RawObject* {
    error = "no object at " + inQuotes(path) + " (" + why + ")";
    return nullptr;
  };
  std::string why;
  const RawObject* found = nullptr;
  if (path == "." || path == "./") return context.fileRoot;
  if (path.rfind("./", 0) == 0) {
    found = walkPath(*context.fileRoot, path.substr(2), why);
  } else {
    // "UI/Panel/Icon" splits into the root name "UI" and the rest "Panel/Icon" for walkPath.
    // Without a slash the whole path is the root's name.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // Siblings may share a name; as in the scene, the first one wins.
    auto it =
        std::find_if(scene_->roots.begin(), scene_->roots.end(), [&](const auto& r) { return r->plan.name == first; });
    if (it == scene_->roots.end()) return fail(first.empty() ? "empty path" : "no root object " + inQuotes(first));
    found = slash == std::string_view::npos ? it->get() : walkPath(**it, path.substr(slash + 1), why);
  }
  return found ? found : fail(why);
}

std::optional<SceneCompiler::Target> SceneCompiler::target(std::string_view text, const SourceContext& context,
                                                           std::string& error) const {
  Target t;
  std::string_view path = text;
  std::size_t colon = text.rfind(':');
  // Only a colon in the last path segment can introduce a type; in "a:b/c" it belongs to an
  // object's name.
  if (colon != std::string_view::npos && text.find('/', colon) == std::string_view::npos) {
    std::string_view typeName = text.substr(colon + 1);
    t.type = registry_.find(typeName);
    if (t.type) {
      // A registered type name wins, even if an object's own name ends the same way.
      path = text.substr(0, colon);
    } else if (!resolve(text, context, error)) {
      // Not an object whose name holds a ':' either.
      error = "unknown component type " + inQuotes(typeName) + " in " + inQuotes(text);
      return std::nullopt;
    }
  }
  // When the text after the colon is no type but the whole text is an object, path is still the
  // full text here.
  t.object = resolve(path, context, error);
  if (!t.object) return std::nullopt;
  return t;
}

std::optional<SlotValue> SceneCompiler::componentRef(const FieldInfo& f, const ComponentType&, const Json& v,
                                                     const RawField& raw, std::string& error) {
  if (v.is_null()) return SlotValue(RefTarget{});
  if (!v.is_string()) {
    error = "expected \"Path\" or \"Path:Type\" or null, got " + describe(v);
    return std::nullopt;
  }
  auto t = target(v.get_ref<const std::string&>(), *raw.context, error);
  if (!t) return std::nullopt;
  // No real component exists yet, so the field is asked whether it would accept the scratch
  // instance of that type.
  auto fits = [&](const RawComponent& c) { return f.accepts(&scratch_.of(*c.type)); };
  const auto& cs = t->object->components;
  // Gives the first match in component order, or -1.
  auto pick = [&](auto pred) -> int {
    for (std::size_t i = 0; i < cs.size(); ++i)
      if (pred(cs[i])) return static_cast<int>(i);
    return -1;
  };
  int index = -1;
  if (t->type) {
    // As SceneObject::findComponent: the class itself first, then one derived from it.
    index = pick([&](const RawComponent& c) { return c.type == t->type; });
    if (index < 0) index = pick([&](const RawComponent& c) { return scratch_.isA(*c.type, *t->type); });
    if (index < 0) {
      error = inQuotes(t->object->path()) + " has no " + t->type->name;
      return std::nullopt;
    }
    // The component chosen by name must also suit the field. If it does not, this is an error and
    // no later component is tried.
    if (!fits(cs[static_cast<std::size_t>(index)])) {
      error = t->type->name + " on " + inQuotes(t->object->path()) + " is not a " + shortName(f.refTypeName);
      return std::nullopt;
    }
  } else {
    // With no type named, the first component the field accepts is taken.
    index = pick(fits);
    if (index < 0) {
      error = inQuotes(t->object->path()) + " has no " + shortName(f.refTypeName);
      return std::nullopt;
    }
  }
  return SlotValue(RefTarget{t->object->index, RefTarget::Part::Component, index});
}

std::optional<SlotValue> SceneCompiler::assetRef(const FieldInfo& f, const ComponentType&, const Json& v,
                                                 std::string& error) {
  // A null asset is accepted here; ruleProblem rejects it if the field is required.
  if (v.is_null()) return SlotValue(AssetValue{});
  if (!v.is_string()) {
    error = "expected an asset name or null, got " + describe(v);
    return std::nullopt;
  }
  const std::string& name = v.get_ref<const std::string&>();
  std::vector<Asset*> seen;
  // An asset of the right name but the wrong kind does not end the search, so one in own cannot
  // hide a fitting one in shared.
  for (const AssetLibrary* lib : {&own_, shared_}) {
    if (!lib) continue;
    for (Asset* a : assetsNamed(registry_.assets(), *lib, name)) {
      seen.push_back(a);
      if (f.accepts(a)) return SlotValue(AssetValue{a});
    }
  }
  if (seen.empty()) {
    const AssetType* kind = registry_.assets().find(shortName(f.refTypeName));
    const std::string what = kind ? kind->what : std::string("asset");
    // Tells an asset that exists but failed its own checks from a name nobody defined.
    bool refused = false;
    for (const AssetLibrary* lib : {&own_, shared_})
      refused = refused || (kind && lib && lib->refused(kind->cppType, name));
    // Its own errors are already listed; "no such asset" would send the reader looking for a typo.
    error = refused ? "the " + what + " " + inQuotes(name) + " has errors of its own"
                    : "no " + what + " named " + inQuotes(name);
  } else {
    // Several assets may share the name; the message describes the first one found.
    const Asset& found = *seen.front();
    error = "asset " + inQuotes(name) + " is a " + shortName(demangledTypeName(typeid(found))) + ", not a " +
            shortName(f.refTypeName);
  }
  return std::nullopt;
}

std::optional<SlotValue> SceneCompiler::calls(const Json& v, const RawField& raw, const Site& site) {
  // Null means an empty call list, not an error.
  if (v.is_null()) return SlotValue(CallPlan{});
  if (!v.is_array()) {
    files_.errors().add(site, "expected a list of calls [{\"target\", \"op\", \"args\"}], got " + describe(v));
    return std::nullopt;
  }
  CallPlan plan;
  bool ok = true;
  for (std::size_t i = 0; i < v.size(); ++i) {
    Site at = site;
    at.field += "[" + std::to_string(i) + "]";
    // Each entry may be an include, so the stack is cut back per entry and two entries can include
    // the same file.
    const std::size_t mark = valueIncludes_.size();
    const Json* e = expand(v[i], at);
    auto c = e ? call(*e, raw, at) : std::nullopt;
    valueIncludes_.resize(mark);
    if (c) plan.calls.push_back(std::move(*c));
    else ok = false;
  }
  // As with lists, one bad call drops them all, after each has been checked.
  if (!ok) return std::nullopt;
  return SlotValue(std::move(plan));
}

std::optional<CallPlan::Call> SceneCompiler::call(const Json& v, const RawField& raw, const Site& site) {
  ErrorList& errors = files_.errors();
  if (!v.is_object()) {
    errors.add(site, "expected {\"target\", \"op\", \"args\"}, got " + describe(v));
    return std::nullopt;
  }
  // A stray key is listed, but checking goes on with the known ones.
  checkKeys(v, {"target", "op", "args"}, errors, site, site.field + ".");
  auto targetIt = v.find("target");
  auto opIt = v.find("op");
  if (targetIt == v.end() || !targetIt->is_string() || opIt == v.end() || !opIt->is_string()) {
    errors.add(site, "a call needs \"target\" and \"op\" as text");
    return std::nullopt;
  }
  std::string error;
  auto t = target(targetIt->get_ref<const std::string&>(), *raw.context, error);
  if (!t) {
    errors.add(site, error);
    return std::nullopt;
  }
  const std::string& opName = opIt->get_ref<const std::string&>();
  const auto& cs = t->object->components;
  CallPlan::Call out;
  out.object = t->object->index;
  // Means "not found yet" in both searches below.
  out.component = -1;
  if (t->type) {
    // The first pass wants exactly the named class and the second accepts a derived one, so an
    // exact match further down the list beats an earlier derived component. This is the order
    // componentRef uses.
    for (int pass = 0; pass < 2 && out.component < 0; ++pass)
      for (std::size_t i = 0; i < cs.size(); ++i)
        if (pass == 0 ? cs[i].type == t->type : scratch_.isA(*cs[i].type, *t->type)) {
          out.component = static_cast<int>(i);
          break;
        }
    if (out.component < 0) {
      errors.add(site, inQuotes(t->object->path()) + " has no " + t->type->name);
      return std::nullopt;
    }
    const ComponentType& actual = *cs[static_cast<std::size_t>(out.component)].type;
    // The component's actual class is asked first, so a derived class's own operation is preferred
    // to the one declared by the class named in content.
    out.operation = actual.operation(opName);
    if (!out.operation) out.operation = t->type->operation(opName);
    if (!out.operation) {
      errors.add(site, t->type->name + " has no operation " + inQuotes(opName) + operationList(*t->type));
      return std::nullopt;
    }
  } else {
    // Without a type the operation's name picks the component: the first one that has it.
    for (std::size_t i = 0; i < cs.size() && !out.operation; ++i)
      if ((out.operation = cs[i].type->operation(opName))) out.component = static_cast<int>(i);
    if (!out.operation) {
      errors.add(site, "no component on " + inQuotes(t->object->path()) + " has an operation " + inQuotes(opName));
      return std::nullopt;
    }
  }
  if (auto argsIt = v.find("args"); argsIt != v.end()) {
    if (!argsIt->is_array()) {
      errors.add(site, "\"args\" must be a list, got " + describe(*argsIt));
      return std::nullopt;
    }
    for (const Json& a : *argsIt) {
      if (a.is_string()) out.args.push_back(a.get<std::string>());
      else if (a.is_boolean() || a.is_number()) out.args.push_back(a.dump());
      else {
        errors.add(site, "arguments are text, numbers or true/false, got " + describe(a));
        return std::nullopt;
      }
    }
  }
  const auto& params = out.operation->params;
  // A one-parameter operation bound with no arguments gets the control's value when it fires.
  if (out.args.size() != params.size() && !(out.args.empty() && params.size() == 1)) {
    errors.add(site, opName + " takes " + std::to_string(params.size()) + " argument(s), got " +
                         std::to_string(out.args.size()));
    return std::nullopt;
  }
  // Runs over the arguments, not the parameters, because args may be empty here while one
  // parameter is declared. Parsing is only a check: the plan keeps the text.
  for (std::size_t i = 0; i < out.args.size(); ++i) {
    const std::string& a = out.args[i];
    const char* problem = nullptr;
    switch (params[i]) {
      case FieldKind::Int: problem = parseInt(a) ? nullptr : "is not a whole number"; break;
      case FieldKind::Float: problem = parseFloat(a) ? nullptr : "is not a number"; break;
      case FieldKind::Bool: problem = parseBool(a) ? nullptr : "is not true or false"; break;
      // Other parameter kinds take the text as it is.
      default: break;
    }
    if (problem) {
      // Arguments are counted from 1 in the message, while the call's own position in the field
      // path counts from 0.
      errors.add(site, "argument " + std::to_string(i + 1) + " of " + opName + ": " + inQuotes(a) + " " + problem);
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace snow::content

/*
 * Turns scene and prefab JSON into a tree of raw objects whose names, tags, transforms and other
 * common keys are decoded, while component field values stay as pointers into the loaded JSON.
 * Reading starts in read or readObjectFile, which set scene_ and includeStack_; readObject and
 * readInclude then call each other down the tree and rely on both. An include is read as an
 * ordinary object with a patch laid over its root, and its overrides are applied once its subtree
 * is finished. Problems go to the shared error list and the bad part is dropped, so one pass can
 * report several mistakes.
 */
#include "platform/content/scene_reader.h"

#include <algorithm>

#include "platform/content/field_value.h"

namespace snow::content {

namespace {

const std::vector<std::string_view> kObjectKeys = {"name",     "tag",   "layer", "active",     "position",
                                                   "rotation", "scale", "rect",  "components", "children"};
// An include takes no "components" or "children": those come from the included file, and
// "overrides" is how the including file changes component fields inside it.
const std::vector<std::string_view> kIncludeKeys = {"include",  "name",     "tag",   "layer", "active",
                                                    "position", "rotation", "scale", "rect",  "overrides"};
const std::vector<std::string_view> kRectKeys = {"anchorMin", "anchorMax", "pivot", "size", "position"};
const std::vector<std::string_view> kOverrideKeys = {"path", "type", "field", "value"};
// Valid layers run from 0 to 31; readCommon passes kLayerCount - 1 as the upper bound.
constexpr int kLayerCount = 32;
// Longer field lists are not spelled out in an "unknown field" message.
constexpr std::size_t kListedFieldsMax = 12;

// Gives a name for error sites before the object is checked, so it accepts non-objects and missing
// or non-text names and answers with an empty string.
std::string nameIn(const Json& j) {
  if (j.is_object())
    if (auto it = j.find("name"); it != j.end() && it->is_string()) return it->get<std::string>();
  return {};
}

}  // namespace

// Extends the parent's stored path, so the parent must be named first. Children's stored paths are
// not refreshed, so an object has to get its final name before its children are read.
void RawObject::setName(std::string name) {
  plan.name = std::move(name);
  // Built once: walking up the parents for every message made deep trees quadratic.
  path_ = parent ? parent->path_ + "/" + plan.name : plan.name;
}

// Follows child names down from `from`, which is not itself named in the path. "Body/Arm" first
// looks for "Body" among the children with "Arm" left over, then for "Arm" under it. An empty path
// gives `from` back; on failure the result is null and `error` says why.
const RawObject* walkPath(const RawObject& from, std::string_view path, std::string& error) {
  const RawObject* cur = &from;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Catches "/Body" and "Body//Arm". A single trailing slash passes, because "Body/" leaves an
    // empty rest and the loop ends at Body.
    if (name.empty()) {
      error = "a path has an empty name in it";
      return nullptr;
    }
    // Siblings may share a name; the first in file order is taken.
    auto it =
        std::find_if(cur->children.begin(), cur->children.end(), [&](const auto& c) { return c->plan.name == name; });
    if (it == cur->children.end()) {
      error = "no child " + inQuotes(name) + " under " + inQuotes(cur->path());
      return nullptr;
    }
    cur = it->get();
  }
  return cur;
}

SceneReader::SceneReader(SourceFiles& files, const ComponentRegistry& registry, ScratchComponents& scratch)
    : files_(files), registry_(registry), scratch_(scratch) {}

// Names the file the object was written in, which for an included object is the included file.
Site SceneReader::siteOf(const RawObject& o) const { return Site{files_.label(o.context->file), o.path(), ""}; }

// The path an object will have, for messages raised before the object exists; it uses the same
// "(unnamed)" placeholder that readObject later stores.
std::string SceneReader::childPath(const RawObject* parent, std::string_view name) const {
  std::string n = name.empty() ? std::string("(unnamed)") : std::string(name);
  return parent ? parent->path() + "/" + n : n;
}

// Null means the file could not be loaded. A file of the wrong shape still gives a scene, without
// roots, and a root that fails is left out; callers have to look at the error list to know whether
// the result is complete.
std::unique_ptr<RawScene> SceneReader::read(const std::string& file, const Site& namedAt) {
  const Json* j = files_.load(file, namedAt, "scene file");
  if (!j) return nullptr;
  auto scene = std::make_unique<RawScene>();
  scene->file = *SourceFiles::normalize(file);
  Site site{files_.label(scene->file), "", ""};
  ErrorList& errors = files_.errors();
  if (!j->is_object()) {
    errors.add(site, "expected {\"objects\": [...]}, got " + describe(*j));
    return scene;
  }
  checkKeys(*j, {"objects"}, errors, site);
  auto objects = j->find("objects");
  if (objects == j->end() || !objects->is_array()) {
    errors.add(site,
               objects == j->end() ? "missing \"objects\"" : "\"objects\" must be an array, got " + describe(*objects));
    return scene;
  }
  scene_ = scene.get();
  // The scene file opens the chain, so a file that includes it, directly or through others, is
  // reported as a cycle.
  includeStack_ = {scene->file};
  for (const Json& o : *objects) {
    // Each root is its own "./" base: "./Body" inside a root means that root's child.
    SourceContext& context = scene->contexts.emplace_back(SourceContext{scene->file, nullptr});
    // Objects and raw fields keep pointers to their context, so contexts must stay at the same
    // address while more are added for later roots and includes.
    if (auto raw = readObject(o, nullptr, context, nullptr)) scene->roots.push_back(std::move(raw));
  }
  scene_ = nullptr;
  return scene;
}

std::unique_ptr<RawScene> SceneReader::readObjectFile(const std::string& file, const Site& namedAt) {
  auto norm = SourceFiles::normalize(file);
  if (!norm) {
    files_.errors().add(namedAt, "expected a file path inside the pack, got " + inQuotes(file));
    return nullptr;
  }
  if (!files_.load(*norm, namedAt, "prefab file")) return nullptr;
  auto scene = std::make_unique<RawScene>();
  scene->file = *norm;
  scene_ = scene.get();
  // Starts empty because readInclude pushes the prefab's own file; seeding it here would make the
  // prefab look like a cycle with itself.
  includeStack_ = {};
  // The same path as an object include, so a prefab reads exactly as an included tree does.
  const Json include = Json{{"include", *norm}};
  // This context only labels errors about the made-up include itself; objects in the prefab get
  // the context readInclude creates. The local JSON may die at the end of the call because it
  // holds no overrides, the one part of an include whose values are kept by pointer.
  SourceContext& context = scene->contexts.emplace_back(SourceContext{"pack.json", nullptr});
  auto root = readInclude(include, nullptr, context);
  scene_ = nullptr;
  if (!root) return nullptr;
  scene->roots.push_back(std::move(root));
  return scene;
}

// Fills only the keys that are present and valid. A bad value is reported and its optional stays
// empty, so the object keeps what it would have had without that key. That also lets the caller
// tell "not written" from "written as the default", which merging a patch needs.
void SceneReader::readCommon(const Json& j, RootPatch& out, const Site& at) {
  ErrorList& errors = files_.errors();
  Site site = at;
  std::string error;
  auto fail = [&](const char* key) {
    site.field = key;
    errors.add(site, error);
  };
  if (auto it = j.find("name"); it != j.end()) {
    if (auto s = readString(*it, error)) {
      if (s->empty()) error = "an object's name cannot be empty";
      else if (s->find('/') != std::string::npos) error = "an object's name cannot contain '/' (paths use it)";
      else out.name = *s;
    }
    // One report covers the three ways a name can fail: not text, empty, or containing '/'.
    if (!out.name) fail("name");
  }
  if (auto it = j.find("tag"); it != j.end())
    if (!(out.tag = readString(*it, error))) fail("tag");
  if (auto it = j.find("layer"); it != j.end())
    if (!(out.layer = readInt(*it, error, 0, kLayerCount - 1))) fail("layer");
  if (auto it = j.find("active"); it != j.end())
    if (!(out.active = readBool(*it, error))) fail("active");
  if (auto it = j.find("position"); it != j.end())
    if (!(out.position = readVec3(*it, error))) fail("position");
  if (auto it = j.find("rotation"); it != j.end())
    if (!(out.rotation = readVec3(*it, error))) fail("rotation");
  if (auto it = j.find("scale"); it != j.end())
    if (!(out.scale = readVec3(*it, error))) fail("scale");
  if (auto it = j.find("rect"); it != j.end()) out.rect = readRect(*it, at);
}

// A value that is not an object gives no rect. Otherwise a rect is returned even when it is empty
// or some parts are bad, so `"rect": {}` still gives the object a rect with every part unset.
std::optional<RectPlan> SceneReader::readRect(const Json& j, const Site& at) {
  ErrorList& errors = files_.errors();
  Site site = at;
  site.field = "rect";
  if (!j.is_object()) {
    errors.add(site, "expected an object, got " + describe(j));
    return std::nullopt;
  }
  checkKeys(j, kRectKeys, errors, site, "rect.");
  RectPlan rect;
  std::string error;
  auto vec = [&](const char* key, std::optional<Vec2>& into) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!(into = readVec2(*it, error))) {
      site.field = std::string("rect.") + key;
      errors.add(site, error);
    }
  };
  vec("anchorMin", rect.anchorMin);
  vec("anchorMax", rect.anchorMax);
  vec("pivot", rect.pivot);
  vec("size", rect.size);
  vec("position", rect.position);
  return rect;
}

// `patch` is non-null only for the root of an included file and carries the keys written beside
// the include. Null is returned when nothing usable can be made; smaller mistakes are reported and
// the object is kept.
std::unique_ptr<RawObject> SceneReader::readObject(const Json& j, RawObject* parent, SourceContext& context,
                                                   const RootPatch* patch) {
  ErrorList& errors = files_.errors();
  // The patched name is used from the start so that early messages show the same path as later
  // ones.
  std::string name = patch && patch->name ? *patch->name : nameIn(j);
  Site site{files_.label(context.file), childPath(parent, name), ""};
  if (!j.is_object()) {
    errors.add(site, "expected an object, got " + describe(j));
    return nullptr;
  }
  if (j.contains("include")) {
    // The patch and overrides belong to one concrete root, so a file's root must be an object of
    // its own; includes further down among its children are fine.
    if (patch) {
      site.field = "include";
      errors.add(site, "an included file's object cannot itself be an include");
      return nullptr;
    }
    return readInclude(j, parent, context);
  }
  checkKeys(j, kObjectKeys, errors, site);
  auto o = std::make_unique<RawObject>();
  o->parent = parent;
  o->context = &context;
  // The first object made in a context is its file's root, since parents are created before their
  // children.
  if (!context.fileRoot) context.fileRoot = o.get();

  RootPatch own;
  readCommon(j, own, site);
  // A name that is present but invalid was already reported by readCommon, and a name from the
  // include makes the file's own optional.
  if (!own.name && !j.contains("name") && !(patch && patch->name)) {
    site.field = "name";
    errors.add(site, "missing \"name\"");
  }
  // The include's keys win over the included root's own.
  for (const RootPatch* p : {static_cast<const RootPatch*>(&own), patch}) {
    // Values are replaced whole, not combined: with layer 3 in the file and layer 5 on the
    // include, the result is 5, and an include's position takes the place of the root's.
    if (!p) continue;
    if (p->name) o->plan.name = *p->name;
    if (p->tag) o->plan.tag = *p->tag;
    if (p->layer) o->plan.layer = *p->layer;
    if (p->active) o->plan.active = *p->active;
    if (p->position) o->plan.position = *p->position;
    if (p->rotation) o->plan.rotation = *p->rotation;
    if (p->scale) o->plan.scale = *p->scale;
    // Rects merge part by part. If the file sets pivot and size and the include sets only size,
    // the file's pivot stays.
    if (p->rect) {
      RectPlan& r = o->plan.rect ? *o->plan.rect : o->plan.rect.emplace();
      for (auto part :
           {&RectPlan::anchorMin, &RectPlan::anchorMax, &RectPlan::pivot, &RectPlan::size, &RectPlan::position})
        if ((*p->rect).*part) r.*part = (*p->rect).*part;
    }
  }
  // Must come before components and children are read: their messages and stored paths are built
  // from this object's path.
  o->setName(o->plan.name.empty() ? std::string("(unnamed)") : o->plan.name);
  site = siteOf(*o);

  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) {
      site.field = "components";
      errors.add(site, "expected an array, got " + describe(*it));
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) readComponent((*it)[i], *o, context, i);
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) {
      site.field = "children";
      errors.add(site, "expected an array, got " + describe(*it));
    } else {
      // A child that fails is skipped with its subtree, and its siblings are still read.
      for (const Json& c : *it)
        if (auto child = readObject(c, o.get(), context, nullptr)) o->children.push_back(std::move(child));
    }
  }
  return o;
}

std::unique_ptr<RawObject> SceneReader::readInclude(const Json& j, RawObject* parent, SourceContext& context) {
  ErrorList& errors = files_.errors();
  const Json& file = j["include"];
  std::string shownName = nameIn(j);
  if (shownName.empty() && file.is_string()) shownName = "(include " + file.get<std::string>() + ")";
  Site site{files_.label(context.file), childPath(parent, shownName), ""};
  checkKeys(j, kIncludeKeys, errors, site);
  RootPatch patch;
  // Read before the file is looked at, so mistakes in these keys are reported even when the
  // include itself fails.
  readCommon(j, patch, site);
  site.field = "include";
  if (!file.is_string()) {
    errors.add(site, "expected a file path, got " + describe(file));
    return nullptr;
  }
  auto norm = SourceFiles::normalize(file.get<std::string>());
  // Compares normalized paths, so different spellings of one file match. With a, b and c open and
  // c including b, the message reads "b -> c -> b".
  if (norm && std::find(includeStack_.begin(), includeStack_.end(), *norm) != includeStack_.end()) {
    std::string chain;
    auto from = std::find(includeStack_.begin(), includeStack_.end(), *norm);
    for (auto it = from; it != includeStack_.end(); ++it) chain += *it + " -> ";
    errors.add(site, "include cycle: " + chain + *norm);
    return nullptr;
  }
  // The stack holds the files already open, not the one about to be read, so a stack of exactly
  // kMaxIncludeDepth files still admits one more.
  if (includeStack_.size() > kMaxIncludeDepth) {
    errors.add(site, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files (" +
                         includeStack_.front() + " -> ... -> " + includeStack_.back() + " -> " +
                         file.get<std::string>() + ")");
    return nullptr;
  }
  const Json* included = files_.load(file.get<std::string>(), site, "included file");
  if (!included) return nullptr;
  SourceContext& inner = scene_->contexts.emplace_back(SourceContext{*norm, nullptr});
  // The file is on the stack only while its own tree is read. Siblings can therefore include the
  // same file repeatedly, and the pop has to come before the null check so a failed include does
  // not stay on it.
  includeStack_.push_back(*norm);
  auto o = readObject(*included, parent, inner, &patch);
  includeStack_.pop_back();
  if (!o) return nullptr;
  // Nested includes have applied their own overrides by now, so when both set the same field the
  // outer file wins.
  if (auto it = j.find("overrides"); it != j.end()) {
    Site at{files_.label(context.file), o->path(), "overrides"};
    if (!it->is_array()) {
      errors.add(at, "expected an array, got " + describe(*it));
    } else {
      for (const Json& ov : *it) applyOverride(ov, *o, context, at);
    }
  }
  return o;
}

// Resolves the type and field names but does not decode field values. Each is kept as a pointer to
// its JSON plus the context it was written in, so the loaded documents must outlive the raw scene.
// An unknown type drops the component; an unknown field drops just that field.
void SceneReader::readComponent(const Json& j, RawObject& o, const SourceContext& context, std::size_t index) {
  ErrorList& errors = files_.errors();
  Site site{files_.label(context.file), o.path(), "components[" + std::to_string(index) + "]"};
  if (!j.is_object()) {
    errors.add(site, "expected a component object, got " + describe(j));
    return;
  }
  auto typeIt = j.find("type");
  if (typeIt == j.end() || !typeIt->is_string()) {
    errors.add(site,
               typeIt == j.end() ? "missing \"type\"" : "\"type\" must be a class name, got " + describe(*typeIt));
    return;
  }
  const std::string& typeName = typeIt->get_ref<const std::string&>();
  const ComponentType* type = registry_.find(typeName);
  site.field = typeName;
  if (!type) {
    std::vector<std::string> names;
    for (const ComponentType* t : registry_.all()) names.push_back(t->name);
    std::string close = closestName(typeName, names);
    errors.add(site, close.empty() ? "unknown component type"
                                   : "unknown component type (did you mean " + inQuotes(close) + "?)");
    return;
  }
  RawComponent rc{type, true, {}};
  for (const auto& [key, value] : j.items()) {
    if (key == "type") continue;
    site.field = typeName + "." + key;
    // Handled before the field lookup, so "enabled" means the component's switch for every type;
    // applyOverride treats it the same way.
    if (key == "enabled") {
      std::string error;
      if (auto b = readBool(value, error)) rc.enabled = *b;
      else errors.add(site, error);
      continue;
    }
    if (const FieldInfo* f = findField(*type, key, site)) rc.fields.push_back(RawField{f, &value, &context});
  }
  o.components.push_back(std::move(rc));
}

// Reports an unknown name itself, so callers just skip on null. The message offers a close name if
// there is one, otherwise lists up to 12 fields; a type with more gets the bare "unknown field".
const FieldInfo* SceneReader::findField(const ComponentType& type, const std::string& name, const Site& site) {
  if (const FieldInfo* f = type.field(name)) return f;
  std::vector<std::string> names;
  for (const auto& f : type.fields) names.push_back(f.name);
  std::string close = closestName(name, names);
  std::string message = "unknown field";
  if (!close.empty()) {
    message += " (did you mean " + inQuotes(close) + "?)";
  } else if (names.empty()) {
    message += " (" + type.name + " has no fields)";
  } else if (names.size() <= kListedFieldsMax) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    message += " (fields: " + list + ")";
  }
  files_.errors().add(site, message);
  return nullptr;
}

void SceneReader::applyOverride(const Json& j, RawObject& root, const SourceContext& context, const Site& at) {
  ErrorList& errors = files_.errors();
  Site site = at;
  if (!j.is_object()) {
    errors.add(site, "expected {\"path\", \"type\", \"field\", \"value\"}, got " + describe(j));
    return;
  }
  checkKeys(j, kOverrideKeys, errors, site, "overrides.");
  // Stops at the first missing or mistyped key, because the code below reads path, type and field
  // as text without checking again. "value" may have any shape here.
  for (const char* key : {"path", "type", "field", "value"})
    if (!j.contains(key) || (std::string_view(key) != "value" && !j[key].is_string())) {
      site.field = std::string("overrides.") + key;
      errors.add(site,
                 j.contains(key) ? "expected text, got " + describe(j[key]) : std::string("missing \"") + key + "\"");
      return;
    }
  // Override paths start at the included object, whatever the including file's own roots are.
  std::string_view path = j["path"].get_ref<const std::string&>();
  // "." and "./" mean the included root itself, as an empty path does, and "./Arm" becomes "Arm".
  // The root's own name is not part of the path.
  if (path == "." || path == "./") path = {};
  else if (path.rfind("./", 0) == 0) path.remove_prefix(2);
  std::string error;
  RawObject* target = walkPath(root, path, error);
  if (!target) {
    site.field = "overrides.path";
    errors.add(site, "no object at " + inQuotes(j["path"].get<std::string>()) + " (" + error + ")");
    return;
  }
  RawObject& object = *target;
  site.objectPath = object.path();
  const std::string& typeName = j["type"].get_ref<const std::string&>();
  const std::string& fieldName = j["field"].get_ref<const std::string&>();
  site.field = typeName + "." + fieldName;
  const ComponentType* type = registry_.find(typeName);
  if (!type) {
    errors.add(site, "unknown component type " + inQuotes(typeName));
    return;
  }
  // An exact type match is preferred wherever it stands, and only without one does a component
  // derived from the named type serve. With a derived component listed before a base one, naming
  // the base type picks the base one. Among equals the first is taken.
  RawComponent* component = nullptr;
  for (auto& c : object.components)
    if (c.type == type) {
      component = &c;
      break;
    }
  if (!component)
    for (auto& c : object.components)
      if (scratch_.isA(*c.type, *type)) {
        component = &c;
        break;
      }
  if (!component) {
    errors.add(site, inQuotes(object.path()) + " has no " + typeName + " to override");
    return;
  }
  const Json& value = j["value"];
  if (fieldName == "enabled") {
    if (auto b = readBool(value, error)) component->enabled = *b;
    else errors.add(site, error);
    return;
  }
  // Looked up on the component actually found, so an override that names a base type can also set
  // fields of the derived one.
  const FieldInfo* field = findField(*component->type, fieldName, site);
  if (!field) return;
  // The value carries the including file's context, since that is where it was written; the value
  // it replaces carried the context of its own file.
  RawField replacement{field, &value, &context};
  auto it = std::find_if(component->fields.begin(), component->fields.end(),
                         [&](const RawField& f) { return f.info == field; });
  // Replacing in place keeps a single entry per overridden field, so of two overrides for one
  // field the later wins.
  if (it != component->fields.end()) *it = replacement;
  else component->fields.push_back(replacement);
}

}  // namespace snow::content

#pragma once
// First pass over a scene file: the object tree with includes expanded and their overrides
// applied, object properties checked, component classes and field names found. Field values
// are checked by the second pass (scene_compiler.h), once every object of the scene is known.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/json_source.h"
#include "platform/content/scene_plan.h"
#include "platform/content/scratch_components.h"

namespace snow::content {

struct RawObject;

/// One use of one file: "./" paths written in it start at `fileRoot`.
struct SourceContext {
  std::string file;  // relative to the pack folder
  RawObject* fileRoot = nullptr;
};

struct RawField {
  const FieldInfo* info = nullptr;
  const Json* value = nullptr;
  /// Where the value was written (an override's value belongs to the including file).
  const SourceContext* context = nullptr;
};

struct RawComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<RawField> fields;
};

struct RawObject {
  /// Name, tag, layer, transform and rect; parent and components are filled by the second pass.
  ObjectPlan plan;
  RawObject* parent = nullptr;
  std::vector<std::unique_ptr<RawObject>> children;
  std::vector<RawComponent> components;
  const SourceContext* context = nullptr;
  int index = -1;
  /// "Canvas/Panel/Knob".
  const std::string& path() const { return path_; }
  /// Sets the name and the path from it; the parent's path must be final.
  void setName(std::string name);

 private:
  std::string path_;
};

/// Included files may nest this deep; a longer chain is refused (it would recurse without end).
constexpr std::size_t kMaxIncludeDepth = 32;

struct RawScene {
  std::string file;
  std::vector<std::unique_ptr<RawObject>> roots;
  std::deque<SourceContext> contexts;  // a deque: objects point into it
};

class SceneReader {
 public:
  SceneReader(SourceFiles& files, const ComponentRegistry& registry, ScratchComponents& scratch);
  /// The scene in `file` (relative to the pack folder), or nullptr when the file is missing or
  /// not JSON; both are reported, the missing file at `namedAt`.
  std::unique_ptr<RawScene> read(const std::string& file, const Site& namedAt);
  /// A file that holds one OBJECT (a prefab), read as if a scene included it alone; nullptr on error.
  std::unique_ptr<RawScene> readObjectFile(const std::string& file, const Site& namedAt);

 private:
  /// What an include sets on the root of the included tree.
  struct RootPatch {
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, rotation, scale;
    std::optional<RectPlan> rect;  // merged part by part over the root's own
  };
  std::unique_ptr<RawObject> readObject(const Json& j, RawObject* parent, SourceContext& context,
                                        const RootPatch* patch);
  std::unique_ptr<RawObject> readInclude(const Json& j, RawObject* parent, SourceContext& context);
  void readCommon(const Json& j, RootPatch& out, const Site& site);
  std::optional<RectPlan> readRect(const Json& j, const Site& site);
  void readComponent(const Json& j, RawObject& o, const SourceContext& context, std::size_t index);
  void applyOverride(const Json& j, RawObject& root, const SourceContext& context, const Site& site);
  /// The field, or nullptr after reporting it unknown at `site` (whose field is "Type.name").
  const FieldInfo* findField(const ComponentType& type, const std::string& name, const Site& site);
  Site siteOf(const RawObject& o) const;
  std::string childPath(const RawObject* parent, std::string_view name) const;

  SourceFiles& files_;
  const ComponentRegistry& registry_;
  ScratchComponents& scratch_;
  RawScene* scene_ = nullptr;
  std::vector<std::string> includeStack_;
};

/// Follows `path` ("Body/Lamp", names joined by '/', first match among siblings) down from
/// `from`; nullptr and `error` ("no child "Lamp" under "Truck/Body"") when a name is missing.
const RawObject* walkPath(const RawObject& from, std::string_view path, std::string& error);
inline RawObject* walkPath(RawObject& from, std::string_view path, std::string& error) {
  return const_cast<RawObject*>(walkPath(std::as_const(from), path, error));
}

}  // namespace snow::content

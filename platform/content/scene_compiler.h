#pragma once
// Second pass over a scene: with the whole object tree known, checks every field value
// (references by path, assets by name, call lists against the operations) and turns the
// tree into the ScenePlan that building replays.
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/scene_reader.h"

namespace snow {
class AssetLibrary;
}

namespace snow::content {

class SceneCompiler {
 public:
  /// Asset references look in `own` first, then in `shared` (may be null).
  SceneCompiler(SourceFiles& files, const ComponentRegistry& registry, ScratchComponents& scratch,
                const AssetLibrary& own, const AssetLibrary* shared);
  /// The plan of `scene`; errors go to the files' error list (the plan is then not to be built).
  ScenePlan compile(RawScene& scene);
  /// A value outside any scene (an asset as its record), checked as a component's field is;
  /// errors at `site`. The field must not name scene objects (asset kinds refuse such fields).
  std::optional<SlotValue> compileDetached(const FieldInfo& f, const Json& v, const Site& site);

 private:
  /// An object and, after "Path:Type", the class named.
  struct Target {
    const RawObject* object = nullptr;
    const ComponentType* type = nullptr;
  };
  void flatten(RawObject& o, int parent, ScenePlan& plan, std::vector<const RawObject*>& order);
  void compileField(const RawField& raw, const RawObject& owner, const ComponentType& type, ComponentPlan& out);
  /// A value of any kind (lists and records recursively), checked against `rules`.
  std::optional<SlotValue> compileValue(const FieldInfo& f, const FieldRules& rules, const ComponentType& owner,
                                        const Json& v, const RawField& raw, const Site& site);
  /// An element of a list, map or record, which may be `{"$include": file}`; errors at `at`.
  std::optional<SlotValue> compileElement(const FieldInfo& f, const FieldRules& rules, const ComponentType& owner,
                                          const Json& v, const RawField& raw, Site at);
  /// Reports required fields that content leaves out and whose default (in `defaults`) is empty.
  void checkUnwritten(const std::vector<FieldInfo>& fields, void* defaults,
                      const std::vector<const FieldInfo*>& written, const Site& at, const std::string& prefix);
  /// What `value` breaks of `rules`, or empty.
  static std::string ruleProblem(const FieldRules& rules, const SlotValue& value);
  std::optional<SlotValue> compileSlot(const FieldInfo& f, FieldKind kind, const ComponentType& owner, const Json& v,
                                       const RawField& raw, const Site& site);
  /// Follows `{"$include": file}` to the value in that file (site.file follows it); nullptr on error.
  const Json* expand(const Json& v, Site& site);
  const RawObject* resolve(std::string_view path, const SourceContext& context, std::string& error) const;
  std::optional<Target> target(std::string_view text, const SourceContext& context, std::string& error) const;
  std::optional<SlotValue> componentRef(const FieldInfo& f, const ComponentType& owner, const Json& v,
                                        const RawField& raw, std::string& error);
  std::optional<SlotValue> assetRef(const FieldInfo& f, const ComponentType& owner, const Json& v, std::string& error);
  std::optional<SlotValue> calls(const Json& v, const RawField& raw, const Site& site);
  std::optional<CallPlan::Call> call(const Json& v, const RawField& raw, const Site& site);

  SourceFiles& files_;
  const ComponentRegistry& registry_;
  ScratchComponents& scratch_;
  const AssetLibrary& own_;
  const AssetLibrary* shared_;
  const RawScene* scene_ = nullptr;
  std::vector<std::string> valueIncludes_;  // the $include chain being read, for cycles
};

}  // namespace snow::content

#pragma once
// A checked scene: what the loader found valid, as instructions that building replays.
// Every index, type and value in here was checked when the plan was made, so applying it
// cannot fail; validation and building share this one description and cannot drift apart.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/component_type.h"
#include "platform/math.h"

namespace snow {
class Asset;
class Scene;
class SceneObject;
}  // namespace snow

namespace snow::content {

struct EnumValue {
  int index = 0;
};

/// A scene object, its transform or one of its components, by position in the plan.
struct RefTarget {
  enum class Part { Object, Transform, Component };
  RefTarget() = default;
  RefTarget(int object_, Part part_, int component_, Ref<Object> kept_ = {})
      : object(object_), part(part_), component(component_), kept(std::move(kept_)) {}
  int object = -1;  // -1: an empty reference
  Part part = Part::Object;
  int component = 0;  // index among the object's components in the plan
  /// With `object` -1: a target outside the plan, kept as it is (a copy of a live object
  /// keeps its references to objects outside the copied tree).
  Ref<Object> kept;
};

struct AssetValue {
  Asset* asset = nullptr;
};

struct CallPlan {
  struct Call {
    int object = 0;
    int component = 0;
    /// With `object` -1: a component outside the plan (see RefTarget::kept).
    Ref<Component> kept;
    const OperationInfo* operation = nullptr;
    std::vector<std::string> args;
  };
  std::vector<Call> calls;
};

struct SlotValue;

/// A list's elements, in order.
struct ListValue {
  std::vector<SlotValue> items;
};

/// A map's values by key, in the order content wrote them.
struct MapValue {
  std::vector<std::string> keys;
  std::vector<SlotValue> values;  // parallel to keys
};

/// The fields of a record that content sets (the others keep the record's defaults).
struct RecordValue {
  std::vector<const FieldInfo*> fields;
  std::vector<SlotValue> values;  // parallel to fields
};

/// One slot's value: a field, a list element or a record's field.
struct SlotValue : std::variant<bool, int, float, std::string, Vec2, Vec3, Color, EnumValue, RefTarget, AssetValue,
                                CallPlan, ListValue, MapValue, RecordValue> {
  using variant::variant;
};

struct Assignment {
  const FieldInfo* field = nullptr;
  SlotValue value;
};

struct ComponentPlan {
  const ComponentType* type = nullptr;
  bool enabled = true;
  /// Every value content sets. Plain values are set as the object is made; references, assets
  /// and call lists (also inside lists and records) once every object of the scene exists.
  std::vector<Assignment> fields;
};

/// Absent parts keep the engine's defaults, but for the anchored position, which is (0, 0).
struct RectPlan {
  std::optional<Vec2> anchorMin, anchorMax, pivot, size, position;
};

struct ObjectPlan {
  /// The file the object is written in (an included one for included objects).
  std::string file;
  std::string name;
  std::string tag;
  int layer = 0;
  bool active = true;
  int parent = -1;
  Vec3 position{};
  /// Euler degrees.
  Vec3 rotation{};
  /// A live object's exact rotation, used instead of `rotation` (copies).
  std::optional<Quat> exactRotation;
  Vec3 scale = Vec3::one();
  std::optional<RectPlan> rect;
  std::vector<ComponentPlan> components;
};

struct ScenePlan {
  /// Depth first: a parent always comes before its children.
  std::vector<ObjectPlan> objects;
};

/// What building has made so far, by plan index.
struct BuiltObjects {
  /// Where the plan's roots go (nullptr: roots of the scene).
  SceneObject* parent = nullptr;
  std::vector<SceneObject*> objects;
  std::vector<std::vector<Component*>> components;
};

/// True for the kinds set in the last step (references, assets, call lists).
bool isLinkKind(FieldKind kind);
/// True when a slot described by `field` holds a link kind anywhere inside it.
bool holdsLinks(const FieldInfo& field);

/// Writes a value made without a scene (no object references) into the slot `field` describes.
void writeDetached(const FieldInfo& field, void* slot, const SlotValue& value);

/// Makes the next object of the plan (index built.objects.size()) in `scene`: transform,
/// components and their plain values.
void buildObject(const ScenePlan& plan, Scene& scene, BuiltObjects& built);
/// Sets every reference, asset and call list; every object must exist.
void linkObjects(const ScenePlan& plan, const BuiltObjects& built);

/// The plan of a live object and everything below it as they are now: transforms, components
/// and every declared field. References into the tree become plan indices; others are kept.
ScenePlan planOf(const SceneObject& root);
/// Builds the whole plan under `parent` (nullptr: at the root) of a scene that may be running:
/// every value and reference is set before any lifecycle moment of the new objects, which then
/// run parents first as for any object made in a running scene. Returns the first root made.
SceneObject& instantiate(const ScenePlan& plan, Scene& scene, SceneObject* parent);

}  // namespace snow::content

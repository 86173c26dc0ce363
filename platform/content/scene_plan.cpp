/*
 * Replays a ScenePlan as live scene objects and, in the other direction, reads a live object tree
 * into a plan so that it can be copied. Building takes two passes: buildObject creates the objects
 * and sets plain values, then linkObjects sets references, assets and calls, once all they may
 * point at exists. BuiltObjects connects the passes, with objects[i] and components[i][j] standing
 * for the same places in the plan. planOf numbers a live tree in the same way, and instantiate
 * runs the whole build while the scene holds the new objects back.
 */
#include "platform/content/scene_plan.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "platform/asset.h"
#include "platform/call_list.h"
#include "platform/scene.h"

namespace snow::content {

// This list has to agree with SlotWriter: a kind that is written only while linking but is missing
// here would be passed over by linkObjects and never set.
bool isLinkKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::ObjectRef:
    case FieldKind::TransformRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef:
    case FieldKind::Calls: return true;
    default: return false;
  }
}

// Looks at the declared type, not at a value, so a list of references counts even while it is
// empty. For a record, one field with links is enough.
bool holdsLinks(const FieldInfo& field) {
  if (field.kind == FieldKind::Array || field.kind == FieldKind::Map) return holdsLinks(*field.element);
  if (field.kind == FieldKind::Record) {
    for (const FieldInfo& f : field.record->fields)
      if (holdsLinks(f)) return true;
    return false;
  }
  return isLinkKind(field.kind);
}

namespace {

// An index below zero means the target is not part of the plan; `kept` then holds it, or is null
// for a null reference. Otherwise the indices lead to the new object: object 2, part Component,
// component 1 is built.components[2][1].
Object* targetOf(const RefTarget& r, const BuiltObjects& built) {
  if (r.object < 0) return r.kept.get();
  SceneObject* o = built.objects[static_cast<std::size_t>(r.object)];
  switch (r.part) {
    case RefTarget::Part::Object: return o;
    case RefTarget::Part::Transform: return &o->transform();
    case RefTarget::Part::Component:
      return built.components[static_cast<std::size_t>(r.object)][static_cast<std::size_t>(r.component)];
  }
  return nullptr;
}

// Writes a value into a slot. The first pass (no `built`) sets plain values and sizes lists;
// the second walks the same shape and sets only the links.
struct SlotWriter {
  // The slot is untyped, and each overload casts it to the type of the value it was given. Field,
  // slot and value must therefore describe the same kind.
  const FieldInfo& field;
  void* slot;
  const BuiltObjects* built;  // null while only plain values are set

  bool linking() const { return built != nullptr; }
  void operator()(bool v) const {
    if (!linking()) *static_cast<bool*>(slot) = v;
  }
  void operator()(int v) const {
    if (!linking()) *static_cast<int*>(slot) = v;
  }
  void operator()(float v) const {
    if (!linking()) *static_cast<float*>(slot) = v;
  }
  void operator()(const std::string& v) const {
    if (!linking()) *static_cast<std::string*>(slot) = v;
  }
  void operator()(Vec2 v) const {
    if (!linking()) *static_cast<Vec2*>(slot) = v;
  }
  void operator()(Vec3 v) const {
    if (!linking()) *static_cast<Vec3*>(slot) = v;
  }
  void operator()(Color v) const {
    if (!linking()) *static_cast<Color*>(slot) = v;
  }
  void operator()(EnumValue v) const {
    if (!linking()) field.setEnum(slot, v.index);
  }
  void operator()(const RefTarget& v) const {
    if (linking()) field.assignObject(slot, targetOf(v, *built));
  }
  void operator()(AssetValue v) const {
    if (linking()) field.assignObject(slot, v.asset);
  }
  void operator()(const CallPlan& v) const {
    // Calls point at components, which may not all exist in the first pass, so the whole list
    // waits for the second.
    if (!linking()) return;
    // Listeners a component added in its constructor stay; the content's calls replace the bound ones.
    auto& list = *static_cast<CallList*>(slot);
    list.calls.clear();
    for (const auto& c : v.calls) {
      Component* target =
          c.object < 0 ? c.kept.get()
                       : built->components[static_cast<std::size_t>(c.object)][static_cast<std::size_t>(c.component)];
      list.calls.push_back(BoundCall{Ref<Component>(target), c.operation, c.args});
    }
  }
  void operator()(const ListValue& v) const {
    // Only the first pass resizes, and to exactly the content's length: a default list of three
    // entries becomes one entry long if the content gives one.
    if (!linking()) field.arrayResize(slot, v.items.size());
    // A component may have changed its own list in between; the plan only writes what exists.
    std::size_t n = std::min(v.items.size(), field.arraySize(slot));
    for (std::size_t i = 0; i < n; ++i)
      std::visit(SlotWriter{*field.element, field.arrayElement(slot, i), built},
                 static_cast<const SlotValue::variant&>(v.items[i]));
  }
  void operator()(const MapValue& v) const {
    // Content's map replaces the default one, as a list does.
    if (!linking()) field.mapClear(slot);
    // The first pass inserts each key and the second looks it up again. A key that was removed in
    // between is not put back; its links are skipped.
    for (std::size_t i = 0; i < v.keys.size(); ++i) {
      void* at = linking() ? field.mapFind(slot, v.keys[i]) : field.mapInsert(slot, v.keys[i]);
      if (at) std::visit(SlotWriter{*field.element, at, built}, static_cast<const SlotValue::variant&>(v.values[i]));
    }
  }
  // Writes only the fields the value lists; the others keep what the slot already holds.
  void operator()(const RecordValue& v) const {
    for (std::size_t i = 0; i < v.fields.size(); ++i)
      std::visit(SlotWriter{*v.fields[i], v.fields[i]->address(slot), built},
                 static_cast<const SlotValue::variant&>(v.values[i]));
  }
};

void apply(const Assignment& a, Component& c, const BuiltObjects* built) {
  std::visit(SlotWriter{*a.field, a.field->in(c), built}, static_cast<const SlotValue::variant&>(a.value));
}

}  // namespace

// Runs both passes back to back, as there is no scene to wait for. The empty BuiltObjects serves
// only to make linking() true, so the value must not hold the index of a planned object.
void writeDetached(const FieldInfo& field, void* slot, const SlotValue& value) {
  const auto& v = static_cast<const SlotValue::variant&>(value);
  std::visit(SlotWriter{field, slot, nullptr}, v);
  // Asset references are the one link kind such a value may hold.
  const BuiltObjects none;
  std::visit(SlotWriter{field, slot, &none}, v);
}

// Builds one object per call, the next one in the plan, and tells which by how many are built
// already. The caller repeats it until the counts match, and must not call it once they do.
void buildObject(const ScenePlan& plan, Scene& scene, BuiltObjects& built) {
  const std::size_t index = built.objects.size();
  const ObjectPlan& p = plan.objects[index];
  // Parents come before their children in a plan, so this entry is already there. A root has no
  // planned parent and goes under built.parent.
  SceneObject* parent = p.parent < 0 ? built.parent : built.objects[static_cast<std::size_t>(p.parent)];
  SceneObject& o = scene.createObject(p.name, parent, p.rect.has_value());
  o.tag = p.tag;
  o.layer = p.layer;
  o.setActive(p.active);
  Transform& t = o.transform();
  t.setLocalPosition(p.position);
  // planOf records the rotation exactly as the live transform holds it, and such a rotation takes
  // precedence over the angles.
  if (p.exactRotation) t.setLocalRotation(*p.exactRotation);
  else t.setLocalEulerAngles(p.rotation);
  t.setLocalScale(p.scale);
  if (p.rect) {
    // The anchored position depends on the anchors, pivot and the parent's size: it goes last.
    RectTransform& r = *o.rectTransform();
    // If just one anchor is given, the other is set again to its current value, as setAnchors
    // takes both.
    if (p.rect->anchorMin || p.rect->anchorMax)
      r.setAnchors(p.rect->anchorMin.value_or(r.anchorMin()), p.rect->anchorMax.value_or(r.anchorMax()));
    if (p.rect->pivot) r.setPivot(*p.rect->pivot);
    if (p.rect->size) r.setSizeDelta(*p.rect->size);
    // Always set: left to the setters, it would keep whatever the default anchors made of (0, 0).
    r.setAnchoredPosition(p.rect->position.value_or(Vec2{}));
  }
  built.objects.push_back(&o);
  // Added even for an object without components, so that components[i] always belongs to
  // objects[i].
  auto& components = built.components.emplace_back();
  for (const ComponentPlan& cp : p.components) {
    Component& c = o.addComponent(*cp.type);
    c.setEnabled(cp.enabled);
    for (const Assignment& a : cp.fields) apply(a, c, nullptr);
    components.push_back(&c);
  }
}

// May run only when every object of the plan is built, since a link can lead to any of them.
// Fields without links were finished in the first pass and are skipped.
void linkObjects(const ScenePlan& plan, const BuiltObjects& built) {
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const auto& cps = plan.objects[i].components;
    for (std::size_t j = 0; j < cps.size(); ++j)
      for (const Assignment& a : cps[j].fields)
        if (holdsLinks(*a.field)) apply(a, *built.components[i][j], &built);
  }
}

}  // namespace snow::content

namespace snow::content {

namespace {

// Where each live object and component of a copied tree sits in its plan.
struct TreeIndex {
  std::unordered_map<const SceneObject*, int> objects;
  // The pair is the object's index, then the component's index on that object.
  std::unordered_map<const Component*, std::pair<int, int>> components;
};

// A target inside the copied tree becomes an index, so the copy refers to its own counterpart; a
// target outside stays a direct reference. If a door at index 0 refers to its own handle at index
// 1, the new door gets the new handle, but a lamp elsewhere in the scene is shared by both doors.
RefTarget refTo(Object* o, const TreeIndex& index) {
  RefTarget r;
  if (!o) return r;
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    if (auto it = index.objects.find(so); it != index.objects.end())
      return RefTarget{it->second, RefTarget::Part::Object, 0};
  } else if (auto* t = dynamic_cast<Transform*>(o)) {
    if (auto it = index.objects.find(&t->sceneObject()); it != index.objects.end())
      return RefTarget{it->second, RefTarget::Part::Transform, 0};
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    if (auto it = index.components.find(c); it != index.components.end())
      return RefTarget{it->second.first, RefTarget::Part::Component, it->second.second};
  }
  r.kept = Ref<Object>(o);
  return r;
}

// The reverse of SlotWriter: reads the slot into a value of the same shape, which the writer can
// later replay. For the basic types the variant's alternative is named outright, so that no
// conversion picks another.
SlotValue readSlot(const FieldInfo& f, void* slot, const TreeIndex& index) {
  switch (f.kind) {
    case FieldKind::Bool: return SlotValue(std::in_place_type<bool>, *static_cast<bool*>(slot));
    case FieldKind::Int: return SlotValue(std::in_place_type<int>, *static_cast<int*>(slot));
    case FieldKind::Float: return SlotValue(std::in_place_type<float>, *static_cast<float*>(slot));
    case FieldKind::String: return SlotValue(std::in_place_type<std::string>, *static_cast<std::string*>(slot));
    case FieldKind::Vec2: return SlotValue(*static_cast<Vec2*>(slot));
    case FieldKind::Vec3: return SlotValue(*static_cast<Vec3*>(slot));
    case FieldKind::Color: return SlotValue(*static_cast<Color*>(slot));
    case FieldKind::Enum: return SlotValue(EnumValue{f.getEnum(slot)});
    case FieldKind::ObjectRef:
    case FieldKind::TransformRef:
    case FieldKind::ComponentRef: return SlotValue(refTo(f.readObject(slot), index));
    case FieldKind::AssetRef: return SlotValue(AssetValue{dynamic_cast<Asset*>(f.readObject(slot))});
    case FieldKind::Calls: {
      CallPlan plan;
      for (const BoundCall& b : static_cast<CallList*>(slot)->calls) {
        CallPlan::Call c;
        c.operation = b.operation;
        c.args = b.args;
        Component* target = b.target.get();
        // A null target is in no index, so it takes the other branch and is kept as an empty
        // reference.
        if (auto it = index.components.find(target); target && it != index.components.end()) {
          c.object = it->second.first;
          c.component = it->second.second;
        } else {
          c.object = -1;
          c.kept = Ref<Component>(target);
        }
        plan.calls.push_back(std::move(c));
      }
      return SlotValue(std::move(plan));
    }
    case FieldKind::Array: {
      ListValue list;
      const std::size_t n = f.arraySize(slot);
      list.items.reserve(n);
      for (std::size_t i = 0; i < n; ++i) list.items.push_back(readSlot(*f.element, f.arrayElement(slot, i), index));
      return SlotValue(std::move(list));
    }
    case FieldKind::Map: {
      MapValue map;
      map.keys = f.mapKeys(slot);
      for (const std::string& key : map.keys) map.values.push_back(readSlot(*f.element, f.mapFind(slot, key), index));
      return SlotValue(std::move(map));
    }
    case FieldKind::Record: {
      RecordValue record;
      // Every field is recorded here, whereas a record compiled from content lists only the fields
      // that were written.
      for (const FieldInfo& rf : f.record->fields) {
        record.fields.push_back(&rf);
        record.values.push_back(readSlot(rf, rf.address(slot), index));
      }
      return SlotValue(std::move(record));
    }
  }
  throw std::logic_error("field " + f.name + " has a kind a copy does not know");
}

// Numbers the tree depth first, parents before children, as building needs. The index must cover
// the whole tree before planOf reads a single value, or references to later objects would be taken
// for outside ones.
void collect(const SceneObject& o, int parent, ScenePlan& plan, std::vector<const SceneObject*>& order,
             TreeIndex& index) {
  const int at = static_cast<int>(plan.objects.size());
  index.objects[&o] = at;
  ObjectPlan& p = plan.objects.emplace_back();
  p.name = o.name;
  p.tag = o.tag;
  p.layer = o.layer;
  p.active = o.activeSelf();
  p.parent = parent;
  const Transform& t = o.transform();
  p.position = t.localPosition();
  p.exactRotation = t.localRotation();
  p.scale = t.localScale();
  if (const RectTransform* r = o.rectTransform())
    p.rect = RectPlan{r->anchorMin(), r->anchorMax(), r->pivot(), r->sizeDelta(), r->anchoredPosition()};
  // Counts only live components, by the same test planOf uses when it fills the plan. Of three
  // components with the middle one destroyed, the others get 0 and 1, which are their places in
  // the plan; if the two tests differed, references would lead to the wrong component.
  int j = 0;
  for (const auto& c : o.components())
    if (c->isAlive() && !c->isDestroyed()) index.components[c.get()] = {at, j++};
  order.push_back(&o);
  for (const Transform* k : t.children())
    if (!k->sceneObject().isDestroyed()) collect(k->sceneObject(), at, plan, order, index);
}

}  // namespace

// The root gets parent -1 whatever it hangs under in the scene, so a copy goes wherever
// instantiate is told to put it.
ScenePlan planOf(const SceneObject& root) {
  ScenePlan plan;
  std::vector<const SceneObject*> order;
  TreeIndex index;
  collect(root, -1, plan, order, index);
  // Values second: a reference may point at an object later in the tree.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const auto& c : order[i]->components()) {
      if (!c->isAlive() || c->isDestroyed()) continue;
      ComponentPlan cp;
      cp.type = &c->type();
      cp.enabled = c->enabled();
      for (const FieldInfo& f : cp.type->fields) cp.fields.push_back(Assignment{&f, readSlot(f, f.in(*c), index)});
      plan.objects[i].components.push_back(std::move(cp));
    }
  return plan;
}

// Returns the new root, which is the plan's first object. An empty plan is refused before anything
// in the scene is touched.
SceneObject& instantiate(const ScenePlan& plan, Scene& scene, SceneObject* parent) {
  if (plan.objects.empty()) throw std::logic_error("an empty plan has nothing to instantiate");
  BuiltObjects built;
  built.parent = parent;
  built.objects.reserve(plan.objects.size());
  built.components.reserve(plan.objects.size());
  // Held back until linked: the new objects' moments see every value and reference set.
  struct Release {
    Scene& scene;
    ~Release() { scene.releaseHeld(); }
  };
  scene.holdNewObjects();
  {
    // Ends the hold when the inner block is left, by an exception as well, so the scene does not
    // stay in its holding state. On the normal path this comes after linkObjects and before the
    // root is returned.
    Release release{scene};
    while (built.objects.size() < plan.objects.size()) buildObject(plan, scene, built);
    linkObjects(plan, built);
  }
  return *built.objects.front();
}

}  // namespace snow::content

#include "platform/content/scene_plan.h"

#include <algorithm>

#include "platform/asset.h"
#include "platform/call_list.h"
#include "platform/scene.h"

namespace snow::content {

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

bool holdsLinks(const FieldInfo& field) {
  if (field.kind == FieldKind::Array) return holdsLinks(*field.element);
  if (field.kind == FieldKind::Record) {
    for (const FieldInfo& f : field.record->fields)
      if (holdsLinks(f)) return true;
    return false;
  }
  return isLinkKind(field.kind);
}

namespace {

Object* targetOf(const RefTarget& r, const BuiltObjects& built) {
  if (r.object < 0) return nullptr;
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
  const FieldInfo& field;
  void* slot;
  const BuiltObjects* built;  // null while only plain values are set

  bool linking() const { return built != nullptr; }
  void operator()(bool v) const { if (!linking()) *static_cast<bool*>(slot) = v; }
  void operator()(int v) const { if (!linking()) *static_cast<int*>(slot) = v; }
  void operator()(float v) const { if (!linking()) *static_cast<float*>(slot) = v; }
  void operator()(const std::string& v) const { if (!linking()) *static_cast<std::string*>(slot) = v; }
  void operator()(Vec2 v) const { if (!linking()) *static_cast<Vec2*>(slot) = v; }
  void operator()(Vec3 v) const { if (!linking()) *static_cast<Vec3*>(slot) = v; }
  void operator()(Color v) const { if (!linking()) *static_cast<Color*>(slot) = v; }
  void operator()(EnumValue v) const { if (!linking()) field.setEnum(slot, v.index); }
  void operator()(const RefTarget& v) const { if (linking()) field.assignObject(slot, targetOf(v, *built)); }
  void operator()(AssetValue v) const { if (linking()) field.assignObject(slot, v.asset); }
  void operator()(const CallPlan& v) const {
    if (!linking()) return;
    // Listeners a component added in its constructor stay; the content's calls replace the bound ones.
    auto& list = *static_cast<CallList*>(slot);
    list.calls.clear();
    for (const auto& c : v.calls) {
      Component* target = built->components[static_cast<std::size_t>(c.object)][static_cast<std::size_t>(c.component)];
      list.calls.push_back(BoundCall{Ref<Component>(target), c.operation, c.args});
    }
  }
  void operator()(const ListValue& v) const {
    if (!linking()) field.arrayResize(slot, v.items.size());
    // A component may have changed its own list in between; the plan only writes what exists.
    std::size_t n = std::min(v.items.size(), field.arraySize(slot));
    for (std::size_t i = 0; i < n; ++i)
      std::visit(SlotWriter{*field.element, field.arrayElement(slot, i), built}, static_cast<const SlotValue::variant&>(v.items[i]));
  }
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

void buildObject(const ScenePlan& plan, Scene& scene, BuiltObjects& built) {
  const std::size_t index = built.objects.size();
  const ObjectPlan& p = plan.objects[index];
  SceneObject* parent = p.parent < 0 ? nullptr : built.objects[static_cast<std::size_t>(p.parent)];
  SceneObject& o = scene.createObject(p.name, parent, p.rect.has_value());
  o.tag = p.tag;
  o.layer = p.layer;
  o.setActive(p.active);
  Transform& t = o.transform();
  t.setLocalPosition(p.position);
  t.setLocalEulerAngles(p.rotation);
  t.setLocalScale(p.scale);
  if (p.rect) {
    // The anchored position depends on the anchors, pivot and the parent's size: it goes last.
    RectTransform& r = *o.rectTransform();
    if (p.rect->anchorMin || p.rect->anchorMax)
      r.setAnchors(p.rect->anchorMin.value_or(r.anchorMin()), p.rect->anchorMax.value_or(r.anchorMax()));
    if (p.rect->pivot) r.setPivot(*p.rect->pivot);
    if (p.rect->size) r.setSizeDelta(*p.rect->size);
    // Always set: left to the setters, it would keep whatever the default anchors made of (0, 0).
    r.setAnchoredPosition(p.rect->position.value_or(Vec2{}));
  }
  built.objects.push_back(&o);
  auto& components = built.components.emplace_back();
  for (const ComponentPlan& cp : p.components) {
    Component& c = o.addComponent(*cp.type);
    c.setEnabled(cp.enabled);
    for (const Assignment& a : cp.fields) apply(a, c, nullptr);
    components.push_back(&c);
  }
}

void linkObjects(const ScenePlan& plan, const BuiltObjects& built) {
  for (std::size_t i = 0; i < plan.objects.size(); ++i) {
    const auto& cps = plan.objects[i].components;
    for (std::size_t j = 0; j < cps.size(); ++j)
      for (const Assignment& a : cps[j].fields)
        if (holdsLinks(*a.field)) apply(a, *built.components[i][j], &built);
  }
}

}  // namespace snow::content

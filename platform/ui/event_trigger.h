/*
 * Turns the pointer events of an object into runs of call lists, one list for each event; the
 * event's position and pointer id are not passed on.
 */
#pragma once
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// Binds pointer events of its object to operations in the content.
class EventTrigger : public Component, public PointerHandler {
 public:
  CallList pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag;
  // Claims these kinds even while their lists are empty, so an enabled trigger still keeps the
  // events from handlers on its parents.
  unsigned pointerKinds() const override { return Down | Up | Click | Drag; }
  void onPointerDown(const PointerEventData&) override { pointerDown.invoke(log()); }
  void onPointerUp(const PointerEventData&) override { pointerUp.invoke(log()); }
  void onPointerClick(const PointerEventData&) override { pointerClick.invoke(log()); }
  void onBeginDrag(const PointerEventData&) override { beginDrag.invoke(log()); }
  void onDrag(const PointerEventData&) override { drag.invoke(log()); }
  void onEndDrag(const PointerEventData&) override { endDrag.invoke(log()); }
  static void describe(ClassBuilder<EventTrigger>& b);
};

}  // namespace snow

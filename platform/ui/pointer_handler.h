#pragma once
#include "platform/component.h"
#include "platform/math.h"

namespace snow {

struct PointerEventData {
  int pointerId = 0;
  /// Screen pixels from the bottom left.
  Vec2 position;
  Vec2 delta;
  Vec2 pressPosition;
};

/// User-interface components that take pointer events. The event goes to the first object,
/// from the one hit upwards through its parents, that takes that kind of event.
class PointerHandler : public UserInterfacePart {
 public:
  enum Kind : unsigned { Down = 1, Up = 2, Click = 4, Drag = 8, Hover = 16 };
  virtual ~PointerHandler() = default;
  virtual unsigned pointerKinds() const = 0;
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
  virtual void onPointerClick(const PointerEventData&) {}
  virtual void onBeginDrag(const PointerEventData&) {}
  virtual void onDrag(const PointerEventData&) {}
  virtual void onEndDrag(const PointerEventData&) {}
  /// The pointer came over the object or left it: a mouse hovering, or a pressed pointer
  /// moving on and off the object it pressed.
  virtual void onPointerEnter(const PointerEventData&) {}
  virtual void onPointerExit(const PointerEventData&) {}
};

}  // namespace snow

#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/ui/pointer_handler.h"

namespace snow {

/// Binds pointer events of its object to operations in the content, and to code that wires
/// itself at run time with the pointer's id and position (a joystick).
class EventTrigger : public Component, public PointerHandler {
 public:
  enum class EventType { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };
  using Callback = std::function<void(const PointerEventData&)>;
  using CallbackList = std::vector<Callback>;
  /// Code's listeners for one kind of event; the list may be missing.
  struct Entry {
    EventType eventID = EventType::PointerDown;
    std::shared_ptr<CallbackList> callback;
  };

  CallList pointerDown, pointerUp, pointerClick, beginDrag, drag, endDrag;
  /// Code's entries, run after the content's calls; none until code gives it a list.
  std::optional<std::vector<Entry>> triggers;

  unsigned pointerKinds() const override { return Down | Up | Click | Drag; }
  void onPointerDown(const PointerEventData& e) override { fire(pointerDown, EventType::PointerDown, e); }
  void onPointerUp(const PointerEventData& e) override { fire(pointerUp, EventType::PointerUp, e); }
  void onPointerClick(const PointerEventData& e) override { fire(pointerClick, EventType::PointerClick, e); }
  void onBeginDrag(const PointerEventData& e) override { fire(beginDrag, EventType::BeginDrag, e); }
  void onDrag(const PointerEventData& e) override { fire(drag, EventType::Drag, e); }
  void onEndDrag(const PointerEventData& e) override { fire(endDrag, EventType::EndDrag, e); }
  static void describe(ClassBuilder<EventTrigger>& b);

 private:
  void fire(const CallList& calls, EventType type, const PointerEventData& e);
};

}  // namespace snow

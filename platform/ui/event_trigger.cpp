/*
 * Runs the content's call list for a pointer event, then code's entries of the same type; only the
 * latter receive the pointer data.
 */
#include "platform/ui/event_trigger.h"

namespace snow {

void EventTrigger::describe(ClassBuilder<EventTrigger>& b) {
  b.field("pointerDown", &EventTrigger::pointerDown)
      .field("pointerUp", &EventTrigger::pointerUp)
      .field("pointerClick", &EventTrigger::pointerClick)
      .field("beginDrag", &EventTrigger::beginDrag)
      .field("drag", &EventTrigger::drag)
      .field("endDrag", &EventTrigger::endDrag);
}

void EventTrigger::fire(const CallList& calls, EventType type, const PointerEventData& e) {
  calls.invoke(log());
  // An unset optional must not be dereferenced, so this return has to come before the copy.
  if (!triggers) return;
  // A copy: a listener may add entries.
  std::vector<Entry> entries = *triggers;
  for (const Entry& entry : entries)
    if (entry.eventID == type && entry.callback)
      for (const Callback& cb : *entry.callback) cb(e);
}

}  // namespace snow

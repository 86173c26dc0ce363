/*
 * Registers the six call lists by name, so that content can bind operations to a press, a release,
 * a click or a drag.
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

}  // namespace snow

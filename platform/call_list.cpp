/*
 * Runs a control's bound operations in order, then its code listeners. A bound call whose target
 * is gone, or whose operation throws a standard exception, is logged and skipped, so later calls
 * still get their turn.
 */
#include "platform/call_list.h"

#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/scene_object.h"

namespace snow {

void CallList::invoke(Log& log, const std::optional<std::string>& value) const {
  for (const BoundCall& b : calls) {
    Component* c = b.target.get();
    if (!c || !b.operation) {
      log.error("NullReferenceException: a control calls " + (b.operation ? b.operation->name : std::string("?")) +
                " on a component that no longer exists");
      continue;
    }
    std::vector<std::string> args = b.args;
    // Works on the copy, so the binding stays without arguments and takes a fresh value next time.
    // A slider value "0.5" becomes the sole argument; arguments set in the content take
    // precedence.
    if (args.empty() && b.operation->params.size() == 1 && value) args.push_back(*value);
    try {
      b.operation->call(*c, args);
    } catch (const NullReferenceError& e) {
      const std::string where = c->sceneObject().path() + " (" + c->type().name + "." + b.operation->name + ")";
      log.errorOnce(where, "NullReferenceException in " + where + ": " + e.what());
    } catch (const std::exception& e) {
      const std::string where = c->sceneObject().path() + " (" + c->type().name + "." + b.operation->name + ")";
      log.errorOnce(where, "error in " + where + ": " + e.what());
    }
  }
  for (const auto& l : listeners) l(value.value_or(""));
}

}  // namespace snow

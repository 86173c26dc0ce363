#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ref.h"

namespace snow {

class Component;
class Log;
struct OperationInfo;

/// One operation bound to a control in the content: "when pressed, call MenuEngine.TogglePause".
struct BoundCall {
  Ref<Component> target;
  const OperationInfo* operation = nullptr;
  std::vector<std::string> args;
};

/// What a control calls when its event happens (a button press, a slider change).
struct CallList {
  std::vector<BoundCall> calls;
  /// Listeners added by code, after the bound calls.
  std::vector<std::function<void(const std::string& value)>> listeners;

  /// Runs every call; an operation of one argument bound without one gets `value`. A call that
  /// fails is logged and the rest still run.
  void invoke(Log& log, const std::optional<std::string>& value = std::nullopt) const;
  bool empty() const { return calls.empty() && listeners.empty(); }
};

}  // namespace snow

#pragma once
// Throwaway instances of component classes, never attached to a scene object, so the
// loader can ask a reference field whether it would take a component of some class
// (through the field's own `accepts`) and read a class's defaults before any scene exists.
#include <map>
#include <memory>

#include "platform/component_type.h"

namespace snow::content {

class ScratchComponents {
 public:
  /// The instance of `type`, made on first use.
  Component& of(const ComponentType& type);
  /// True when `actual` is `wanted` or a class derived from it.
  bool isA(const ComponentType& actual, const ComponentType& wanted);

 private:
  std::map<const ComponentType*, std::unique_ptr<Component>> made_;
};

}  // namespace snow::content

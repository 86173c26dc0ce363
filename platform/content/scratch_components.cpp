/*
 * Creates one instance per class on demand and keeps it; class checks settle identical types
 * first, without creating anything.
 */
#include "platform/content/scratch_components.h"

namespace snow::content {

Component& ScratchComponents::of(const ComponentType& type) {
  auto& c = made_[&type];
  if (!c) c = type.create();
  return *c;
}

bool ScratchComponents::isA(const ComponentType& actual, const ComponentType& wanted) {
  return &actual == &wanted || (wanted.isInstance && wanted.isInstance(&of(actual)));
}

}  // namespace snow::content

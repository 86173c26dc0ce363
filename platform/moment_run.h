#pragma once
// How a scene walks one moment's list: consecutive components of one class (a row of trees,
// a pool of decals) go through a loop made for that class, which calls its override directly
// (inlined, no indirect call per component).

namespace snow {

class Component;
struct MomentEntry;
struct MomentWalk;

/// Calls the moment on the entries from `at` to `end`, all of this function's class; returns `end`.
/// A call that adds to the list ends it early (the storage may have moved): the walk resumes
/// after `MomentWalk::last`.
using MomentRun = MomentEntry* (*)(MomentEntry* at, MomentEntry* end, MomentWalk& walk);

/// One moment of one component (its onFrame, say), called directly.
using MomentCall = void (*)(Component*);

/// One running component in a moment's list.
struct MomentEntry {
  Component* component;  // null: left the list (the hole goes at the next compaction)
  MomentCall call;       // the function its moment ends up in, for one call at a time
};

/// The state of one walk that a thrown error or a growing list must not lose.
struct MomentWalk {
  /// The component called last: the walk goes on after it.
  Component* last = nullptr;
  /// Set by the list when a component joins it during the walk.
  const bool* grown = nullptr;
};

enum class Moment { Frame, AfterFrame, PhysicsStep };

/// The loop for components whose class is exactly T (a derived object may override the moment
/// again, so those go through the virtual call instead).
template <class T, Moment M>
MomentEntry* runMoment(MomentEntry* at, MomentEntry* end, MomentWalk& walk) {
  const bool* grown = walk.grown;
  for (; at != end; ++at) {
    Component* c = at->component;
    if (!c) [[unlikely]]
      continue;
    T* t = static_cast<T*>(c);
    // Where the walk stands is written only when it is needed: a throw or a grown list.
    try {
      if constexpr (M == Moment::Frame) t->T::onFrame();
      else if constexpr (M == Moment::AfterFrame) t->T::onAfterFrame();
      else t->T::onPhysicsStep();
    } catch (...) {
      walk.last = c;
      throw;
    }
    if (*grown) [[unlikely]] {
      walk.last = c;
      return at;
    }
  }
  return at;
}

}  // namespace snow

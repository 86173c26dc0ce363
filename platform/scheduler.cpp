/*
 * Runs delayed calls and coroutine routines on behalf of components. Each item carries its owner's
 * life token, so work of a dead owner is skipped without touching the owner pointer. A routine
 * runs to its first wait in adopt, arm records that wait, and runPhase resumes it once ready
 * agrees. Ending or stopping a routine only marks its entry; sweep destroys the coroutine frame
 * later, when nothing is walking the list.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace snow {

Scheduler::~Scheduler() { clear(); }

// Must be called while no routine is executing: frames are destroyed here without a look at the
// running flag.
void Scheduler::clear() {
  calls_.clear();
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
  entries_.clear();
}

void Scheduler::addDelayedCall(Component& owner, std::function<void()> fn, double seconds) {
  // The due time is absolute: 2.5 seconds asked for at time 10 falls due at 12.5. The sequence
  // number settles ties.
  calls_.push_back({&owner, owner.lifeToken(), time_.time() + seconds, nextSeq_++, std::move(fn)});
}

void Scheduler::cancelDelayedCalls(const Component& owner) {
  std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner; });
  // Calls already taken out for the current run are emptied, not erased, so the index loop in
  // runDelayedCalls stays valid.
  for (Call& c : dueNow_)
    if (c.owner == &owner) c.fn = nullptr;
}

std::size_t Scheduler::pendingDelayedCalls(const Component& owner) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.owner == &owner; }));
}

void Scheduler::runDelayedCalls() {
  // Take out what is due first: a call may add or cancel calls.
  double now = time_.time();
  // A call added by a running call lands in calls_, so even one with zero delay waits for the next
  // run.
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  if (due.empty()) return;
  // Calls due at 2.0 (seq 5), 1.5 (seq 7) and 2.0 (seq 3) run as seq 7, 3, 5.
  std::stable_sort(due.begin(), due.end(),
                   [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  dueNow_ = std::move(due);
  for (std::size_t i = 0; i < dueNow_.size(); ++i) {
    if (!dueNow_[i].life->alive || !dueNow_[i].fn) continue;
    // Moved to a local first: the call may cancel its owner's delayed calls, which would otherwise
    // destroy the function while it runs.
    std::function<void()> fn = std::move(dueNow_[i].fn);
    dueNow_[i].fn = nullptr;
    auto* owner = const_cast<Component*>(dueNow_[i].owner);
    try {
      fn();
    } catch (const std::exception& e) {
      // A call that re-arms itself would fail each time: once per object and class is enough.
      const std::string where = owner->sceneObject().path() + " (" + owner->type().name + " delayed call)";
      const bool nullReference = dynamic_cast<const NullReferenceError*>(&e) != nullptr;
      log_.errorOnce(where,
                     std::string(nullReference ? "NullReferenceException in " : "error in ") + where + ": " + e.what());
    }
  }
  dueNow_.clear();
}

std::uint64_t Scheduler::adopt(Component& owner, Routine::Handle handle) {
  auto e = std::make_unique<Entry>();
  e->owner = &owner;
  e->life = owner.lifeToken();
  e->handle = handle;
  e->id = nextId_++;
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  // The routine may start others here and so grow entries_. ref stays valid because each entry is
  // allocated on its own.
  if (!resume(ref)) {
    ref.stopped = true;
  }
  return ref.id;
}

void Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  adopt(owner, h);
}

void Scheduler::stopRoutines(const Component& owner) {
  for (auto& e : entries_)
    if (e->owner == &owner) e->stopped = true;
  // During a pass the entries are only marked, because runPhase is indexing the list; it sweeps
  // when it finishes.
  if (!inPass_) sweep();
}

std::size_t Scheduler::runningRoutines(const Component& owner) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->owner == &owner && !e->stopped && e->life->alive;
  }));
}

// An unknown id counts as not running. A parent can therefore go on after its finished child has
// been swept away.
bool Scheduler::isRunning(std::uint64_t id) const {
  for (const auto& e : entries_)
    if (e->id == id) return !e->stopped && e->life->alive;
  return false;
}

void Scheduler::reportError(const Entry& e, std::exception_ptr error) {
  std::string where = e.owner->sceneObject().path() + " (" + e.owner->type().name + " routine)";
  try {
    std::rethrow_exception(error);
  } catch (const NullReferenceError& ex) {
    log_.error("NullReferenceException in " + where + ": " + ex.what());
  } catch (const std::exception& ex) {
    log_.error("error in " + where + ": " + ex.what());
  }
}

bool Scheduler::resume(Entry& e) {
  // The flag keeps sweep from destroying a frame that is still executing, as when a routine stops
  // its own owner's routines outside a pass.
  e.running = true;
  // Clears the previous wait, so arm cannot read it a second time.
  e.handle.promise().wait = Wait{};
  e.handle.resume();
  e.running = false;
  if (e.stopped) return false;
  if (e.handle.promise().error) {
    reportError(e, e.handle.promise().error);
    return false;
  }
  if (e.handle.done()) return false;
  arm(e);
  return true;
}

void Scheduler::arm(Entry& e) {
  Wait& w = e.handle.promise().wait;
  e.wait = w;
  e.frame = time_.frameCount();
  // Game and real waits use different clocks: 2 seconds asked for at time 10 end in the first pass
  // where that clock reads 12 or more.
  if (w.kind == Wait::Kind::GameSeconds) e.deadline = time_.time() + w.seconds;
  if (w.kind == Wait::Kind::RealSeconds) e.deadline = time_.unscaledTime() + w.seconds;
  if (w.kind == Wait::Kind::Child) {
    auto child = Routine::Handle::from_address(w.child.address());
    // The child runs to its first wait right here, under the same owner, so stopRoutines stops
    // both. Even if the child ends at once, the parent goes on only when a later check finds it
    // finished.
    e.childId = adopt(*e.owner, child);
  }
}

bool Scheduler::ready(const Entry& e, bool endOfFrame) const {
  using K = Wait::Kind;
  if (endOfFrame) return e.wait.kind == K::EndOfFrame;
  switch (e.wait.kind) {
    case K::None:
    // A routine suspended in frame 7 is not resumed by another pass in frame 7, only from frame 8
    // on.
    case K::NextFrame: return time_.frameCount() > e.frame;
    case K::EndOfFrame: return false;
    case K::GameSeconds: return time_.time() >= e.deadline;
    case K::RealSeconds: return time_.unscaledTime() >= e.deadline;
    case K::Until: return e.wait.until && e.wait.until();
    case K::Operation: return !e.wait.operation || e.wait.operation->isDone();
    case K::Child: return !isRunning(e.childId);
  }
  return false;
}

void Scheduler::runPhase(bool endOfFrame) {
  inPass_ = true;
  // Routines started during this pass wait for the next one.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Resuming may append entries and reallocate the vector, but the entry itself does not move.
    // Nothing is erased during the pass, so indices below n stay good.
    Entry& e = *entries_[i];
    if (e.stopped || !e.life->alive) continue;
    bool go;
    try {
      go = ready(e, endOfFrame);
    } catch (const std::exception&) {
      // An until condition is caller code and may throw. That ends its own routine, and the rest
      // of the pass goes on.
      reportError(e, std::current_exception());
      e.stopped = true;
      continue;
    }
    if (go && !resume(e)) e.stopped = true;
  }
  inPass_ = false;
  sweep();
}

void Scheduler::runRoutines() { runPhase(false); }
void Scheduler::runEndOfFrameRoutines() { runPhase(true); }

void Scheduler::sweep() {
  for (auto& e : entries_) {
    if ((e->stopped || !e->life->alive) && !e->running) {
      if (e->handle) e->handle.destroy();
      e->handle = {};
    }
  }
  std::erase_if(entries_, [](const auto& e) { return !e->handle; });
}

}  // namespace snow

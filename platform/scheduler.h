#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/routine.h"

namespace snow {

class Component;
class Log;
class Time;

/// Delayed calls and resumable routines of one engine. Owners are components; both
/// kinds of work are dropped when their owner goes.
class Scheduler {
 public:
  Scheduler(Time& time, Log& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void addDelayedCall(Component& owner, std::function<void()> fn, double seconds);
  void cancelDelayedCalls(const Component& owner);
  std::size_t pendingDelayedCalls(const Component& owner) const;

  /// Runs the routine at once up to its first wait.
  void start(Component& owner, Routine routine);
  void stopRoutines(const Component& owner);
  std::size_t runningRoutines(const Component& owner) const;

  /// Due delayed calls, in the order they fall due (ties: the order they were made).
  void runDelayedCalls();
  /// Routines whose wait (other than end of frame) is over.
  void runRoutines();
  void runEndOfFrameRoutines();
  /// Drops everything (a scene change).
  void clear();

 private:
  struct Call {
    const Component* owner;
    std::shared_ptr<struct LifeToken> life;
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
  };
  struct Entry {
    Component* owner;
    std::shared_ptr<struct LifeToken> life;
    Routine::Handle handle;
    Wait wait;
    double deadline = 0;
    std::int64_t frame = 0;  // frame in which it last suspended
    std::uint64_t id = 0;
    std::uint64_t childId = 0;
    bool stopped = false;
    bool running = false;
  };
  /// Resumes one entry; returns false when it has ended.
  bool resume(Entry& e);
  void arm(Entry& e);
  bool ready(const Entry& e, bool endOfFrame) const;
  void runPhase(bool endOfFrame);
  void reportError(const Entry& e, std::exception_ptr error);
  std::uint64_t adopt(Component& owner, Routine::Handle handle);
  bool isRunning(std::uint64_t id) const;
  void sweep();

  Time& time_;
  Log& log_;
  std::vector<Call> calls_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<Call> dueNow_;
  bool inPass_ = false;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t nextId_ = 1;
};

}  // namespace snow

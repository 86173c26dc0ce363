#pragma once
// Resumable routines: work spread over frames, written as C++20 coroutines.
//
//   Routine LoadingScreen::loading() {
//     co_await nextFrame();
//     auto op = engine().scenes().loadAsync(target);
//     while (!op->isDone()) { ...; co_await nextFrame(); }
//   }
//
// A routine belongs to the component that started it and ends with that component's scene
// object (deactivated or destroyed). The scheduler resumes it when its wait is over.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace snow {

/// Anything a routine can wait on until it reports done (a background scene load, a content request).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
};

struct Wait {
  enum class Kind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Operation, Child };
  Kind kind = Kind::None;
  double seconds = 0;
  std::function<bool()> until;
  std::shared_ptr<const AsyncOperation> operation;
  std::coroutine_handle<> child;
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    std::exception_ptr error;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  /// Hands the coroutine to the scheduler, which destroys it when it ends.
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  /// Awaiting a routine runs it as a child: the parent goes on when the child has ended.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> self) noexcept {
      Wait w;
      w.kind = Wait::Kind::Child;
      w.child = child;
      self.promise().wait = std::move(w);
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

inline Wait makeWait(Wait::Kind kind, double seconds = 0) {
  Wait w;
  w.kind = kind;
  w.seconds = seconds;
  return w;
}

struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle self) noexcept { self.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

/// Resumes in the next frame, at the routine phase.
inline WaitAwaiter nextFrame() { return {makeWait(Wait::Kind::NextFrame)}; }
/// Resumes after this frame's rendering.
inline WaitAwaiter endOfFrame() { return {makeWait(Wait::Kind::EndOfFrame)}; }
/// Resumes after `s` seconds of game time; stands still while the time scale is 0.
inline WaitAwaiter waitSeconds(double s) { return {makeWait(Wait::Kind::GameSeconds, s)}; }
/// Resumes after `s` seconds of real time, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double s) { return {makeWait(Wait::Kind::RealSeconds, s)}; }
/// Resumes in the first frame in which `condition` holds.
inline WaitAwaiter waitUntil(std::function<bool()> condition) {
  Wait w = makeWait(Wait::Kind::Until);
  w.until = std::move(condition);
  return {std::move(w)};
}
/// Resumes in the first frame in which `op` reports done.
inline WaitAwaiter waitFor(std::shared_ptr<const AsyncOperation> op) {
  Wait w = makeWait(Wait::Kind::Operation);
  w.operation = std::move(op);
  return {std::move(w)};
}

}  // namespace snow

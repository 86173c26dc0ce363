#pragma once
// Engine services (ads, review prompt, video, birds, ropes, fog, content delivery): things that
// live as long as the engine, beside the scenes. Each registers itself with the engine and is
// called at written steps of the frame (see engine.h); adding one never changes the engine.
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/ref.h"

namespace snow {

class Log;

/// A service's hooks into the frame. Each runs on the main thread, for every service in the
/// order they were registered; a thrown error is logged and the frame goes on.
class Service {
 public:
  virtual ~Service() = default;
  /// Frame step 2, before input and before the work other threads posted runs: a
  /// deterministic run's service may wait here for its worker threads to post.
  virtual void onFrameStart() {}
  /// Frame step 5, after each step of the physics world and its trigger and collision events.
  virtual void onPhysicsStep() {}
  /// Frame step 10, after the after-frame moments, before rendering.
  virtual void onAfterUpdates() {}
  /// Frame step 14, after a scene change took effect, before the frame's saved values commit.
  virtual void onFrameEnd() {}
  /// Engine shutdown, last registered first, before the scene goes: worker threads end here,
  /// so nothing posts afterwards. The service stays usable (stopped) until it is destroyed.
  virtual void shutdown() {}
};

/// Work handed to the main thread by other threads (ad and review callbacks, finished
/// downloads). It runs at frame step 2, in the order it was posted.
class MainThreadQueue {
 public:
  /// Any thread. False (the work dropped) once the engine is shutting down.
  bool post(std::function<void()> work);
  /// Main thread: runs what was posted before this call. Work posted while it runs waits for
  /// the next frame, so a drain always ends. Errors are logged and the rest still runs.
  void drain(Log& log);
  /// Drops what is pending and refuses further work.
  void close();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  bool closed_ = false;
};

/// The engine's services by class, in registration order.
class ServiceRegistry {
 public:
  explicit ServiceRegistry(Log& log) : log_(log) {}
  ~ServiceRegistry() { clear(); }
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  /// Makes and registers a T (a Service) from `args`; each class registers once.
  template <class T, class... A>
  T& add(A&&... args) {
    static_assert(std::is_base_of_v<Service, T>, "a service derives from Service");
    if (byClass_.count(std::type_index(typeid(T))))
      throw std::logic_error("service " + demangledTypeName(typeid(T)) + " registered twice");
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    byClass_[std::type_index(typeid(T))] = &ref;
    services_.push_back(std::move(s));
    return ref;
  }
  /// The service of class T, or nullptr.
  template <class T>
  T* find() const {
    auto it = byClass_.find(std::type_index(typeid(T)));
    return it == byClass_.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// The service of class T; a missing one is a programming error.
  template <class T>
  T& get() const {
    if (T* s = find<T>()) return *s;
    throw std::logic_error("service " + demangledTypeName(typeid(T)) + " is not registered");
  }
  std::size_t size() const { return services_.size(); }

  /// Engine: one hook of every service, in registration order.
  void run(void (Service::*hook)(), const char* name);
  /// Engine: every service's shutdown, last registered first (once).
  void shutdown();
  /// Destroys the services, last registered first.
  void clear();

 private:
  Log& log_;
  std::vector<std::unique_ptr<Service>> services_;
  std::unordered_map<std::type_index, Service*> byClass_;
  bool shutDown_ = false;
};

}  // namespace snow

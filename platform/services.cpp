#include "platform/services.h"

#include "platform/log.h"

namespace snow {

bool MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || !work) return false;
  pending_.push_back(std::move(work));
  return true;
}

void MainThreadQueue::drain(Log& log) {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now.swap(pending_);
  }
  for (auto& work : now) {
    try {
      work();
    } catch (const std::exception& e) {
      log.error(std::string("error in work handed to the main thread: ") + e.what());
    }
  }
}

void MainThreadQueue::close() {
  std::vector<std::function<void()>> dropped;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  dropped.swap(pending_);
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

void ServiceRegistry::run(void (Service::*hook)(), const char* name) {
  // By index: a hook may register another service, which joins from the next call on.
  const std::size_t n = services_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Service& s = *services_[i];
    try {
      (s.*hook)();
    } catch (const std::exception& e) {
      log_.error("error in service " + demangledTypeName(typeid(s)) + " (" + name + "): " + e.what());
    }
  }
}

void ServiceRegistry::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  for (auto it = services_.rbegin(); it != services_.rend(); ++it) {
    auto& service = **it;
    try {
      service.shutdown();
    } catch (const std::exception& e) {
      log_.error("error in service " + demangledTypeName(typeid(service)) + " (shutdown): " + e.what());
    }
  }
}

void ServiceRegistry::clear() {
  // Out of the table before it goes, so a later service's end never finds it.
  while (!services_.empty()) {
    const Service& last = *services_.back();
    byClass_.erase(std::type_index(typeid(last)));
    services_.pop_back();
  }
  byClass_.clear();
}

}  // namespace snow

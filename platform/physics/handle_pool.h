#pragma once
// Slots addressed by index + generation. Freed slots are reused lowest index first, so
// the same calls always give the same handles and live slots are visited in a stable order.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace snow {

template <class T, class Id>
class HandlePool {
 public:
  Id add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      // Smallest free index: keeps handle assignment independent of destruction order details.
      auto it = std::min_element(free_.begin(), free_.end());
      index = *it;
      free_.erase(it);
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.value.emplace(std::move(value));
    return Id{index, s.generation};
  }

  bool contains(Id id) const {
    return id.generation != 0 && id.index < slots_.size() && slots_[id.index].generation == id.generation &&
           slots_[id.index].value.has_value();
  }
  T* get(Id id) { return contains(id) ? &*slots_[id.index].value : nullptr; }
  const T* get(Id id) const { return contains(id) ? &*slots_[id.index].value : nullptr; }

  /// The live object in slot `index`, whatever its generation.
  T* atIndex(uint32_t index) { return index < slots_.size() && slots_[index].value ? &*slots_[index].value : nullptr; }
  const T* atIndex(uint32_t index) const {
    return index < slots_.size() && slots_[index].value ? &*slots_[index].value : nullptr;
  }
  Id idAt(uint32_t index) const { return Id{index, slots_[index].generation}; }

  bool remove(Id id) {
    if (!contains(id)) return false;
    Slot& s = slots_[id.index];
    s.value.reset();
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
    return true;
  }

  uint32_t slotCount() const { return static_cast<uint32_t>(slots_.size()); }

  /// Calls f(id, value) for every live slot in index order.
  template <class F>
  void forEach(F&& f) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(Id{i, slots_[i].generation}, *slots_[i].value);
  }
  template <class F>
  void forEach(F&& f) const {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(Id{i, slots_[i].generation}, *slots_[i].value);
  }

 private:
  struct Slot {
    uint32_t generation = 1;
    std::optional<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace snow

/*
 * Stores assets under a key of exact class and name, and asks the fallback libraries in turn when
 * its own map has no match. Each library holds its mutex while it asks the next, so fallbacks must
 * never form a cycle.
 */
#include "platform/asset.h"

namespace snow {

PostEffect* VolumeProfile::find(std::string_view kind) {
  for (auto& e : effects)
    if (e.kind == kind) return &e;
  return nullptr;
}

Asset& AssetLibrary::adopt(std::type_index kind, std::unique_ptr<Asset> a) {
  Asset& ref = *a;
  // Copied before the move, after which `a` is null. An asset already under this key is destroyed,
  // so references to it die.
  std::string name = a->name();
  assets_[{kind, std::move(name)}] = std::move(a);
  return ref;
}

Asset* AssetLibrary::find(std::type_index kind, const std::string& name) const {
  auto it = assets_.find({kind, name});
  if (it != assets_.end()) return it->second.get();
  std::lock_guard lock(fallbackMutex_);
  for (const AssetLibrary* f : fallbacks_)
    if (Asset* a = f->find(kind, name)) return a;
  return nullptr;
}

bool AssetLibrary::refused(std::type_index kind, const std::string& name) const {
  if (refused_.contains({kind, name})) return true;
  std::lock_guard lock(fallbackMutex_);
  for (const AssetLibrary* f : fallbacks_)
    if (f->refused(kind, name)) return true;
  return false;
}

Asset* AssetLibrary::findAny(const std::string& name, bool (*accepts)(Object*)) const {
  for (const auto& [key, a] : assets_)
    if (key.second == name && accepts(a.get())) return a.get();
  std::lock_guard lock(fallbackMutex_);
  for (const AssetLibrary* f : fallbacks_)
    if (Asset* a = f->findAny(name, accepts)) return a;
  return nullptr;
}

}  // namespace snow

#include "platform/asset.h"

namespace snow {

PostEffect* VolumeProfile::find(std::string_view kind) {
  for (auto& e : effects)
    if (e.kind == kind) return &e;
  return nullptr;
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

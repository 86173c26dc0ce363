#pragma once
// The pack's asset files: sprites, sounds, post-processing profiles, render pipeline settings.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/content/json_source.h"

namespace snow {
class AssetLibrary;
class ComponentRegistry;
}  // namespace snow

namespace snow::content {

/// Reads the assets file `rel` (relative to the pack folder) into `into`, with the asset kinds
/// `registry` holds; a missing file is reported at `namedAt`. A name may be used once per kind
/// of asset within a pack.
void readAssets(SourceFiles& files, const ComponentRegistry& registry, const std::string& rel, const Site& namedAt,
                AssetLibrary& into);

/// The assets a pack's pack.json lists, read as far as they can be, errors ignored: lets the
/// check of other packs go on when the app pack itself has errors, without a cascade of
/// "no asset named" lines for assets that are there.
std::unique_ptr<AssetLibrary> readPackAssets(const std::filesystem::path& packDir, const ComponentRegistry& registry);

}  // namespace snow::content

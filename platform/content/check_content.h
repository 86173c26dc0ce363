#pragma once
// `snowhaul check-content`: every pack of a content folder loaded and checked, every error listed.
#include <filesystem>
#include <iosfwd>

namespace snow {

class ComponentRegistry;
class Engine;

/// Loads `contentDir`/app, then every other pack folder (one holding a pack.json) with the app's
/// assets as shared ones, and prints each error on its own line, then "content OK: N packs, M
/// scenes" or "N errors". Returns 0 when the content is clean, 1 otherwise.
/// With an engine, every scene is also built (not run) and the component classes' own set-up
/// checks are applied to it.
int checkContent(const std::filesystem::path& contentDir, const ComponentRegistry& registry, std::ostream& out,
                 Engine* engine = nullptr);

}  // namespace snow

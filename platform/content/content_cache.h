#pragma once
// A record of content versions already checked whole, so a start-up with unchanged content
// compiles only the scenes it builds. A version is the hash of every file of the content
// folder, the program and its component classes: any change means a full check again.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace snow {
class ComponentRegistry;
}

namespace snow::content {

/// The files of one pack as read for hashing (relative path -> text), so what was hashed is
/// what is compiled later, whatever happens on disk meanwhile.
using PackTexts = std::map<std::string, std::string, std::less<>>;

struct ContentVersion {
  std::string hash;  // 32 hex digits; empty when the folder holds links (never recorded)
  PackTexts texts;   // the pack's own regular files
};

/// Hashes the content folder that holds `packDir` (every pack: the app pack's assets are named
/// by the others), the program and `registry`; keeps the texts of `packDir`'s files.
ContentVersion contentVersion(const std::filesystem::path& packDir, const ComponentRegistry& registry);

/// The version last recorded for pack `label` in `cacheDir`, if any.
std::optional<std::string> recordedVersion(const std::filesystem::path& cacheDir, const std::string& label);
/// Records that `hash` of pack `label` passed the whole check; failures to write are ignored
/// (the next start-up checks again).
void recordVersion(const std::filesystem::path& cacheDir, const std::string& label, const std::string& hash);

}  // namespace snow::content

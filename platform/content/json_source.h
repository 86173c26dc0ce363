#pragma once
// The pack's JSON files as the loader reads them: each file parsed once per load, syntax
// errors with line and column, duplicate keys reported (the parser would keep one silently).
// Internal to the loader: nlohmann types stay out of the public content headers.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/content_pack.h"
#include "platform/in_quotes.h"

namespace snow::content {

// Ordered, so errors and scene lists come out in the order the author wrote them.
using Json = nlohmann::ordered_json;

/// Where a problem is: file (relative to the content folder), object path, field.
struct Site {
  std::string file;
  std::string objectPath;
  std::string field;
};

/// The errors of one load, in the caller's list.
class ErrorList {
 public:
  explicit ErrorList(std::vector<ContentError>& out) : out_(out), start_(out.size()) {}
  void add(const Site& at, std::string message);
  /// Errors added through this list.
  std::size_t count() const { return out_.size() - start_; }
  /// Drops repeats (an included file used twice at the same place reports once).
  void removeDuplicates();

 private:
  std::vector<ContentError>& out_;
  std::size_t start_;
};

/// The files of one pack folder, parsed on first use.
class SourceFiles {
 public:
  /// `label` is the pack folder's name as errors show it ("garage").
  SourceFiles(std::filesystem::path packDir, std::string label, ErrorList& errors);
  /// Reads files from `texts` (relative path -> text) instead of the folder; a path not in it
  /// is missing.
  void useTexts(std::map<std::string, std::string, std::less<>> texts) {
    texts_ = std::move(texts);
    fromTexts_ = true;
  }

  /// The parsed file at `rel` (relative to the pack folder), or nullptr. A missing file is
  /// reported at `namedAt` as `<what> "<rel>" not found` (or "file not found" when `what` is
  /// empty); a syntax error or duplicate key is reported in the file itself, at every use.
  const Json* load(std::string_view rel, const Site& namedAt, std::string_view what);
  /// "garage/scenes/Garage.json".
  std::string label(std::string_view rel) const;
  /// The pack folder, for files that are not JSON (sounds).
  const std::filesystem::path& dir() const { return dir_; }
  /// `rel` made canonical ("a/../b.json" is "b.json"); nullopt when it is absolute or leaves the pack.
  static std::optional<std::string> normalize(std::string_view rel);
  ErrorList& errors() { return errors_; }

 private:
  struct Entry {
    bool found = false;
    std::unique_ptr<Json> json;         // null when missing or broken
    std::vector<std::string> problems;  // syntax error, duplicate keys
  };
  std::filesystem::path dir_;
  std::string label_;
  ErrorList& errors_;
  std::map<std::string, Entry, std::less<>> files_;
  std::map<std::string, std::string, std::less<>> texts_;
  bool fromTexts_ = false;
};

/// Content files larger than this are refused unread (an endless device would fill memory).
constexpr std::size_t kMaxContentFileBytes = std::size_t{16} << 20;
/// Arrays and objects nested deeper than this are refused before parsing (deeper values would
/// overflow the stack of the code that walks them).
constexpr int kMaxJsonDepth = 200;

/// Reads at most `maxBytes` of the file at `path`; nullopt and `error` when it cannot be read or
/// is larger.
std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& error);

/// Parses JSON text; on failure returns nullopt and a message "line L, column C: ...".
/// Duplicate keys are listed in `duplicates` ("duplicate key "x" in "scenes"").
std::optional<Json> parseJson(std::string_view text, std::string& error, std::vector<std::string>& duplicates);

/// A short description of a value for messages: "x" quoted, numbers as written, "an object".
std::string describe(const Json& value);

/// The closest of `names` to `name` when it is plausibly a typo of it, else empty.
std::string closestName(std::string_view name, const std::vector<std::string>& names);

/// Reports each key of `object` not in `allowed` (with a "did you mean" when one is close).
/// `prefix` goes before the key in the error's field ("rect." gives "rect.pivt").
void checkKeys(const Json& object, const std::vector<std::string_view>& allowed, ErrorList& errors, Site site,
               std::string_view prefix = {});

}  // namespace snow::content

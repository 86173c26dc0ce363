#pragma once
#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>

namespace snow {

/// `"` + text + `"`: how messages show a name, path or value the player or content wrote.
inline std::string inQuotes(std::string_view text) {
  // Appending, not "\"" + text + "\"": GCC 12 at -O2 warns falsely (-Wrestrict) on that form.
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

/// A file path, quoted the same way. A template, so text never converts to a path to get here.
std::string inQuotes(const std::same_as<std::filesystem::path> auto& path) {
  return inQuotes(std::string_view(path.native()));
}

}  // namespace snow

#pragma once
// Where screenshots go and how they are written: never over another picture taken in the same
// second, and never through a link someone put where the picture goes.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace snow {

/// "snowhaul-20261224-041502.png" in `dir` for `when` (local time), or with "-2", "-3"... when
/// that name is taken (by anything, a dangling link included).
std::filesystem::path uniqueScreenshotPath(const std::filesystem::path& dir, std::time_t when);

/// Writes `bytes` to `path` through a new file beside it that then takes the name: a link at
/// `path` is replaced, never followed, and a reader never sees half a file. False with `error`.
[[nodiscard]] bool writeFileReplacing(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                                      std::string& error);

}  // namespace snow

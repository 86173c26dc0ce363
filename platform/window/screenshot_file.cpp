/*
 * Finds a free name for a picture and puts the finished bytes under a given path. Candidate names
 * are tested in turn until one is unused. The bytes go to a temporary file first and a rename puts
 * it in place, so a failure before that leaves the target as it was.
 */
#include "platform/window/screenshot_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace snow {

std::filesystem::path uniqueScreenshotPath(const std::filesystem::path& dir, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = "snowhaul-" + std::string(stamp);
  std::filesystem::path p = dir / (base + ".png");
  // Bounded: past this many in one second something is wrong; the last name is reused.
  for (int n = 2; n <= 1000; ++n) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    p = dir / (base + "-" + std::to_string(n) + ".png");
  }
  // The last turn, n = 1000, tests "-999" and then builds "-1000", which is returned untested.
  return p;
}

bool writeFileReplacing(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                        std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
    error = path.string() + " is a folder";
    return false;
  }
  std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  // The temporary file shares the target's folder because rename cannot cross file systems.
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp opens with O_CREAT | O_EXCL: a new file of ours, never something already there.
  int fd = mkstemp(tmpl.data());
  if (fd < 0) {
    error = "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so each turn continues from `done`.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  (void)fchmod(fd, 0644);
  bool wrote = done == bytes.size();
  // close runs first in this test, so the descriptor is released even after a short write.
  bool ok = ::close(fd) == 0 && wrote;
  if (ok && std::rename(tmpl.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path.string() + ": " + std::strerror(errno);
  ::unlink(tmpl.c_str());
  return false;
}

}  // namespace snow

// The content loader (reader and compiler) on a pack made from the input: any bytes load or are
// refused with errors, never a crash. The input is one or more files: text before any
// "#file PATH" line is scenes/Fuzz.json; each "#file PATH" line starts the file at PATH. A
// pack.json naming scenes/Fuzz.json is written unless the input gives one.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "platform/content/content_pack.h"
#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;

// Memory-backed where there is such a folder: a run writes and syncs files thousands of times.
fs::path scratchRoot() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

/// A folder of this process's own, removed when it exits.
struct ScratchDir {
  explicit ScratchDir(const char* name) {
    std::string tmpl = (scratchRoot() / name).string();
    path = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

const fs::path& packDir() {
  static const ScratchDir scratch("snowhaul-content-fuzz-XXXXXX");
  static const fs::path dir = scratch.path / "garage";
  return dir;
}

void writeFile(const std::string& rel, std::string_view bytes) {
  const fs::path p = packDir() / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<snow::Engine> engine = snow::makeGameEngine(snow::EngineConfig{});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  fs::remove_all(packDir(), ec);
  fs::create_directories(packDir(), ec);

  bool packGiven = false;
  std::string name = "scenes/Fuzz.json";
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= text.size();) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    if (line.starts_with("#file ") || end == text.size()) {
      const std::size_t stop = line.starts_with("#file ") ? pos : text.size();
      // Only plain relative names: the fuzzer writes nowhere else.
      if (!name.empty() && name.find("..") == std::string::npos && name[0] != '/') {
        writeFile(name, text.substr(start, stop - start));
        packGiven = packGiven || name == "pack.json";
      }
      if (!line.starts_with("#file ")) break;
      name = std::string(line.substr(6));
      start = std::min(end + 1, text.size());
    }
    pos = end + 1;
  }
  if (!packGiven) writeFile("pack.json", R"({"name": "garage", "scenes": {"Fuzz": "scenes/Fuzz.json"}, "assets": []})");

  std::vector<snow::ContentError> errors;
  auto pack = snow::loadContentPack(packDir(), engine->registry(), nullptr, errors);
  if (!pack && errors.empty()) std::abort();  // a refusal always says why
  return 0;
}

// The save store's opener on any file: it always opens, loses nothing it could read, and a file
// it sets aside keeps its bytes. An input that starts like an SQLite file is the file itself;
// any other is a list of patches (2 bytes of offset, 1 byte of value) to a good store's file, so
// most runs reach deep into SQLite's pages rather than stopping at the header.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "platform/prefs/prefs_store.h"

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

const fs::path& dir() {
  static const ScratchDir scratch("snowhaul-prefs-fuzz-XXXXXX");
  return scratch.path;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void clearDir() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir(), ec)) fs::remove_all(e.path(), ec);
}

/// The file of a closed store holding a few values of each kind.
const std::string& goodFile() {
  static const std::string bytes = [] {
    clearDir();
    snow::Log log;
    log.setEcho(false);
    {
      auto store = snow::PrefsStore::open(dir(), log);
      for (int i = 0; i < 40; ++i) {
        store->setInt("Int" + std::to_string(i), i * 7919);
        store->setFloat("Fuel" + std::to_string(i), static_cast<float>(i) * 2.5f);
        store->setString("Text" + std::to_string(i), std::string(static_cast<std::size_t>(i * 3), 'a' + i % 26));
      }
    }
    return readBytes(dir() / "prefs.sqlite");
  }();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string file = goodFile();
  if (size >= 16 && std::memcmp(data, "SQLite format 3", 16) == 0) {
    file.assign(reinterpret_cast<const char*>(data), size);
  } else {
    for (std::size_t i = 0; i + 2 < size; i += 3) {
      const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % file.size();
      file[offset] = static_cast<char>(data[i + 2]);
    }
  }
  clearDir();
  std::ofstream(dir() / "prefs.sqlite", std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

  snow::Log log;
  log.setEcho(false);
  bool saving = false;
  {
    auto store = snow::PrefsStore::open(dir(), log);
    if (!store) std::abort();  // the folder is fine: there is always a store
    for (const std::string& key : store->keys()) {
      (void)store->getInt(key);
      (void)store->getFloat(key);
      (void)store->getString(key);
    }
    saving = store->saving();
    store->setInt("FuzzMarker", 42);
  }
  for (const auto& e : fs::directory_iterator(dir()))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos && e.path().extension() != ".sqlite-wal" &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos && readBytes(e.path()) != file)
      std::abort();  // a file set aside keeps its bytes
  auto again = snow::PrefsStore::open(dir(), log);
  if (!again) std::abort();
  if (saving && again->getInt("FuzzMarker") != 42) std::abort();  // a saving store saved
  return 0;
}

#include "app/front_end.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
// Sanitized builds: the sanitizer's tracking of dynamic thread-local storage keeps blocks the GL
// driver's threads freed, and the leak check at exit can crash reading them (whether it does
// depends on the heap's layout, so any content change may set it off). Leaks are still checked.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "intercept_tls_get_addr=0";
}
#endif

namespace snow {

std::optional<FrontEndModule> loadFrontEnd(std::string& error) {
  std::filesystem::path path;
  if (const char* env = std::getenv("SNOWHAUL_FRONT_END"); env && *env) {
    path = env;
  } else {
    std::error_code ec;
    path = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "snowhaul_front_end.so";
  }
  // Never closed: GL drivers and the video system do not unload cleanly.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the window front end " + path.string() + ": " + (why ? why : "unknown error");
    return std::nullopt;
  }
  using Entry = const FrontEndModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kFrontEndEntry));
  if (!entry) {
    error = path.string() + " is not the window front end (no " + kFrontEndEntry + ")";
    return std::nullopt;
  }
  return *entry();
}

}  // namespace snow

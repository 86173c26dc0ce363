#pragma once
// Opens web pages in the system browser: only http and https addresses, handed to xdg-open as
// an argument vector (never through a shell); anything else is refused and logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace snow {

class Engine;

/// Whether `url` is an http or https address with a host and no spaces or control characters.
bool isWebAddress(std::string_view url);

/// An engine service (`Browser::of(engine)` registers it on first use).
class Browser : public Service {
 public:
  /// Starts a program from its argument vector; false when it could not be started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  /// `launcher` empty: pages are only logged (a headless run opens no browser).
  Browser(Engine& engine, Launcher launcher);
  ~Browser() override;
  static Browser& of(Engine& engine);

  /// Opens `url`; false (logged) when it is refused or the browser cannot be started.
  bool open(const std::string& url);
  /// The addresses handed on so far.
  const std::vector<std::string>& opened() const { return opened_; }

  /// Starts `argv[0]` (looked up on PATH) with posix_spawnp, not waiting for it.
  static bool spawn(const std::vector<std::string>& argv);

  static constexpr const char* kOpener = "xdg-open";

 private:
  Engine& engine_;
  Launcher launcher_;
  std::vector<std::string> opened_;
};

}  // namespace snow

/*
 * Checks web addresses and starts the desktop's opener for them. `of` picks the launcher when it
 * first registers the service: `spawn`, or an empty one in a deterministic run. `open` then tests
 * the address, records it and calls that launcher, logging the outcome.
 */
#include "platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <thread>

#include "platform/engine.h"
#include "platform/in_quotes.h"

extern char** environ;

namespace snow {

bool isWebAddress(std::string_view url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  std::size_t rest = 0;
  if (startsWith("https://")) rest = 8;
  else if (startsWith("http://")) rest = 7;
  else return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  // A host, before any path, query or fragment.
  std::size_t end = url.find_first_of("/?#", rest);
  return (end == std::string_view::npos ? url.size() : end) > rest;
}

Browser::Browser(Engine& engine, Launcher launcher) : engine_(engine), launcher_(std::move(launcher)) {}

Browser::~Browser() = default;

Browser& Browser::of(Engine& engine) {
  if (Browser* b = engine.services().find<Browser>()) return *b;
  // A deterministic (headless) run never starts programs of the desktop.
  Launcher launcher;
  if (!engine.config().deterministic) launcher = &Browser::spawn;
  return engine.services().add<Browser>(engine, std::move(launcher));
}

bool Browser::open(const std::string& url) {
  if (!isWebAddress(url)) {
    engine_.log().warning("browser: refused to open " + inQuotes(url) + ": only http and https addresses are opened");
    return false;
  }
  // Recorded before any launch, so `opened()` also holds addresses that were only logged or whose
  // launch failed.
  opened_.push_back(url);
  if (!launcher_) {
    engine_.log().info("browser: " + url + " (not opened: no desktop browser in this run)");
    return true;
  }
  if (!launcher_({kOpener, url})) {
    engine_.log().warning("browser: could not start " + std::string(kOpener) + " for " + url);
    return false;
  }
  engine_.log().info("browser: opened " + url);
  return true;
}

bool Browser::spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null pointer. The others point into the
  // strings of `argv`, which must stay unchanged during the call.
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Reaped beside the game, so it leaves no zombie behind; the opener itself returns at once.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace snow

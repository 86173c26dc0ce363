// snowhaul: plays the game, runs it headless from a script, mends a save, checks content.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "app/cli_args.h"
#include "app/engine_setup.h"
#include "app/front_end.h"
#include "app/game.h"
#include "app/headless_runner.h"
#include "app/script.h"
#include "app/signals.h"
#include "core/BundleDownloader.h"
#include "core/prefs_store.h"
#include "missions/Autopilot.h"
#include "platform/ads/ad_service.h"
#include "platform/asset_pack_delivery.h"
#include "platform/content/check_content.h"
#include "platform/device_info.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace snow {
namespace {

// Gives back the exit code 1, so a command can print and leave in one `return`.
int fatal(const std::string& message) {
  std::cerr << "snowhaul: " << message << "\n";
  return 1;
}

/// Reads steps typed on standard input while the game plays in real time.
class ConsoleInput {
 public:
  ConsoleInput() : worker_([this] { readLines(); }) { worker_.detach(); }
  // Does not wait for input: the game loop polls it between frames and gets the oldest line, or
  // nullopt when none has arrived.
  std::optional<std::string> next() {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return std::nullopt;
    std::string l = std::move(lines_.front());
    lines_.erase(lines_.begin());
    return l;
  }
  // Stays false while lines are still queued, so piped input is played to its last line: with
  // three lines piped in, it can turn true only after the third next().
  bool closed() {
    std::lock_guard lock(mutex_);
    return closed_ && lines_.empty();
  }

 private:
  void readLines() {
    std::string line;
    while (std::getline(std::cin, line)) {
      // Locked only after getline() returns. Holding the mutex while waiting for input would block
      // next() and with it the game's frames.
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    }
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  std::mutex mutex_;
  std::vector<std::string> lines_;
  bool closed_ = false;
  // Declared last because members are built in this order: the thread starts using the mutex, the
  // queue and the flag as soon as it exists.
  std::thread worker_;
};

// Plays in real time, in a window or from typed steps. The order matters: device values, save
// store, window, packs, then the first scene. Failures before the scene has started return 1
// directly; once it runs, both ways of playing end through closeEngine(), which reports lost
// progress.
int play(const PlayArgs& a) {
  EngineConfig cfg;
  cfg.dataDir = playerDataDir(a.dataDir);
  cfg.contentDir = findContentDir();
  cfg.deterministic = false;
  // The clock's low 32 bits serve as the seed, so it varies from one start to the next.
  cfg.seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  auto engine = makeGameEngine(cfg);
  if (a.autopilot) engine->services().get<Autopilot>().setOn(true);
  engine->services().get<AdService>().setOutcomes(a.adOutcomes);
  // Must come before the window opens: openWindow() gives the engine the window's screen size,
  // which a later read of the host would overwrite.
  if (auto error = readHostDevice(engine->device())) return fatal(*error);
  if (!engine->openStore())
    return fatal("the save in " + cfg.dataDir.string() + " is in use by " + engine->prefs().heldElsewhere() +
                 "; close that game first");
  // The window comes first: the first scene lays itself out for the window's screen.
  std::unique_ptr<GameWindow> window;
  // Auto tries the front end only when there is a display, and falls back to playing without a
  // window if that fails. Window tries regardless and gives up with the loader's or the window's
  // own message.
  if (a.mode == PlayMode::Window || (a.mode == PlayMode::Auto && displayAvailable())) {
    std::string error;
    if (auto frontEnd = loadFrontEnd(error)) window = frontEnd->openWindow(*engine, error);
    if (!window && a.mode == PlayMode::Window) return fatal(error);
    if (!window) std::cerr << "snowhaul: " << error << "; playing without a window" << std::endl;
  }
  // A scene of the downloadable pack needs the pack at once, after the app's, as `run --scene` does.
  if (a.scene && *a.scene != kStartScene &&
      !(engine->openStore() && engine->assetPacks().retrieveNow("app") && engine->assetPacks().retrieveNow("garage")))
    return fatal("the content pack \"garage\" cannot be used");
  if (a.scene && *a.scene != kStartScene) saveFirstRunStateIfFresh(*engine);
  if (!engine->start(a.scene ? *a.scene : std::string(kStartScene))) return fatal("cannot start; see the log above");
  if (window) {
    // Has to be set before run(), since the report printed afterwards covers the frames played
    // there.
    if (a.stats) window->timePassesWhole();
    window->run([] { return StopSignals::requested(); });
    if (a.stats) std::cout << "snowhaul: " << window->frameReport() << std::endl;
    // The window was opened on this engine, so it is destroyed before the engine shuts down.
    window.reset();
    return closeEngine(*engine, "play", 0);
  }
  std::cout << "snowhaul: playing without a window. Type script steps (tap PATH, call PATH COMPONENT OP, print ...,"
               " quit) and press Enter; Ctrl-C ends."
            << std::endl;
  HeadlessRunner runner(*engine, 1.0f / 60, std::cout);
  // Typed steps play in real time too: the pack download and other threads keep wall time.
  runner.paceToWallClock(true);
  const ScriptStepRegistry steps = gameScriptSteps();
  ConsoleInput console;
  auto last = std::chrono::steady_clock::now();
  while (!StopSignals::requested() && !engine->quitRequested()) {
    // Takes one line per pass and skips the free frame and the sleep below, so lines already
    // queued run back to back.
    if (auto line = console.next()) {
      // Compared with the whole line before parsing; `quit` with a trailing space goes to the step
      // parser instead.
      if (*line == "quit" || *line == "exit") break;
      ScriptParse p = parseScript(*line, "input", steps);
      // A line that does not parse or a step that fails is only printed; the game goes on and
      // waits for the next line.
      if (!p.ok())
        for (const auto& e : p.errors) std::cout << e << std::endl;
      else if (!runner.runScript(p.script)) std::cout << runner.error() << std::endl;
      last = std::chrono::steady_clock::now();  // the step's frames covered the time it took
      continue;
    }
    // Ends the game when a pipe or file runs out. At a terminal, end of input leaves it playing
    // until a stop signal or the game's own quit.
    if (console.closed() && !isatty(STDIN_FILENO)) break;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    runner.frame(dt);  // reports a scene the game enters between typed steps too
    // Counts from the start of the frame, so the work is part of the 1/60 s: a frame that took 5
    // ms sleeps about 11.7 ms, and one longer than 16.667 ms does not sleep.
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  return closeEngine(*engine, "play", 0);
}

// Exit codes: 2 for a script that cannot be loaded or device values that are refused, 1 for a
// failed start, a failed check or lost progress, and the signal's own code when stopped.
int run(const RunArgs& a) {
  const ScriptStepRegistry steps = gameScriptSteps();
  // Loaded before the engine is built, so a bad script ends the command without touching the save.
  std::optional<Script> script = loadRunScript(a.scriptFile, steps, std::cerr);
  if (!script) return 2;
  StartedEngine started = startHeadlessEngine(headlessStart(a));
  if (!started.engine) {
    if (started.exitCode == 2) {
      std::cerr << "snowhaul run: " << started.error << "\n";
      return 2;
    }
    return fatal(started.error);
  }
  HeadlessRunner runner(*started.engine, static_cast<float>(a.frameTime), std::cout);
  // Kept rather than acted on at once: a stop signal is looked at first and decides the message
  // and exit code even when the run also failed.
  const bool played = runner.playRun(*script, a);
  // Stopped: the frame in progress was finished; closing the engine saves what the frames wrote.
  if (StopSignals::requested()) {
    std::cerr << "snowhaul run: stopped by " << StopSignals::name() << " after frame "
              << started.engine->time().frameCount() << "\n";
    return closeEngine(*started.engine, "run", StopSignals::exitCode());
  }
  if (!played) {
    std::cerr << "snowhaul run: " << runner.error() << "\n";
    return closeEngine(*started.engine, "run", 1);
  }
  return closeEngine(*started.engine, "run", 0);
}

// `key` must exist, as the kind is dereferenced unchecked. The list takes its keys from the store
// itself, and `get` tests hasKey() first. An int of 12 reads `int 12`.
std::string prefText(const PrefsStore& p, const std::string& key) {
  switch (*p.kindOf(key)) {
    case PrefsStore::Kind::Int: return "int " + std::to_string(p.getInt(key));
    case PrefsStore::Kind::Float: return "float " + formatFloat(p.getFloat(key));
    case PrefsStore::Kind::String: return "string " + p.getString(key);
  }
  return "";
}

int prefsCommand(const PrefsArgs& a) {
  Log log;
  auto store = PrefsStore::open(playerDataDir(a.dataDir), log);
  if (!store) return fatal("cannot open the save store in " + playerDataDir(a.dataDir).string());
  // Only `set` and `delete` are held to the two checks below; `list` and `get` still answer while
  // a game holds the save.
  const bool change = a.action == PrefsAction::Set || a.action == PrefsAction::Delete;
  // A running game keeps its values in memory and writes them back: a change now would be lost.
  if (!store->heldElsewhere().empty() && change)
    return fatal("the save in " + playerDataDir(a.dataDir).string() + " is in use by " + store->heldElsewhere() +
                 "; close that game, then change it");
  // A change the store cannot save is refused, not reported done (the log above says why).
  if (!store->saving() && change)
    return fatal("the save store in " + playerDataDir(a.dataDir).string() + " cannot be written");
  switch (a.action) {
    case PrefsAction::List:
      for (const auto& k : store->keys()) std::cout << k << " = " << prefText(*store, k) << "\n";
      return 0;
    case PrefsAction::Get:
      if (!store->hasKey(a.key)) return fatal("prefs get: no key \"" + a.key + "\"");
      std::cout << prefText(*store, a.key) << "\n";
      return 0;
    case PrefsAction::Set: {
      // A known key keeps its kind: the game would read a wrongly kinded value as zero.
      static const PrefType kinds[] = {PrefType::Int, PrefType::Float, PrefType::String};
      // A key without a row is stored with whatever type was given, and no range applies to it.
      if (const PrefKeyInfo* row = findPrefKey(a.key)) {
        PrefType want = kinds[static_cast<int>(row->kind)];
        // Types must match exactly, with no conversion: an int given for a float key is refused
        // with 2, like a wrong argument.
        if (want != a.value.type) {
          std::cerr << "snowhaul prefs: \"" << a.key << "\" holds " << prefTypeName(want) << " values, not "
                    << prefTypeName(a.value.type) << "\n";
          return 2;
        }
        // The value's type picks which form is tested. By now it equals the row's kind, so the
        // range is asked about the kind it describes.
        const bool fits = a.value.type == PrefType::String ? row->range.holds(std::string_view(a.value.text))
                          : a.value.type == PrefType::Int  ? row->range.holds(a.value.intValue)
                                                           : row->range.holds(a.value.floatValue);
        if (!fits) {
          std::cerr << "snowhaul prefs: \"" << a.key << "\" holds " << row->range.describe() << ", not " << a.value.text
                    << "\n";
          return 2;
        }
      }
      switch (a.value.type) {
        case PrefType::Int: store->setInt(a.key, a.value.intValue); break;
        case PrefType::Float: store->setFloat(a.key, a.value.floatValue); break;
        case PrefType::String: store->setString(a.key, a.value.text); break;
      }
      // close() is what reports whether the change was written, so its result decides the exit
      // code.
      return store->close().frames > 0 ? 1 : 0;  // the log says what was not saved
    }
    case PrefsAction::Delete:
      // Deleting a key that is not there is an error with code 1, not a silent success.
      if (!store->hasKey(a.key)) return fatal("prefs delete: no key \"" + a.key + "\"");
      store->deleteKey(a.key);
      return store->close().frames > 0 ? 1 : 0;  // the log says what was not saved
  }
  return 0;
}

// The engine is never started. It supplies the registry, to which the game's classes are added so
// that the check knows both sets.
int checkContentCommand(const CheckContentArgs& a) {
  Engine engine{EngineConfig{}};  // for the platform's own classes
  registerGameComponents(engine.registry());
  return checkContent(a.dir ? std::filesystem::path(*a.dir) : findContentDir(), engine.registry(), std::cout, &engine);
}

// The work happens in the front end module, which builds its own engine, so a missing module fails
// here before any game is set up.
int shot(const ShotArgs& a) {
  std::string error;
  auto frontEnd = loadFrontEnd(error);
  if (!frontEnd) return fatal(error);
  return frontEnd->shot(a);
}

int bench(const BenchArgs& a) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Goes up two levels from the program: /build/app/snowhaul looks for
  // /build/bench/snowhaul_bench.
  std::filesystem::path bin = exe.parent_path().parent_path() / "bench" / "snowhaul_bench";
  if (!std::filesystem::exists(bin)) return fatal("the benchmarks are not built (" + bin.string() + ")");
  // Without a filter the regex `.` matches every benchmark name.
  std::string filter = "--benchmark_filter=" + a.filter.value_or(".");
  // On success the benchmarks replace this process and their exit code becomes the command's, so
  // the line after it runs only on failure. No shell is involved, so the filter needs no quoting.
  // The cast gives the variadic list a null of pointer type to end on.
  execl(bin.c_str(), bin.c_str(), filter.c_str(), static_cast<char*>(nullptr));
  return fatal("cannot run " + bin.string());
}

}  // namespace
}  // namespace snow

int main(int argc, char** argv) {
  using namespace snow;
  // Every command: a stop signal finishes the frame and saves rather than cutting a frame short.
  StopSignals stopSignals;
  CliParse parsed = parseCommandLine(argc, argv);
  if (!parsed.ok()) {
    std::cerr << parsed.error->message << "\n";
    return parsed.error->exitCode;
  }
  // The return type is spelled out so each branch yields the exit code as int. The last `else`
  // takes BenchArgs; a new kind of command needs its own branch above it, or it would be handed to
  // bench().
  return std::visit(
      [](const auto& c) -> int {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, HelpRequest>) {
          std::cout << c.text;
          return 0;
        } else if constexpr (std::is_same_v<T, PlayArgs>) return play(c);
        else if constexpr (std::is_same_v<T, RunArgs>) return run(c);
        else if constexpr (std::is_same_v<T, PrefsArgs>) return prefsCommand(c);
        else if constexpr (std::is_same_v<T, CheckContentArgs>) return checkContentCommand(c);
        else if constexpr (std::is_same_v<T, ShotArgs>) return shot(c);
        else return bench(c);
      },
      parsed.command);
}

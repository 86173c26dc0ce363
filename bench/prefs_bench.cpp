// The save store's cost to the main thread, against committing each write on the main thread.
// Each benchmark times every frame itself and reports median, p99, p99.9 and max in microseconds.
// Files go to $SNOWHAUL_BENCH_DIR, else the system temp folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/prefs/prefs_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder of its own for one benchmark run, removed afterwards.
class BenchDir {
 public:
  explicit BenchDir(const std::string& name) {
    const char* base = std::getenv("SNOWHAUL_BENCH_DIR");
    path_ = fs::path(base ? base : fs::temp_directory_path().string()) /
            ("snowhaul-prefs-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~BenchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Samples {
 public:
  explicit Samples(std::size_t expected) { us_.reserve(expected); }
  void add(Clock::duration d) { us_.push_back(std::chrono::duration<double, std::micro>(d).count()); }
  void report(benchmark::State& state) {
    if (us_.empty()) return;
    std::sort(us_.begin(), us_.end());
    const auto at = [&](double q) { return us_[std::min(us_.size() - 1, static_cast<std::size_t>(q * us_.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = us_.back();
  }

 private:
  std::vector<double> us_;
};

const std::array<const char*, 4> kMissions = {"Plough07", "Salt12", "Rescue03", "Haul21"};

// A game frame at 60 fps finds every frame before it committed, and the writer asleep.
void letWriterSleep(snow::PrefsStore& store) {
  store.flush();
  std::this_thread::sleep_for(std::chrono::microseconds(250));
}

void writeThree(snow::PrefsStore& store, int frame) {
  store.setInt("Money", frame);
  store.setFloat("Fuel", static_cast<float>(frame) * 0.25f);
  store.setString("LastMission", kMissions[static_cast<std::size_t>(frame) % kMissions.size()]);
}

// (a) What the main thread pays for a frame with three writes: the sets and endFrame().
void BM_FrameOnMainThread(benchmark::State& state) {
  const bool backlogged = state.range(0) != 0;
  BenchDir dir(backlogged ? "frame-backlogged" : "frame");
  snow::Log log;
  log.setEcho(false);
  auto store = snow::PrefsStore::open(dir.path(), log);
  if (!store) return state.SkipWithError("cannot open the store");
  Samples samples(static_cast<std::size_t>(state.max_iterations));
  int frame = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    writeThree(*store, ++frame);
    store->endFrame();
    const auto took = Clock::now() - start;
    samples.add(took);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    // Backlogged: frames come faster than commits, as in an unpaced headless run; endFrame()
    // then waits until the writer is at most one frame behind.
    if (!backlogged) letWriterSleep(*store);
    else if (frame % 256 == 0) store->flush();
  }
  samples.report(state);
}
BENCHMARK(BM_FrameOnMainThread)->ArgName("backlogged")->Arg(0)->Arg(1)->Iterations(20000)->UseManualTime();

// (b) Until the frame is committed: the sets, endFrame() and flush().
void BM_FrameUntilDurable(benchmark::State& state) {
  BenchDir dir("durable");
  snow::Log log;
  log.setEcho(false);
  auto store = snow::PrefsStore::open(dir.path(), log);
  if (!store) return state.SkipWithError("cannot open the store");
  Samples samples(static_cast<std::size_t>(state.max_iterations));
  int frame = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    writeThree(*store, ++frame);
    store->endFrame();
    store->flush();
    const auto took = Clock::now() - start;
    samples.add(took);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  samples.report(state);
}
BENCHMARK(BM_FrameUntilDurable)->Iterations(20000)->UseManualTime();

// (c) The design we didn't take: each write commits by itself on the main thread (autocommit
// prepared upsert, same file settings), so the main thread also pays for the checkpoints.
void BM_CommitPerWriteOnMainThread(benchmark::State& state) {
  BenchDir dir("direct");
  sqlite3* db = nullptr;
  if (sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db) != SQLITE_OK) return state.SkipWithError("open");
  sqlite3_exec(
      db,
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY) STRICT, WITHOUT ROWID",
      nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                     -1, &upsert, nullptr);
  const auto put = [&](const char* key, int kind, auto bindValue) {
    sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, kind);
    bindValue();
    sqlite3_step(upsert);
    sqlite3_reset(upsert);
  };
  Samples samples(static_cast<std::size_t>(state.max_iterations));
  int frame = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ++frame;
    put("Money", 0, [&] { sqlite3_bind_int(upsert, 3, frame); });
    put("Fuel", 1, [&] { sqlite3_bind_double(upsert, 3, static_cast<double>(static_cast<float>(frame) * 0.25f)); });
    put("LastMission", 2, [&] {
      sqlite3_bind_text(upsert, 3, kMissions[static_cast<std::size_t>(frame) % kMissions.size()], -1, SQLITE_STATIC);
    });
    const auto took = Clock::now() - start;
    samples.add(took);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  samples.report(state);
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_CommitPerWriteOnMainThread)->Iterations(20000)->UseManualTime();

// Reads come from memory.
void BM_GetInt(benchmark::State& state) {
  auto store = snow::PrefsStore::inMemory();
  for (int i = 0; i < 200; ++i) store->setInt("Key" + std::to_string(i), i);
  store->setInt("TotalMoney", 5);
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("TotalMoney"));
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/platform/prefs/prefs_test_util.h"

namespace snow {
namespace {

constexpr int kKeys = 16;
std::string frameKey(int k) { return "Frame" + std::to_string(k); }

/// What the child tells the parent through shared memory, so reporting costs no system call.
struct Progress {
  std::atomic<int> lastEnded{0};    // the last frame whose endFrame() returned
  std::atomic<int> lastFlushed{0};  // the last frame flush() declared saved
};

struct KillCase {
  const char* name;
  bool paced;        // 60 frames a second, as in a window; else as fast as it goes, as a headless run
  bool someFlushes;  // flush every fifth frame, so kills also land right after a flush
  bool oneCpu;       // the writer and the checkpoints share the frames' one CPU
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

/// Child process: writes frames forever, each setting every key to the frame number. Never returns.
[[noreturn]] void writeFramesForever(const std::filesystem::path& dir, const KillCase& c, Progress& progress) {
  if (c.oneCpu) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(1);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(1);
  }
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::open(dir, log);
  if (!store) _exit(1);
  auto next = std::chrono::steady_clock::now();
  for (int frame = store->getInt(frameKey(0)) + 1;; ++frame) {
    for (int k = 0; k < kKeys; ++k) store->setInt(frameKey(k), frame);
    // A value whose size changes each frame, so commits split and merge pages.
    store->setString("Trail", std::string(static_cast<std::size_t>(frame % 300), 'x'));
    store->endFrame();
    progress.lastEnded.store(frame, std::memory_order_release);
    if (c.someFlushes && frame % 5 == 0) {
      store->flush();
      progress.lastFlushed.store(frame, std::memory_order_release);
    }
    if (c.paced) std::this_thread::sleep_until(next += std::chrono::microseconds(16667));
  }
}

/// Kill rounds per case: a few in CI; SNOWHAUL_KILL_ROUNDS asks for more.
int rounds() {
  const char* env = std::getenv("SNOWHAUL_KILL_ROUNDS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 12;
}

class PrefsKillTest : public testing::TestWithParam<KillCase> {};

// The promise at any frame rate: a kill loses at most the last frame that ended (the frame in
// progress was never handed over), and never tears a frame.
TEST_P(PrefsKillTest, KillLosesAtMostTheLastFrame) {
  const KillCase& c = GetParam();
  test::TempDir dir;
  std::mt19937 rng(4242);
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = new (shared) Progress;
  int lastOnDisk = 0;
  std::vector<int> lost;
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    progress->lastEnded = lastOnDisk;
    progress->lastFlushed = lastOnDisk;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) writeFramesForever(dir.path(), c, *progress);
    usleep(static_cast<useconds_t>(30'000 + rng() % 150'000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code " << WEXITSTATUS(status);
    const int ended = progress->lastEnded.load();

    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir.path(), log);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(log.contains("corrupt"));
    const int frame = store->getInt(frameKey(0));
    for (int k = 1; k < kKeys; ++k) EXPECT_EQ(store->getInt(frameKey(k)), frame) << "torn frame at key " << k;
    EXPECT_EQ(store->getString("Trail").size(), static_cast<std::size_t>(frame % 300)) << "torn frame";
    EXPECT_GE(frame, progress->lastFlushed.load()) << "a flushed frame was lost";
    EXPECT_GE(frame, lastOnDisk) << "went back in time";
    EXPECT_LE(ended - frame, 1) << "frames lost: " << ended - frame << " (ended " << ended << ", saved " << frame
                                << ")";
    lost.push_back(ended - frame);
    lastOnDisk = frame;
  }
  munmap(shared, sizeof(Progress));
  EXPECT_GT(lastOnDisk, 0) << "the writer never got going";
  std::sort(lost.begin(), lost.end());
  RecordProperty("frames_lost_median", lost[lost.size() / 2]);
  RecordProperty("frames_lost_max", lost.back());
  std::cout << c.name << ": frames lost over " << lost.size() << " kills: median " << lost[lost.size() / 2] << ", max "
            << lost.back() << ", frames written " << lastOnDisk << "\n";
}

INSTANTIATE_TEST_SUITE_P(Runs, PrefsKillTest,
                         testing::Values(KillCase{"Unpaced", false, false, false},
                                         KillCase{"UnpacedWithFlushes", false, true, false},
                                         KillCase{"Paced", true, false, false}, KillCase{"OneCpu", false, false, true},
                                         KillCase{"OneCpuWithFlushes", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace snow

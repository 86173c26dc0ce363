#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/platform/prefs/prefs_test_util.h"

namespace snow {
namespace {

constexpr int kKeys = 16;
std::string frameKey(int k) { return "Frame" + std::to_string(k); }

/// Child process: writes frames forever, each setting every key to the frame number, and reports
/// on `reportFd` each frame that flush() declared saved. Never returns.
[[noreturn]] void writeFramesForever(const std::filesystem::path& dir, int reportFd) {
  Log log;
  log.setEcho(false);
  auto store = PrefsStore::open(dir, log);
  if (!store) _exit(1);
  for (int frame = store->getInt(frameKey(0)) + 1;; ++frame) {
    for (int k = 0; k < kKeys; ++k) store->setInt(frameKey(k), frame);
    // A value whose size changes each frame, so commits split and merge pages.
    store->setString("Trail", std::string(static_cast<std::size_t>(frame % 300), 'x'));
    store->endFrame();
    // Flush only some frames, so kills also land while several frames wait for the writer.
    if (frame % 5 == 0) {
      store->flush();
      if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(2);
    }
  }
}

TEST(PrefsCrashTest, KilledProcessNeverLeavesATornFrame) {
  test::TempDir dir;
  std::mt19937 rng(4242);
  int lastOnDisk = 0;
  int roundsWithFramesInFlight = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeFramesForever(dir.path(), fds[1]);
    }
    close(fds[1]);
    usleep(20'000 + rng() % 150'000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, exit code " << WEXITSTATUS(status);

    int lastFlushed = 0;
    for (int frame = 0; read(fds[0], &frame, sizeof frame) == sizeof frame;) lastFlushed = std::max(lastFlushed, frame);
    close(fds[0]);

    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir.path(), log);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(log.contains("corrupt"));
    const int frame = store->getInt(frameKey(0));
    for (int k = 1; k < kKeys; ++k) EXPECT_EQ(store->getInt(frameKey(k)), frame) << "torn frame at key " << k;
    EXPECT_EQ(store->getString("Trail").size(), static_cast<std::size_t>(frame % 300)) << "torn frame";
    EXPECT_GE(frame, lastFlushed) << "a flushed frame was lost";
    EXPECT_GE(frame, lastOnDisk) << "went back in time";
    if (frame > lastFlushed) ++roundsWithFramesInFlight;
    lastOnDisk = frame;
  }
  EXPECT_GT(lastOnDisk, 0) << "the writer never got going";
  RecordProperty("rounds_with_unflushed_frames_saved", roundsWithFramesInFlight);
}

}  // namespace
}  // namespace snow

// The log keeps a bounded window, and a failure that repeats every frame is logged once.
#include <gtest/gtest.h>

#include "platform/call_list.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Fails in two ways: onFrame reads through a Ref that nothing assigns, so it throws on every
// frame, and Fail throws whenever it is invoked as the operation that describe registers.
class Broken : public Component {
 public:
  Ref<Transform> missing;
  void onFrame() override { missing->position(); }
  void Fail() { throw std::runtime_error("out of coins"); }
  static void describe(ClassBuilder<Broken>& b) { b.operation("Fail", &Broken::Fail); }
};

class LogTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { r.add<Broken>("Broken"); }
};

TEST(LogWindow, KeepsTheLatestLinesOnly) {
  Log log;
  log.setEcho(false);
  const std::size_t total = Log::kKeptLines * 3 + 7;
  // Writes three windows' worth plus 7 more, so the kept lines have been replaced several times
  // over and the write position does not end on a multiple of the window.
  for (std::size_t i = 0; i < total; ++i) log.info("line " + std::to_string(i));
  EXPECT_EQ(log.lines().size(), Log::kKeptLines);
  EXPECT_EQ(log.dropped(), total - Log::kKeptLines);
  EXPECT_EQ(log.lines().back().text, "line " + std::to_string(total - 1));
  EXPECT_FALSE(log.contains("line 0\n"));
}

TEST(LogWindow, OnceKeysAreBoundedToo) {
  Log log;
  log.setEcho(false);
  EXPECT_TRUE(log.errorOnce("k0", "first"));
  EXPECT_FALSE(log.errorOnce("k0", "again"));
  // Adds kKeptOnceKeys new keys on top of k0, one more than fits, which pushes k0 out.
  for (std::size_t i = 1; i <= Log::kKeptOnceKeys; ++i) log.errorOnce("k" + std::to_string(i), "x");
  // The oldest key was forgotten to make room; a fresh failure under it is news again.
  EXPECT_TRUE(log.errorOnce("k0", "back"));
  EXPECT_EQ(log.suppressed(), 1u);
}

TEST_F(LogTest, FailuresLogOncePerObjectComponentAndOperation) {
  SceneObject& a = scene().createObject("A");
  SceneObject& b = scene().createObject("B");
  Broken& ba = a.addComponent<Broken>();
  b.addComponent<Broken>();
  runFrames(120);
  // Two objects failing over 120 frames leave two lines, one for each object.
  EXPECT_EQ(engine->log().count("(Broken.onFrame)"), 2u);
  EXPECT_EQ(engine->log().count("NullReferenceException in A (Broken.onFrame)"), 1u);

  CallList calls;
  // Binds the operation by its descriptor, so the exception leaves Fail inside invoke, which has
  // to log it and carry on for all 50 rounds.
  calls.calls.push_back(BoundCall{Ref<Component>(&ba), ba.type().operation("Fail"), {}});
  for (int i = 0; i < 50; ++i) calls.invoke(engine->log(), std::nullopt);
  EXPECT_EQ(engine->log().count("error in A (Broken.Fail): out of coins"), 1u);
}

}  // namespace
}  // namespace snow::test

#pragma once
// A fixture that owns an engine with an empty scene and steps frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow::test {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineConfig cfg;
    cfg.echoLog = false;
    engine = std::make_unique<Engine>(cfg);
    registerComponents(engine->registry());
    ASSERT_TRUE(engine->openStore());
    engine->scenes().startEmpty("Test");
  }
  void TearDown() override { engine.reset(); }

  /// Test classes add their own component classes here.
  virtual void registerComponents(ComponentRegistry&) {}

  Scene& scene() { return engine->scene(); }
  void runFrames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine->runFrame(dt);
  }
  void runSeconds(double s, float dt = 1.0f / 60) {
    int n = static_cast<int>(s / dt + 0.5);
    runFrames(n, dt);
  }
  bool logHas(std::string_view text) const { return engine->log().contains(text); }

  std::unique_ptr<Engine> engine;
};

}  // namespace snow::test

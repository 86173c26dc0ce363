#pragma once
// A fixture that owns an engine with an empty scene and steps frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"

namespace snow::test {

/// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "snowhaul-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { startEngine(); }
  void TearDown() override { engine.reset(); }

  /// Test classes add their own component classes here.
  virtual void registerComponents(ComponentRegistry&) {}
  /// Keep the save store on disk (so a restart sees it) instead of in memory.
  virtual bool persistent() const { return false; }
  /// Runs after every (re)start, before the first scene.
  virtual void prepare() {}

  void startEngine() {
    EngineConfig cfg;
    cfg.echoLog = false;
    if (persistent()) cfg.dataDir = dir.path();
    engine = std::make_unique<Engine>(cfg);
    registerComponents(engine->registry());
    ASSERT_TRUE(engine->openStore());
    prepare();
    engine->scenes().startEmpty("Test");
  }
  /// Like quitting and launching again: only the save store carries over.
  void restartEngine() {
    engine.reset();
    startEngine();
  }

  Scene& scene() { return engine->scene(); }
  void runFrames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine->runFrame(dt);
  }
  void runSeconds(double s, float dt = 1.0f / 60) {
    int n = static_cast<int>(std::lround(s / dt));
    runFrames(n, dt);
  }
  bool logHas(std::string_view text) const { return engine->log().contains(text); }

  TempDir dir;
  std::unique_ptr<Engine> engine;
};

}  // namespace snow::test

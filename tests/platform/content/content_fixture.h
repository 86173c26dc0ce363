#pragma once
// An engine with the loader's test classes and a temporary content folder to write packs into.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/asset.h"
#include "platform/content/content_pack.h"
#include "platform/scene.h"
#include "tests/platform/content/content_test_classes.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {

using Files = std::map<std::string, std::string>;

class ContentFixture : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { registerContentTestClasses(r); }

  void SetUp() override {
    EngineFixture::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("snowhaul_content_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Stands for the app pack's assets, which every other pack may name.
    shared.add<AudioClip>("Beep").length = 0.1f;
    shared.add<Sprite>("Knob").texture = "shared/knob.png";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    EngineFixture::TearDown();
  }

  void write(const std::string& rel, const std::string& text) {
    std::filesystem::path p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void write(const Files& files) {
    for (const auto& [rel, text] : files) write(rel, text);
  }

  /// Loads dir/`folder`; errors land in `errors`.
  std::unique_ptr<ContentPack> load(const std::string& folder = "garage") {
    errors.clear();
    return loadContentPack(dir / folder, engine->registry(), &shared, errors);
  }

  /// Builds `scene` of `pack` into a scene of its own, in steps of `budget` objects.
  std::unique_ptr<Scene> build(const ContentPack& pack, const std::string& scene, int budget = 1000) {
    auto s = std::make_unique<Scene>(*engine, scene, 0);
    auto b = pack.build(scene, *s);
    for (int i = 0; i < 10000 && !b->step(budget); ++i) {
    }
    return s;
  }

  /// `text` with its first `from` replaced by `to`; fails the test when `from` is not in it.
  static std::string replaced(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  /// Loading `folder` fails with `expected` as its one error.
  void expectOnlyError(const std::string& expected, const std::string& folder = "garage") {
    EXPECT_FALSE(load(folder));
    ASSERT_EQ(errors.size(), 1u) << errorText();
    EXPECT_EQ(errors[0].text(), expected);
  }

  std::string errorText() const {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
  }

  std::filesystem::path dir;
  AssetLibrary shared;
  std::vector<ContentError> errors;
};

}  // namespace snow::test

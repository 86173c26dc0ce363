/*
 * Stands in for a content pack by keeping scenes in a map from name to a builder function and a
 * number of build steps. Tests fill it through chained calls, then hand it to code that asks for
 * scene names, errors and builds. Building a scene gives a separate object that counts its steps
 * and runs the builder on the target scene at the last one. Errors come from a set of names marked
 * invalid, which is independent of the scenes that were added.
 */
#pragma once
// A content pack made in code, for tests that change scenes without content files.
#include <functional>
#include <map>
#include <set>

#include "platform/asset.h"
#include "platform/content/content_pack.h"
#include "platform/scene.h"

namespace snow::test {

class FakePack : public ContentPack {
 public:
  using Builder = std::function<void(Scene&)>;
  explicit FakePack(std::string name = "fake", std::vector<std::string> order = {})
      : name_(std::move(name)), order_(std::move(order)) {}

  /// A scene that takes `steps` build steps (so a background load spans that many frames).
  FakePack& scene(const std::string& name, Builder b = {}, int steps = 1) {
    // Adding a name again replaces its builder and step count.
    scenes_[name] = {std::move(b), steps};
    return *this;
  }
  /// Makes `scene` fail its content check with one error.
  FakePack& invalid(const std::string& scene) {
    invalid_.insert(scene);
    return *this;
  }
  std::vector<ContentError> sceneErrors(std::string_view s) const override {
    if (!invalid_.count(std::string(s))) return {};
    ContentError e;
    e.file = std::string(s) + ".json";
    e.message = "made invalid by the test";
    return {e};
  }
  const std::string& name() const override { return name_; }
  bool hasScene(std::string_view s) const override { return scenes_.count(std::string(s)) > 0; }
  std::vector<std::string> sceneNames() const override {
    std::vector<std::string> out;
    for (const auto& [n, _] : scenes_) out.push_back(n);
    return out;
  }
  const std::vector<std::string>& buildOrder() const override { return order_; }
  AssetLibrary& assets() const override { return assets_; }
  std::vector<ContentError> checkScene(std::string_view, Scene&) const override { return {}; }
  std::unique_ptr<SceneBuild> build(std::string_view s, Scene& into) const override {
    // Throws std::out_of_range for a name that was never added.
    const auto& e = scenes_.at(std::string(s));
    // The builder is copied, so the same scene can be built repeatedly.
    return std::make_unique<Build>(e.first, e.second, into);
  }

 private:
  struct Build : SceneBuild {
    Build(Builder b, int steps, Scene& s) : builder(std::move(b)), total(steps), scene(s) {}
    bool step(int) override {
      // With 3 steps, the first two calls return false and leave the scene untouched; the third
      // runs the builder and returns true. Later calls do not run it again, as the count has
      // passed the total. An empty builder is skipped, leaving the scene as it was. The total must
      // be at least 1, or the builder never runs.
      if (++done == total && builder) builder(scene);
      return done >= total;
    }
    float progress() const override { return static_cast<float>(done) / static_cast<float>(total); }
    Builder builder;
    int total, done = 0;
    // Held by reference, so the scene must outlive the build.
    Scene& scene;
  };
  std::string name_;
  std::vector<std::string> order_;
  std::map<std::string, std::pair<Builder, int>> scenes_;
  std::set<std::string> invalid_;
  mutable AssetLibrary assets_;
};

}  // namespace snow::test

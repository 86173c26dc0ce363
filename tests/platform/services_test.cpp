// Engine services: registration, the order they stop and go in, and work other threads post.
#include <gtest/gtest.h>

#include <thread>

#include "platform/asset_pack_delivery.h"
#include "platform/component_type.h"
#include "platform/log.h"
#include "platform/services.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_pack.h"

namespace snow::test {
namespace {

using Journal = std::vector<std::string>;

/// Notes when it stops and goes; `stopped` tells components it has been shut down.
class Noting : public Service {
 public:
  Noting(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  ~Noting() override { journal_.push_back(name_ + ":gone"); }
  void shutdown() override {
    stopped = true;
    journal_.push_back(name_ + ":shutdown");
  }
  bool stopped = false;

 protected:
  Journal& journal_;
  std::string name_;
};
// Three classes, since each class registers once.
class Ads : public Noting {
  using Noting::Noting;
};
class Review : public Noting {
  using Noting::Noting;
};
class Video : public Noting {
  using Noting::Noting;
};

/// A component that talks to a service as it goes, as an ad button would.
class AdButton : public Component {
 public:
  Journal* journal = nullptr;
  void onDestroyed() override {
    journal->push_back(std::string("button:destroyed, ads ") +
                       (engine().services().get<Ads>().stopped ? "stopped" : "running") +
                       (engine().mainThread().post([] {}) ? ", queue open" : ", queue closed"));
  }
};

class ServicesTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override { r.add<AdButton>("AdButton"); }
  Journal journal;  // outlives the engine, whose services write to it as they go
};

TEST_F(ServicesTest, ServicesStopLastFirstBeforeTheSceneGoesAndAreDestroyedAfterIt) {
  engine->services().add<Ads>(journal, "ads");
  engine->services().add<Review>(journal, "review");
  engine->services().add<Video>(journal, "video");
  scene().createObject("Button").addComponent<AdButton>().journal = &journal;
  runFrames(2);
  engine.reset();
  EXPECT_EQ(journal, (Journal{"video:shutdown", "review:shutdown", "ads:shutdown",
                              "button:destroyed, ads stopped, queue closed", "video:gone", "review:gone", "ads:gone"}));
}

TEST_F(ServicesTest, ServicesAreFoundByClassAndRegisterOnce) {
  Ads& ads = engine->services().add<Ads>(journal, "ads");
  EXPECT_EQ(engine->services().find<Ads>(), &ads);
  EXPECT_EQ(&engine->services().get<Ads>(), &ads);
  EXPECT_EQ(engine->services().find<Review>(), nullptr);
  EXPECT_THROW(engine->services().get<Review>(), std::logic_error);
  EXPECT_THROW(engine->services().add<Ads>(journal, "again"), std::logic_error);
  // The engine's own content delivery is one of them.
  EXPECT_EQ(engine->services().find<AssetPackDelivery>(), &engine->assetPacks());
}

TEST_F(ServicesTest, WorkFromOtherThreadsRunsOnTheMainThreadInPostingOrder) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread::id> ranOn;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        ASSERT_TRUE(engine->mainThread().post([&, t, i] {
          seen[static_cast<std::size_t>(t)].push_back(i);
          ranOn.push_back(std::this_thread::get_id());
        }));
    });
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_TRUE(s.empty());  // nothing runs before the frame
  runFrames(1);
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
  }
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ServicesTest, ADrainEndsAndOneFailureLeavesTheRestRunning) {
  int runs = 0;
  // Work that posts itself again runs once a frame, never in a loop within one.
  std::function<void()> again = [&] {
    ++runs;
    engine->mainThread().post(again);
  };
  engine->mainThread().post(again);
  engine->mainThread().post([] { throw std::runtime_error("callback broke"); });
  bool after = false;
  engine->mainThread().post([&] { after = true; });
  runFrames(3);
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(after);
  EXPECT_TRUE(logHas("error in work handed to the main thread: callback broke"));
  EXPECT_EQ(engine->log().count("callback broke"), 1u);
}

class Composed : public Component {};

TEST(EngineParts, TheEngineIsBuiltFromWhatItsComposerGives) {
  EngineParts parts = platformParts();
  int scenesMade = 0;
  parts.scenes = [&, platform = parts.scenes](Engine& e) {
    ++scenesMade;
    return platform(e);
  };
  parts.components = [](ComponentRegistry& r) { r.add<Composed>("Composed"); };
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine e(cfg, parts);
  EXPECT_EQ(scenesMade, 1);
  // Only the composer's classes: none of the platform's.
  EXPECT_NE(e.registry().find("Composed"), nullptr);
  EXPECT_EQ(e.registry().find("Camera"), nullptr);
  // The delivery it was given is the one among its services.
  EXPECT_EQ(&e.assetPacks(), &e.services().get<AssetPackDelivery>());
  ASSERT_TRUE(e.openStore());
  e.scenes().startEmpty("Test");
  e.runFrame(1.0f / 60);
}

TEST_F(ServicesTest, AContentPackArrivesThroughTheMainThreadQueue) {
  for (bool deterministic : {true, false}) {
    SCOPED_TRACE(deterministic ? "deterministic" : "as fast as the worker");
    EngineConfig cfg;
    cfg.echoLog = false;
    cfg.deterministic = deterministic;
    Engine e(cfg);
    ASSERT_TRUE(e.openStore());
    e.scenes().startEmpty("Test");
    e.assetPacks().setSource([](const std::string& name, std::vector<ContentError>&) -> std::unique_ptr<ContentPack> {
      return std::make_unique<FakePack>(name);
    });
    auto request = e.assetPacks().retrieve("garage");
    EXPECT_FALSE(request->isDone());
    e.runFrame(1.0f / 60);
    // A deterministic run takes it in the very next frame; otherwise when the worker is done.
    for (int i = 0; i < 2000 && !deterministic && !request->isDone(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      e.runFrame(1.0f / 60);
    }
    EXPECT_TRUE(request->succeeded());
    EXPECT_TRUE(e.scenes().hasPack("garage"));
  }
}

/// Posts from its worker thread until shutdown, as a network callback would.
class Poster : public Service {
 public:
  explicit Poster(Engine& engine) : engine_(engine) {
    worker_ = std::thread([this] {
      while (!stop_) {
        if (!engine_.mainThread().post([this] { ++delivered; })) ++refused;
        std::this_thread::yield();
      }
    });
  }
  ~Poster() override { shutdown(); }
  void shutdown() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }
  int delivered = 0;
  std::atomic<int> refused{0};

 private:
  Engine& engine_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
};

TEST_F(ServicesTest, AServiceThreadPostingUntilShutdownEndsCleanly) {
  Poster& p = engine->services().add<Poster>(*engine);
  for (int i = 0; i < 50 && p.delivered == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runFrames(1);
  }
  EXPECT_GT(p.delivered, 0);
  EXPECT_EQ(p.refused, 0);
  engine.reset();  // under the sanitizers: no race, no use after free
}

}  // namespace
}  // namespace snow::test

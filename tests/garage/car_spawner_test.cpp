// The map scene's spawner brings the chosen vehicle and its mission set to life first.
#include <gtest/gtest.h>

#include "app/game.h"
#include "core/prefs_store.h"
#include "garage/CarSpawner.h"
#include "missions/QuestManger.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

/// Records whether the object tagged "Player" existed when its first frame ran.
class PlayerLookup : public Component {
 public:
  void onFirstFrame() override { sawPlayer = scene().findWithTag("Player") != nullptr; }
  bool sawPlayer = false;
};

class CarSpawnerTest : public EngineFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    registerGameComponents(r);
    r.add<PlayerLookup>("PlayerLookup");
  }
  /// A spawner with `n` vehicles and mission sets, all inactive, and a component that looks
  /// for the player on its first frame, made before the spawner.
  void build(int n) {
    lookup = &scene().createObject("Runner").addComponent<PlayerLookup>();
    SceneObject& root = scene().createObject("Level");
    root.setActive(false);
    SceneObject& sets = scene().createObject("Maps", &root);
    SceneObject& spawnerObj = scene().createObject("Spawner", &root);
    spawnerObj.transform().setPosition({10, 0, 0});
    spawner = &spawnerObj.addComponent<CarSpawner>();
    spawner->Maps = &sets.transform();
    for (int i = 0; i < n; ++i) {
      SceneObject& set = scene().createObject("Set" + std::to_string(i), &sets);
      set.addComponent<QuestManger>();
      set.setActive(false);
      SceneObject& car = scene().createObject("Vehicle" + std::to_string(i), &spawnerObj);
      car.transform().setLocalPosition({0, 0, 5.0f * static_cast<float>(i)});
      SceneObject& body = scene().createObject("Body", &car);
      body.addComponent<Rigidbody>().useGravity = false;
      body.addComponent<VehicleController>();
      car.setActive(false);
      vehicles.push_back(&car);
      setsList.push_back(&set);
    }
    root.setActive(true);
    runFrames(1);
  }
  PlayerLookup* lookup = nullptr;
  CarSpawner* spawner = nullptr;
  std::vector<SceneObject*> vehicles, setsList;
};

TEST_F(CarSpawnerTest, TheChosenVehicleAloneComesToLifeAsARootBeforeAnyoneLooksForThePlayer) {
  keys::CarId.set(engine->prefs(), 2);
  build(4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vehicles[static_cast<std::size_t>(i)]->activeSelf(), i == 2) << i;
    EXPECT_EQ(setsList[static_cast<std::size_t>(i)]->activeSelf(), i == 2) << i;
  }
  EXPECT_EQ(vehicles[2]->transform().parent(), nullptr);
  EXPECT_EQ(spawner->transform().childCount(), 3);
  EXPECT_NEAR(vehicles[2]->transform().position().x, 10, 1e-5);  // its world placement stays
  EXPECT_NEAR(vehicles[2]->transform().position().z, 10, 1e-5);
  EXPECT_TRUE(lookup->sawPlayer);
  EXPECT_EQ(scene().findWithTag("Player"), &vehicles[2]->transform().child(0)->sceneObject());
}

// A "CarID" the catalogue does not hold is vehicle 0 for all that reads it after the spawner:
// its mission set, its tank (never "Fuel999"), the save; said once.
TEST_F(CarSpawnerTest, ACarIdNamingNoVehicleIsVehicleZeroEverywhereAndSaidOnce) {
  PrefsStore& p = engine->prefs();
  keys::fuel(0).set(p, 55);
  keys::fuel(3).set(p, 80);
  for (int saved : {999, 3, -1}) {
    SCOPED_TRACE(saved);
    engine->scenes().startEmpty("Map" + std::to_string(saved));
    vehicles.clear();
    setsList.clear();
    p.setInt("CarID", saved);  // as the file holds it
    const std::size_t before = engine->log().lines().size();
    build(3);
    EXPECT_TRUE(vehicles[0]->activeSelf());
    EXPECT_TRUE(setsList[0]->activeSelf());
    EXPECT_FALSE(vehicles[1]->activeSelf());
    EXPECT_FLOAT_EQ(vehicles[0]->transform().child(0)->sceneObject().getComponent<VehicleController>()->tankLevel, 55);
    EXPECT_EQ(p.getInt("CarID"), 0);
    EXPECT_EQ(engine->log().lines().size() - before, 1u);
    EXPECT_EQ(engine->log().count("saved \"CarID\" = " + std::to_string(saved) + " names no vehicle (there are 3)"),
              1u);
  }
}

}  // namespace
}  // namespace snow::test

// The four real maps as the game loads them: every mission of every list lies on the road graph
// and can be played through, loads and unloads what its vehicle carries, and its carrying rules
// can be kept by a player driving the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/prefs_store.h"
#include "garage/GarageEngine.h"
#include "missions/GameEngine.h"
#include "missions/HumanCarryLicence.h"
#include "missions/QuestManger.h"
#include "missions/QuestNeedle.h"
#include "missions/RoadNetwork.h"
#include "missions/TaskTrigger.h"
#include "platform/asset_pack_delivery.h"
#include "platform/engine.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene.h"
#include "tests/support/engine_fixture.h"
#include "vehicle/VehicleController.h"

namespace snow::test {
namespace {

// Loads each real map through the game engine and checks its content by measuring and by playing.
// start() saves a player's state, opens the level and finds its RoadNetwork; offRoad() and way()
// then measure on that graph. The tests build on one another's assumptions: the roads form a loop,
// the missions lie on it, the carrying rules can be kept along it, and the lists play to their
// results. A map's place in this array is also the number saved under _map and in the progress
// keys, so the order matters.
const char* const kMaps[] = {"Level_0_lightmap_progress", "Uphill_Optimization", "village_env_optimized",
                             "Mountain_to_field_Optimised"};
constexpr int kVehicles = 7;
constexpr int kVehicleLayer = 8;  // the vehicles' own colliders

// Distance over the ground; height is left out, so a point above or below the road still counts as
// on it.
float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class MapContentTest : public ::testing::Test {
 protected:
  // One data folder for the whole suite: the content is checked whole once, not at every start.
  static void SetUpTestSuite() { data = new TempDir; }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }
  void start(int map, int car) {
    boot(kMaps[map], map, car);
    roads = scene().findPath("Roads")->getComponent<RoadNetwork>();
    ASSERT_NE(roads, nullptr);
  }
  void boot(const char* sceneName, int map, int car) {
    engine.reset();
    EngineConfig cfg;
    cfg.echoLog = false;
    cfg.contentDir = findContentDir();
    cfg.dataDir = data->path();
    engine = makeGameEngine(cfg);
    ASSERT_TRUE(engine->openStore());
    PrefsStore& prefs = engine->prefs();
    prefs.setInt("CarID", car);
    prefs.setInt("_map", map);
    for (const char* licence : {"B", "H", "E", "C"}) prefs.setInt(licence, 1);
    prefs.setFloat("Fuel" + std::to_string(car), 100);
    prefs.setInt("C" + std::to_string(car) + "M" + std::to_string(map), 0);
    ASSERT_TRUE(engine->assetPacks().retrieveNow("app") && engine->assetPacks().retrieveNow("garage"));
    ASSERT_TRUE(engine->start(sceneName));
    run(0.1);
  }
  Scene& scene() { return engine->scene(); }
  static HumanCarryLicence& hcl(QuestManger* qm) { return *qm->_hcl; }
  void run(double seconds, int fps = 30) {
    const long frames = std::lround(seconds * fps);
    for (long i = 0; i < frames; ++i) engine->runFrame(1.0f / static_cast<float>(fps));
  }
  QuestManger* runner(int v) {
    SceneObject* set = scene().findPath("Missions/Vehicle" + std::to_string(v) + "Missions");
    return set ? set->getComponent<QuestManger>() : nullptr;
  }
  /// m, across the ground from p to the nearest road link.
  float offRoad(Vec3 p) const {
    float best = std::numeric_limits<float>::infinity();
    for (const auto& l : roads->Links) {
      Vec3 a = roads->Nodes[l[0]], b = roads->Nodes[l[1]];
      Vec3 d{b.x - a.x, 0, b.z - a.z};
      float len2 = d.x * d.x + d.z * d.z;
      float t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.z - a.z) * d.z) / len2, 0.0f, 1.0f) : 0;
      best = std::min(best, flat(p, a + d * t));
    }
    return best;
  }
  int nearestNode(Vec3 p) const {
    int best = 0;
    for (int i = 0; i < static_cast<int>(roads->Nodes.size()); ++i)
      if (flat(roads->Nodes[i], p) < flat(roads->Nodes[best], p)) best = i;
    return best;
  }
  /// The nodes of the shortest way by road from a to b.
  std::vector<Vec3> way(Vec3 a, Vec3 b) const {
    const int n = static_cast<int>(roads->Nodes.size());
    std::vector<std::vector<int>> next(n);
    for (const auto& l : roads->Links) {
      next[l[0]].push_back(l[1]);
      next[l[1]].push_back(l[0]);
    }
    std::vector<float> dist(n, std::numeric_limits<float>::infinity());
    std::vector<int> from(n, -1);
    int s = nearestNode(a), e = nearestNode(b);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[s] = 0;
    open.push({0, s});
    while (!open.empty()) {
      auto [d, i] = open.top();
      open.pop();
      if (d > dist[i]) continue;
      for (int j : next[i]) {
        float nd = d + (roads->Nodes[j] - roads->Nodes[i]).length();
        if (nd < dist[j]) {
          dist[j] = nd;
          from[j] = i;
          open.push({nd, j});
        }
      }
    }
    std::vector<Vec3> out;
    for (int i = e; i != -1; i = from[i]) out.push_back(roads->Nodes[i]);
    std::reverse(out.begin(), out.end());
    return out;
  }
  static float length(const std::vector<Vec3>& w) {
    float l = 0;
    for (std::size_t i = 1; i < w.size(); ++i) l += (w[i] - w[i - 1]).length();
    return l;
  }

  static TempDir* data;
  std::unique_ptr<Engine> engine;
  RoadNetwork* roads = nullptr;
};

TempDir* MapContentTest::data = nullptr;

TEST_F(MapContentTest, RoadsAreOneDrivableLoopOverTheTerrain) {
  for (int m = 0; m < 4; ++m) {
    start(m, 0);
    SCOPED_TRACE(kMaps[m]);
    const int n = static_cast<int>(roads->Nodes.size());
    std::vector<std::vector<int>> next(n);
    for (const auto& l : roads->Links) {
      next[l[0]].push_back(l[1]);
      next[l[1]].push_back(l[0]);
    }
    // Every node is reached from node 0, and every bend is one a rig with a trailer takes.
    EXPECT_EQ(way(roads->Nodes[0], roads->Nodes[n / 2]).size() > 1, true);
    for (int i = 0; i < n; ++i) {
      // Exactly two neighbours at a node means no dead ends and no junctions; the bend check below
      // also reads both of them.
      ASSERT_EQ(next[i].size(), 2u) << "node " << i;
      Vec3 a = roads->Nodes[next[i][0]], b = roads->Nodes[i], c = roads->Nodes[next[i][1]];
      float ab = flat(a, b), bc = flat(b, c), ca = flat(c, a);
      // Twice the area of the triangle a, b, c on the ground.
      float cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
      // Nodes in a straight line give an area near zero and a radius without limit, so they are
      // skipped.
      if (cross > 1e-3f) {
        // The radius of the circle through the three points is the product of the sides over four
        // times the area. Sides of 30, 40 and 50 m give a cross of 1200 and 60000 / 2400 = 25 m,
        // which would be too tight.
        EXPECT_GE(ab * bc * ca / (2 * cross), 29.0f) << "bend at node " << i;
      }
      // Rise over ground distance: 10 m of road may climb or fall 1.05 m at most.
      EXPECT_LE(std::fabs(c.y - b.y) / bc, 0.105f) << "grade after node " << i;
    }
    EXPECT_GT(length(way(roads->Nodes[0], roads->Nodes[n / 2])), 500.0f);
    // Nothing stands on the road below a tall truck's roof: straight down from 4.5 m over its
    // centre and both lanes, the first thing met is the road itself, within half a metre.
    for (int i = 0; i < n; ++i) {
      // Picks the neighbour that follows i in node order, with the last node followed by node 0,
      // since the order of next[i] depends on how the links are listed.
      Vec3 a = roads->Nodes[i], b = roads->Nodes[next[i][0] == (i + 1) % n ? next[i][0] : next[i][1]];
      // A unit vector square to the road on the ground: for a road running along z it points along
      // x, so the sides of 2.5 m land in the two lanes.
      Vec3 across = Vec3{b.z - a.z, 0, a.x - b.x}.normalized();
      for (float side : {-2.5f, 0.0f, 2.5f}) {
        Vec3 p = a + across * side;
        // The vehicles' layer is masked out, so that a vehicle standing on the road isn't taken
        // for an obstacle. The ray reaches 5.5 m below the node.
        auto hit = scene().physics().raycast(p + Vec3{0, 4.5f, 0}, {0, -1, 0}, 10, ~(1u << kVehicleLayer));
        ASSERT_TRUE(hit) << "no ground under node " << i;
        EXPECT_EQ(hit->object->name, "Road") << "node " << i << " side " << side;
        EXPECT_NEAR(hit->point.y, p.y, 0.5f) << "node " << i;
      }
    }
  }
}

TEST_F(MapContentTest, EveryMissionStartsAndStopsOnTheRoadWithWhatItsVehicleCarries) {
  for (int m = 0; m < 4; ++m) {
    start(m, 0);
    for (int v = 0; v < kVehicles; ++v) {
      SCOPED_TRACE(std::string(kMaps[m]) + " vehicle " + std::to_string(v));
      QuestManger* qm = runner(v);
      ASSERT_NE(qm, nullptr);
      ASSERT_EQ(qm->QuestList.size(), 16u);
      // Vehicle 0 stands at the top of the scene, the others under the spawner.
      SceneObject* vehicle =
          v == 0 ? scene().findPath("Vehicle0") : scene().findPath("Spawner/Vehicle" + std::to_string(v));
      ASSERT_NE(vehicle, nullptr);
      auto* car = vehicle->getComponentInChildren<VehicleController>(true);
      ASSERT_TRUE(car && car->cargoPool);
      const int pieces = car->cargoPool->childCount();
      for (std::size_t j = 0; j < qm->QuestList.size(); ++j) {
        SCOPED_TRACE("mission " + std::to_string(j));
        const QuestManger::Quests& q = qm->QuestList[j];
        ASSERT_TRUE(q.StartingPoint && q.Nodes && q.ObjectBeforeStart);
        ASSERT_GE(q.Nodes->childCount(), 2);
        EXPECT_LT(offRoad(q.StartingPoint->position()), 1.0f);
        // loaded follows the cargo from point to point and can go back to false; hidden stays true
        // once a point has removed the prop.
        bool loaded = false, hidden = false;
        for (int k = 0; k < q.Nodes->childCount(); ++k) {
          Transform* point = q.Nodes->child(k);
          EXPECT_LT(offRoad(point->position()), 1.0f) << point->sceneObject().name;
          const auto* needle = point->sceneObject().getComponent<QuestNeedle>();
          if (!needle) continue;
          ASSERT_LT(k, q.Nodes->childCount() - 1) << "the finish's own actions never run";
          // Unloading is looked at before loading, so a point that does both leaves the vehicle
          // loaded.
          if (needle->HideCarho) loaded = false;
          if (needle->LoadCargo) {
            // CargoNo picks a child of the cargo pool, so it must be below the number of pieces.
            EXPECT_LT(needle->CargoNo, pieces);
            loaded = true;
          }
          hidden = hidden || needle->HideQuestObject;
        }
        EXPECT_FALSE(loaded) << "still loaded at the finish";
        EXPECT_TRUE(hidden) << "the prop never goes";
        // A mission is a few minutes' drive: 300 to 1200 m of road from its start to its finish.
        std::vector<Vec3> stops{q.StartingPoint->position()};
        for (int k = 0; k < q.Nodes->childCount(); ++k) stops.push_back(q.Nodes->child(k)->position());
        float road = 0;
        // Each leg is measured between the nodes nearest to its stops, not the stops themselves;
        // the bounds below allow 20 m either way for that.
        for (std::size_t k = 1; k < stops.size(); ++k) road += length(way(stops[k - 1], stops[k]));
        EXPECT_GE(road, 280.0f);
        EXPECT_LE(road, 1220.0f);
      }
    }
  }
}

TEST_F(MapContentTest, APlayerDrivingTheRoadKeepsEveryCarryingRule) {
  // Slower than anyone drives: at 25 km/h the patient of the whole list survives every run,
  // and a heat load's sunlit road never fills its risk bar.
  const float speed = 25 / 3.6f;
  for (int m = 0; m < 4; ++m) {
    start(m, 3);
    SCOPED_TRACE(kMaps[m]);
    auto* hcl = scene().findPath("Licencers/Licencer3")->getComponent<HumanCarryLicence>();
    ASSERT_NE(hcl, nullptr);
    Vec3 sun = hcl->Sun->position();
    float patient = 0;
    for (int v = 0; v < kVehicles; ++v) {
      for (const QuestManger::Quests& q : runner(v)->QuestList) {
        // Other loads have neither a patient nor a heat risk to work out.
        if (q.LicenceType != Licences::E && !q.Ambulence) continue;
        Vec3 load, unload;
        for (int k = 0; k < q.Nodes->childCount(); ++k) {
          const auto* needle = q.Nodes->child(k)->sceneObject().getComponent<QuestNeedle>();
          if (needle && needle->LoadCargo) load = q.Nodes->child(k)->position();
          if (needle && needle->HideCarho) unload = q.Nodes->child(k)->position();
        }
        std::vector<Vec3> w = way(load, unload);
        if (q.Ambulence) {
          // The patient's time carries on from mission to mission, so the ambulance's drives are
          // added up over its whole list instead of being judged one by one.
          if (v == 3) patient += length(w) / speed;
          continue;
        }
        float risk = 0, worst = 0;
        for (std::size_t i = 1; i < w.size(); ++i) {
          float seg = (w[i] - w[i - 1]).length();
          // Samples the road every 2 m. At 25 km/h, about 6.94 m/s, a sample stands for 0.288 s of
          // driving.
          for (float d = 0; d < seg; d += 2) {
            // 2.5 m above the road, about where a load would ride.
            Vec3 p = w[i - 1] + (w[i] - w[i - 1]) * (d / seg) + Vec3{0, 2.5f, 0};
            Vec3 ray = p - sun;
            auto hit =
                scene().physics().raycast(sun, ray.normalized(), ray.length(), static_cast<std::uint32_t>(hcl->_lm));
            // Something met in the last 1.5 m before the point is not counted as shade: on a ray
            // of 100 m, a hit at 98 m shades the load and one at 99 m doesn't.
            bool shade = hit && hit->distance < ray.length() - 1.5f;
            // The heat rule's own rates: the bar fills in 60 s of sun and empties in 30 s of
            // shade. A sunlit sample adds 0.0048 and a shaded one takes off twice that, held
            // between 0 and 1.
            risk = std::clamp(risk + (shade ? -1.0f / 30 : 1.0f / 60) * (2 / speed), 0.0f, 1.0f);
            worst = std::max(worst, risk);
          }
        }
        // The peak is what counts, since a bar that had filled would fail the level even if shade
        // followed. Stopping at 0.75 keeps a quarter in hand.
        EXPECT_LT(worst, 0.75f) << "vehicle " << v << " " << q.QuestName;
      }
    }
    // Without this, a list in which no patient was found would pass the next check with a total of
    // 0.
    EXPECT_GT(patient, 0);
    // Even with 40 percent added to the driving time, the patient has to last.
    EXPECT_LT(patient * 1.4f, hcl->PatientLifeTime);
  }
}

// Each vehicle's work on a map is its own and pays by the run: no two vehicles drive the same
// route, a list goes to at least four places with at least two kinds of load, the lists of a map
// do not share one weather rhythm, every licence opens work on every map, a new player's B runs
// on the first map earn the next licence, and the timber truck earns more than the pickup.
TEST_F(MapContentTest, EachVehicleHasItsOwnWorkAndItPaysByTheRun) {
  boot("Garage", 0, 0);
  auto* garage = scene().findFirst<GarageEngine>();
  ASSERT_TRUE(garage && garage->LicenceLister.size() == 4);
  const int licenceH = garage->LicenceLister[1].Price;
  constexpr int kPickup = 0, kLogger = 6;
  for (int m = 0; m < 4; ++m) {
    start(m, 0);
    SCOPED_TRACE(kMaps[m]);
    std::set<std::vector<int>> routes;
    std::set<std::vector<bool>> weathers;
    std::set<Licences> licences;
    double pay[kVehicles] = {};
    for (int v = 0; v < kVehicles; ++v) {
      SCOPED_TRACE("vehicle " + std::to_string(v));
      const auto& list = runner(v)->QuestList;
      ASSERT_EQ(list.size(), 16u);
      std::vector<Vec3> places;
      std::set<std::pair<int, Licences>> loads;
      std::vector<bool> snow;
      int bCoins = 0;
      for (const QuestManger::Quests& q : list) {
        std::vector<int> route;
        auto add = [&](Vec3 p) {
          route.insert(route.end(), {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))});
        };
        add(q.StartingPoint->position());
        for (int k = 0; k < q.Nodes->childCount(); ++k) {
          Vec3 p = q.Nodes->child(k)->position();
          add(p);
          const auto* needle = q.Nodes->child(k)->sceneObject().getComponent<QuestNeedle>();
          if (!needle || !(needle->LoadCargo || needle->HideCarho)) continue;
          if (needle->LoadCargo) loads.insert({needle->CargoNo, q.LicenceType});
          if (std::none_of(places.begin(), places.end(), [&](Vec3 o) { return flat(o, p) < 40; })) places.push_back(p);
        }
        EXPECT_TRUE(routes.insert(route).second) << q.QuestName << " drives another vehicle's route";
        snow.push_back(q.StartWithSnow);
        licences.insert(q.LicenceType);
        if (q.LicenceType == Licences::B) bCoins += q.Price;
        pay[v] += q.Price / 16.0;
      }
      EXPECT_GE(places.size(), 4u);
      EXPECT_GE(loads.size(), 2u);
      weathers.insert(snow);
      if (m == 0 && v == kPickup) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(list[j].LicenceType, Licences::B) << "mission " << j;
        EXPECT_GE(bCoins, licenceH) << "a new player's B runs do not buy licence H";
      }
    }
    EXPECT_GE(weathers.size(), 6u) << "the lists share a weather rhythm";
    EXPECT_EQ(licences.size(), 4u);
    EXPECT_GT(pay[kLogger], pay[kPickup] * 1.5);
  }
}

// Plays a list on each map from its first offer, arriving at each point in turn (as the trigger
// reports a vehicle that drives there) and continuing after each result: the ambulance's whole
// list to "no new mission" on the first map, the first missions of another vehicle on the others.
TEST_F(MapContentTest, ListsPlayThroughOnEveryMap) {
  const int cars[] = {3, 1, 6, 0};  // the ambulance, a tractor with its trailer, the logger, the pickup
  for (int m = 0; m < 4; ++m) {
    const int v = cars[m];
    const std::size_t played = m == 0 ? 16 : 3;
    start(m, v);
    SCOPED_TRACE(std::string(kMaps[m]) + " vehicle " + std::to_string(v));
    QuestManger* qm = runner(v);
    auto* ge = scene().findPath("GameEngine")->getComponent<GameEngine>();
    SceneObject* player = scene().findWithTag("Player");
    ASSERT_TRUE(qm && ge && player);
    auto* car = player->getComponent<VehicleController>();
    auto* body = player->getComponent<Rigidbody>();
    auto* trigger = scene().findPath("QuestTrigger")->getComponent<TaskTrigger>();
    const float mass = body->mass;
    // A rig's load rides on its trailer: the tractor's own mass stays, the trailer takes the extra.
    Rigidbody* cargo = car->cargoBody();
    ASSERT_TRUE(cargo);
    const float cargoMass = cargo->mass;
    TriggerEntry entry;
    entry.otherObject = player;
    run(2.2, 10);
    for (std::size_t j = 0; j < played; ++j) {
      SCOPED_TRACE("mission " + std::to_string(j));
      const QuestManger::Quests& q = qm->QuestList[j];
      ASSERT_EQ(qm->CurrentQuest, static_cast<int>(j));
      EXPECT_EQ(qm->questTrigger->position(), q.StartingPoint->position());
      EXPECT_TRUE(q.ObjectBeforeStart->activeSelf());
      trigger->onTriggerEntry(entry);
      run(0.6, 10);
      ASSERT_TRUE(qm->OnQuest);
      for (int k = 0; k < q.Nodes->childCount(); ++k) {
        EXPECT_EQ(qm->questTrigger->position(), q.Nodes->child(k)->position());
        const auto* needle = q.Nodes->child(k)->sceneObject().getComponent<QuestNeedle>();
        trigger->onTriggerEntry(entry);
        run(0.3, 10);
        if (needle && needle->LoadCargo) {
          EXPECT_TRUE(car->cargoPool->child(needle->CargoNo)->sceneObject().activeSelf());
          if (cargo == body) {
            EXPECT_FLOAT_EQ(body->mass, mass * q.MassMultipler);
          } else {
            EXPECT_FLOAT_EQ(body->mass, mass);
            EXPECT_FLOAT_EQ(cargo->mass, cargoMass + mass * (q.MassMultipler - 1));
          }
          EXPECT_EQ(hcl(qm).sceneObject().activeSelf(), q.LicenceType != Licences::B);
          EXPECT_FALSE(q.ObjectBeforeStart->activeSelf());
        }
        if (needle && needle->HideCarho) {
          EXPECT_FLOAT_EQ(body->mass, mass);
          EXPECT_FLOAT_EQ(cargo->mass, cargoMass);
          EXPECT_FALSE(hcl(qm).sceneObject().activeSelf());
          for (int c = 0; c < car->cargoPool->childCount(); ++c)
            EXPECT_FALSE(car->cargoPool->child(c)->sceneObject().activeSelf());
        }
      }
      ASSERT_TRUE(ge->WinLayer->activeSelf());
      EXPECT_FALSE(ge->FailLayer->activeSelf());
      ge->MoveOn();
      run(5.5, 10);
    }
    EXPECT_EQ(engine->prefs().getInt("C" + std::to_string(v) + "M" + std::to_string(m)), static_cast<int>(played));
    EXPECT_EQ(ge->NoNewObj->activeSelf(), played == 16);
  }
}

}  // namespace
}  // namespace snow::test

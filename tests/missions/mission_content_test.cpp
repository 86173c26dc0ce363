// Mission lists a level cannot play are rejected by the content check, with file, object and
// field: missions without waypoints, points off the ground or inside a solid, cargo actions
// naming no cargo piece, mission sets that do not pair up with the vehicles.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scene_check.h"

namespace snow::test {
namespace {

/// A small level: a flat 200 m terrain (its corner at -100, 0, -100), a 10 m building at x = 30,
/// a level controller, and a spawner with one truck (two cargo pieces) and its runner. The
/// runner's one mission starts at `start` and has the waypoints `waypoints` (JSON objects).
struct Level {
  // A JSON array pasted in as the position: half a metre above the flat ground at y = 0 and clear
  // of the building.
  std::string start = "[0, 0.5, -20]";
  // CargoNo counts from 0, so 1 is the last piece of a pool of two. The building is centred at y =
  // 5 and 10 m high, so its roof is at 10 and the second waypoint sits 0.5 m above it.
  std::string waypoints = R"({"name": "Pick", "position": [0, 0.5, 20],
                                "components": [{"type": "QuestNeedle", "LoadCargo": true, "CargoNo": 1}]},
                               {"name": "Roof", "position": [30, 10.5, 0]})";
  // Pasted directly after the Runner object in the list of mission sets, so a value must begin
  // with a comma.
  std::string extraSets;
  // False leaves the GameEngine object out of the scene.
  bool level = true;
  // The whole component is replaceable, so a test can put something other than a QuestManger in
  // the mission set.
  std::string runner = R"({"type": "QuestManger", "QuestList": [
      {"QuestName": "Haul", "StartingPoint": "Missions/Runner/Start", "Nodes": "Missions/Runner/Nodes"}]})";

  // Joins the fields into the scene text as they stand, without escaping or checking them. Each
  // must therefore be a valid JSON fragment for its place; an empty `waypoints` still gives a
  // valid, empty list of children.
  std::string scene() const {
    // The comma belongs to this fragment because the terrain follows it; without a controller both
    // disappear and the list stays valid.
    std::string controller = level ? R"({"name": "GameEngine", "components": [{"type": "GameEngine"}]},)" : "";
    return R"({"objects": [)" + controller + R"(
      {"name": "Terrain", "position": [-100, 0, -100], "components": [
        {"type": "TerrainCollider", "resolution": 2, "size": [200, 10, 200], "heights": [0, 0, 0, 0]}]},
      {"name": "Building", "position": [30, 5, 0], "components": [{"type": "BoxCollider", "size": [10, 10, 10]}]},
      {"name": "Spawner", "components": [{"type": "CarSpawner", "Maps": "Missions"}], "children": [
        {"name": "Truck", "active": false, "components": [
          {"type": "Rigidbody", "mass": 3000},
          {"type": "VehicleController", "frontWheels": ["Spawner/Truck/FL"], "rearWheels": ["Spawner/Truck/RL"],
           "cargoPool": "Spawner/Truck/CargoPool"}],
         "children": [
          {"name": "FL", "position": [-1, 0, 2], "components": [{"type": "WheelCollider"}]},
          {"name": "RL", "position": [-1, 0, -2], "components": [{"type": "WheelCollider"}]},
          {"name": "CargoPool", "children": [{"name": "Logs"}, {"name": "Crate"}]}]}]},
      {"name": "Missions", "children": [
        {"name": "Runner", "active": false, "components": [)" +
           runner + R"(],
         "children": [
          {"name": "Start", "position": )" +
           start + R"(},
          {"name": "Nodes", "children": [)" +
           waypoints + R"(]}]})" + extraSets + R"(]}]})";
  }
};

// The scene name given here is the one that appears in the reports as Level.json.
SceneCheck check(const Level& level) { return checkOneScene("Level", level.scene()); }

TEST(MissionContent, UnplayableMissionsAreNamed) {
  struct Case {
    const char* what;
    Level level;
    const char* expected;  // empty: the level passes
  };
  // Starts each case from a fresh sound level and changes one thing, so a failure can be traced to
  // that change and cases do not affect each other.
  auto with = [](auto change) {
    Level l;
    change(l);
    return l;
  };
  // All the faults in this table concern the runner's first mission, so the cases spell out only
  // the text from the field name onwards.
  const std::string at = "garage/scenes/Level.json: Missions/Runner: QuestManger.QuestList[0].";
  // The positions follow from the level's sizes. The terrain runs from -100 to 100, so x = 150 is
  // off it. The building fills x 25..35, y 0..10 and z -5..5, so both (30, 2, 0) and (31, 1, 1)
  // are inside.
  const Case cases[] = {
      {"sound, a waypoint on a roof included", Level{}, ""},
      {"no waypoints", with([](Level& l) { l.waypoints = ""; }),
       "Nodes: mission 0 (Haul) has no waypoints: Missions/Runner/Nodes has no children"},
      {"a waypoint off the terrain",
       with([](Level& l) { l.waypoints = R"({"name": "Far", "position": [150, 0.5, 0]})"; }),
       "Nodes: waypoint 0 Missions/Runner/Nodes/Far lies off the terrain at (150.0, 0.5, 0.0)"},
      {"a waypoint under the terrain",
       with([](Level& l) { l.waypoints = R"({"name": "Deep", "position": [0, -3, 0]})"; }),
       "Nodes: waypoint 0 Missions/Runner/Nodes/Deep is 3.0 m under the terrain"},
      {"a waypoint inside a building",
       with([](Level& l) { l.waypoints = R"({"name": "Inside", "position": [30, 2, 0]})"; }),
       "Nodes: waypoint 0 Missions/Runner/Nodes/Inside is inside the solid Building (BoxCollider)"},
      {"a waypoint in the air", with([](Level& l) { l.waypoints = R"({"name": "Up", "position": [0, 9, 0]})"; }),
       "Nodes: waypoint 0 Missions/Runner/Nodes/Up floats 9.0 m above the ground"},
      {"a starting point inside a building", with([](Level& l) { l.start = "[31, 1, 1]"; }),
       "StartingPoint: the starting point Missions/Runner/Start is inside the solid Building"},
      {"a catalogue copy (no level controller) needs no waypoints", with([](Level& l) {
         l.level = false;
         // An empty list fails in the second case above; here it passes only because the
         // controller is gone as well.
         l.waypoints = "";
       }),
       ""},
  };
  for (const Case& c : cases) {
    SceneCheck o = check(c.level);
    // An empty expectation stands for a level that must pass; the report is printed to show what
    // was wrongly rejected.
    if (*c.expected == 0) {
      EXPECT_EQ(o.status, 0) << c.what << "\n" << o.report;
    } else {
      EXPECT_EQ(o.status, 1) << c.what;
      // Looks for a part of the report, so an expectation may stop early, as the starting point's
      // does before the collider type.
      EXPECT_NE(o.report.find(at + c.expected), std::string::npos) << c.what << "\n" << o.report;
    }
  }
}

TEST(MissionContent, RunnersMustPairUpWithTheVehiclesAndTheirCargo) {
  struct Case {
    const char* what;
    Level level;
    const char* expected;
  };
  auto with = [](auto change) {
    Level l;
    change(l);
    return l;
  };
  // These faults are reported against the spawner, which pairs mission sets with vehicles, so each
  // text is written out without the shared prefix. Adding Spare makes two sets for the one truck;
  // replacing the runner keeps the count at one but leaves that set without a QuestManger.
  const Case cases[] = {
      {"a cargo piece the pool does not hold", with([](Level& l) {
         // The pool holds Logs as 0 and Crate as 1, so 2 is the first number past the end.
         l.waypoints = R"({"name": "Pick", "position": [0, 0.5, 20],
                           "components": [{"type": "QuestNeedle", "LoadCargo": true, "CargoNo": 2}]})";
       }),
       "garage/scenes/Level.json: Spawner: CarSpawner.Maps: Missions/Runner QuestList[0] waypoint 0 "
       "(Missions/Runner/Nodes/Pick): QuestNeedle.CargoNo 2 names no cargo piece of Spawner/Truck, whose cargo pool "
       "Spawner/Truck/CargoPool holds 2"},
      {"more runners than vehicles",
       with([](Level& l) { l.extraSets = R"(, {"name": "Spare", "components": [{"type": "QuestManger"}]})"; }),
       "Spawner: CarSpawner.Maps: 2 mission sets for 1 vehicles"},
      {"a mission set without its runner", with([](Level& l) { l.runner = R"({"type": "Rigidbody"})"; }),
       "Spawner: CarSpawner.Maps: mission set 0 (Missions/Runner) has no QuestManger"},
  };
  for (const Case& c : cases) {
    SceneCheck o = check(c.level);
    // Every entry here must be rejected; the sound level is covered by the test above.
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_NE(o.report.find(c.expected), std::string::npos) << c.what << "\n" << o.report;
  }
}

}  // namespace
}  // namespace snow::test

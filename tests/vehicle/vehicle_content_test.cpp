// Impossible vehicle set-ups in the content are rejected by the content check, with file,
// object and field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/game.h"
#include "platform/content/check_content.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Writes a miniature content directory into a temporary folder, runs the content check over it and
// compares the returned status and printed report. The check helper splices JSON fragments into
// one truck description, so a test can spoil a single field and leave the rest sound. It returns
// the report and leaves the status in a member, which the tests read afterwards. The last test
// reuses that layout but replaces the truck file and runs the check itself.
class VehicleContentTest : public ::testing::Test {
 protected:
  void write(const std::string& rel, const std::string& text) {
    auto p = dir.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it. Opening truncates, so a second write to the same path replaces the file.
    std::ofstream(p) << text;
  }
  /// A pack whose one scene holds a truck made from the given pieces.
  std::string check(const std::string& mass, const std::string& radius, const std::string& gears,
                    const std::string& extra, const std::string& front = R"(["./FL"])") {
    write("app/pack.json", R"({"name": "app", "scenes": {}, "assets": []})");
    write("garage/pack.json", R"({"name": "garage", "scenes": {"Yard": "scenes/Yard.json"}, "assets": []})");
    // The arguments are pasted in as raw JSON, so numbers come unquoted and lists with their
    // brackets. FL, RL and XL always exist as children, which lets each wheel path used here
    // resolve.
    write("garage/shared/truck.json", R"({"name": "Truck", "components": [
        {"type": "Rigidbody", "mass": )" + mass +
                                          R"(},
        {"type": "VehicleController", "frontWheels": )" +
                                          front + R"(, "rearWheels": ["./RL"],
         "extraRearWheels": )" + extra + R"(, "gearRatios": )" +
                                          gears + R"(}],
      "children": [
        {"name": "FL", "position": [-1, 0, 2], "components": [{"type": "WheelCollider", "radius": )" +
                                          radius + R"(}]},
        {"name": "RL", "position": [-1, 0, -2], "components": [{"type": "WheelCollider"}]},
        {"name": "XL", "position": [-1, 0, -3], "components": [{"type": "WheelCollider"}]}]})");
    // The scene only includes the truck, yet the expected messages name shared/truck.json, the
    // file that holds the faulty value.
    write("garage/scenes/Yard.json", R"({"objects": [{"include": "shared/truck.json"}]})");
    EngineConfig cfg;
    cfg.echoLog = false;
    Engine engine(cfg);
    registerGameComponents(engine.registry());
    std::ostringstream out;
    status = checkContent(dir.path(), engine.registry(), out, &engine);
    return out.str();
  }
  TempDir dir;
  // Starts at a value that neither expectation uses, so a status that was never set matches
  // neither 0 nor 1.
  int status = -1;
};

// XL is not listed in rearWheels, yet it is accepted as an extra rear wheel.
TEST_F(VehicleContentTest, ASoundTruckPasses) {
  std::string out = check("8000", "0.5", "[6, 4, 2.5, 1]", R"(["./XL"])");
  EXPECT_EQ(status, 0) << out;
}

TEST_F(VehicleContentTest, ImpossibleSetUpsAreNamed) {
  struct Case {
    const char* what;
    std::string mass, radius, gears, extra, front;
    const char* expected;
  };
  // Each row departs from the sound truck in one respect. The field index counts from 0 and the
  // message from 1, so gearRatios[2] is gear 3, whose 4.5 is not lower than the 4 before it.
  const Case cases[] = {
      {"no mass", "0", "0.5", "[6, 4]", "[]", R"(["./FL"])",
       "garage/shared/truck.json: Truck: Rigidbody.mass: mass 0 must be more than 0 kg"},
      {"no radius", "8000", "-0.2", "[6, 4]", "[]", R"(["./FL"])",
       "garage/shared/truck.json: Truck/FL: WheelCollider.radius: wheel radius -0.2 must be more than 0 m"},
      {"gears", "8000", "0.5", "[6, 4, 4.5]", "[]", R"(["./FL"])",
       "garage/shared/truck.json: Truck: VehicleController.gearRatios[2]: gears out of order: gear 3 (4.5) must be "
       "lower than gear 2 (4)"},
      {"front wheel as extra", "8000", "0.5", "[6, 4]", R"(["./FL"])", R"(["./FL"])",
       "garage/shared/truck.json: Truck: VehicleController.extraRearWheels[0]: \"Truck/FL\" is not a rear wheel"},
  };
  for (const Case& c : cases) {
    std::string out = check(c.mass, c.radius, c.gears, c.extra, c.front);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << "\n" << out;
  }
}

TEST_F(VehicleContentTest, AVehicleWithoutWheelsIsRejected) {
  check("8000", "0.5", "[6, 4]", "[]");  // lays out the packs
  // Overwrites only the truck, with a valid mass so that the missing wheels are what gets
  // reported. Calling check() again would write the wheels back, hence the direct call below.
  write("garage/shared/truck.json", R"({"name": "Truck", "components": [{"type": "Rigidbody", "mass": 5000},
      {"type": "VehicleController"}]})");
  EngineConfig cfg;
  cfg.echoLog = false;
  Engine engine(cfg);
  registerGameComponents(engine.registry());
  std::ostringstream o;
  EXPECT_EQ(checkContent(dir.path(), engine.registry(), o, &engine), 1);
  EXPECT_NE(o.str().find("Truck: VehicleController.frontWheels: a vehicle needs wheels"), std::string::npos) << o.str();
}

}  // namespace
}  // namespace snow::test

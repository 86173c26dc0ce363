// Hostile content: deep nesting, long include chains and endless files are refused with an
// error naming the file, instead of crashing or filling memory.
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

const char* kPack = R"({"name": "garage", "scenes": {"S": "scenes/S.json"}})";

// n must not be negative, because the cast would turn it into a huge size for reserve; 0 gives an
// empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

/// `depth` objects each the only child of the one before.
std::string nestedChildren(int depth) {
  // depth counts the innermost object, so it must be at least 1. A depth of 3 writes two wrappers
  // around one plain object, found at n/n/n. Each wrapper opens two levels of JSON, its object and
  // its children array.
  return R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", depth - 1) + R"({"name": "n"})" +
         repeat("]}", depth - 1) + "]}";
}

struct LimitCase {
  const char* name;
  // Gets the pack's folder, where pack.json is already written, and adds the files of its case.
  std::function<void(ContentFixture&, const std::filesystem::path&)> make;  // writes the fixture
  std::string expected;
};

class ContentLimitTest : public ContentFixture, public ::testing::WithParamInterface<LimitCase> {};

// A free function, so that the case lambdas can write with nothing but a folder. Binary mode keeps
// the bytes as given, and the temporary stream closes at the end of the statement, before the load
// reads the file.
void writeTo(const std::filesystem::path& dir, const std::string& rel, const std::string& text) {
  std::filesystem::create_directories((dir / rel).parent_path());
  std::ofstream(dir / rel, std::ios::binary) << text;
}

TEST_P(ContentLimitTest, RefusedWithTheFileNamed) {
  write("garage/pack.json", kPack);
  GetParam().make(*this, dir / "garage");
  EXPECT_FALSE(load());
  // Exactly one error is expected, however deep the input goes. The text shown on failure is cut
  // at 2000 characters, since these inputs can produce very long messages.
  ASSERT_EQ(errors.size(), 1u) << errorText().substr(0, 2000);
  EXPECT_EQ(errors[0].text(), GetParam().expected);
}

// The expected columns follow from the generated text, so changing a prefix moves them. For
// DeepChildren, the 13 characters before the first child open 2 levels and each wrapper adds 27
// characters and 2 levels. After 99 wrappers the depth is 200 at column 13 + 99 * 27 = 2686, and
// the next brace, at 2687, is one too many.
INSTANTIATE_TEST_SUITE_P(
    Limits, ContentLimitTest,
    ::testing::Values(
        LimitCase{"DeepArraysInAStringField",
                  [](ContentFixture&, const std::filesystem::path& d) {
                    // The text before the brackets is 69 characters long and opens 5 levels.
                    // Bracket 195 reaches level 200 and bracket 196, at column 69 + 196 = 265, is
                    // refused. The field wants a string, but the depth error comes first and
                    // alone.
                    writeTo(d, "scenes/S.json",
                            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": )" +
                                repeat("[", 100000) + repeat("]", 100000) + "}]}]}");
                  },
                  "garage/scenes/S.json: line 1, column 265: nested deeper than 200 levels"},
        LimitCase{
            "DeepChildren",
            [](ContentFixture&, const std::filesystem::path& d) { writeTo(d, "scenes/S.json", nestedChildren(10000)); },
            "garage/scenes/S.json: line 1, column 2687: nested deeper than 200 levels"},
        LimitCase{"LongIncludeChain",
                  [](ContentFixture&, const std::filesystem::path& d) {
                    // Files 0 to 31 make up the 32 allowed, and the include of 32.json is refused.
                    // The error belongs to 31.json, the file holding that include, and its object
                    // path has one "n" for each of the 32 files.
                    writeTo(d, "scenes/S.json", R"({"objects": [{"include": "shared/0.json"}]})");
                    for (int i = 0; i < 10000; ++i)
                      writeTo(d, "shared/" + std::to_string(i) + ".json",
                              R"({"name": "n", "children": [{"include": "shared/)" + std::to_string(i + 1) +
                                  R"(.json"}]})");
                  },
                  "garage/shared/31.json: " + repeat("n/", 32) +
                      "(include shared/32.json): include: includes nest deeper than 32 files (scenes/S.json -> ... -> "
                      "shared/31.json -> shared/32.json)"},
        LimitCase{
            "LongValueIncludeChain",
            [](ContentFixture&, const std::filesystem::path& d) {
              // The same limit for "$include" in place of a field's value. These files add no
              // objects, so the path stays at A and Probe.steps while the file named is again the
              // one at index 31.
              writeTo(
                  d, "scenes/S.json",
                  R"({"objects": [{"name": "A", "components": [{"type": "Probe", "steps": {"$include": "v/0.json"}}]}]})");
              for (int i = 0; i < 1000; ++i)
                writeTo(d, "v/" + std::to_string(i) + ".json",
                        R"({"$include": "v/)" + std::to_string(i + 1) + R"(.json"})");
            },
            "garage/v/31.json: A: Probe.steps: value includes nest deeper than 32 files"},
        LimitCase{"SceneFileIsAnEndlessDevice",
                  [](ContentFixture&, const std::filesystem::path& d) {
                    std::filesystem::create_directories(d / "scenes");
                    // A device reports no useful size and its reads do not end, so the 16 MiB
                    // limit has to hold while reading. The test needs a system with /dev/zero and
                    // the right to create symlinks.
                    std::filesystem::create_symlink("/dev/zero", d / "scenes/S.json");
                  },
                  "garage/scenes/S.json: larger than 16 MiB, too large for a content file"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Physical values past anything real are refused by the fields' declared limits, with their paths.
struct PhysicalCase {
  const char* name;
  std::string component;  // on object A of the scene
  std::string expected;
};

class PhysicalLimitTest : public ContentFixture, public ::testing::WithParamInterface<PhysicalCase> {};

TEST_P(PhysicalLimitTest, RefusedWithFileObjectAndField) {
  write("garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})");
  // Both assets break a limit in each case, which shows that errors in the assets file do not stop
  // the scene from being checked. For a vector the message names the axis at fault, here z.
  write("garage/assets.json", R"({"audioClips": {"Long": {"length": 36000}},
      "meshes": {"Slab": {"shape": "Box", "size": [1, 0.2, 20000]}}})");
  write("garage/scenes/S.json", R"({"objects": [{"name": "A", "components": [)" + GetParam().component + "]}]}");
  EXPECT_FALSE(load());
  std::vector<std::string> texts;
  for (const ContentError& e : errors) texts.push_back(e.text());
  // Order matters in this comparison: audio clip, mesh, then the component of the case.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"garage/assets.json: audioClips.Long.length: 36000 is above the maximum, 3600",
                                      "garage/assets.json: meshes.Slab.size: z 20000 is above the maximum, 10000",
                                      GetParam().expected}));
}

// Start of the scene messages; "A" is the object that the test body puts into the scene. Defined
// before the cases, so it is initialised before they can use it.
const std::string kA = "garage/scenes/S.json: A: ";

// Each component breaks a single limit, so it adds a single message. The numbers repeat the limits
// declared by the engine's components and must change with them. Values are printed in the
// loader's own form: 1e9 comes back as 1000000000, but 1e38 as 1e+38.
INSTANTIATE_TEST_SUITE_P(
    Limits, PhysicalLimitTest,
    ::testing::Values(PhysicalCase{"Mass", R"({"type": "Rigidbody", "mass": 1e38})",
                                   kA + "Rigidbody.mass: 1e+38 is above the maximum, 1000000"},
                      PhysicalCase{"WheelMass", R"({"type": "WheelCollider", "wheelMass": 20000})",
                                   kA + "WheelCollider.wheelMass: 20000 is above the maximum, 10000"},
                      PhysicalCase{"WheelRadius", R"({"type": "WheelCollider", "radius": 40})",
                                   kA + "WheelCollider.radius: 40 is above the maximum, 2.5"},
                      PhysicalCase{"SuspensionBelowZero", R"({"type": "WheelCollider", "suspensionDistance": -0.3})",
                                   kA + "WheelCollider.suspensionDistance: -0.3 is below the minimum, 0"},
                      PhysicalCase{"BoxSize", R"({"type": "BoxCollider", "size": [2, 1e9, 2]})",
                                   kA + "BoxCollider.size: y 1000000000 is above the maximum, 10000"},
                      PhysicalCase{"BoxSizeBelowZero", R"({"type": "BoxCollider", "size": [-2, 1, 2]})",
                                   kA + "BoxCollider.size: x -2 is below the minimum, 0"},
                      PhysicalCase{"SphereRadius", R"({"type": "SphereCollider", "radius": 50000})",
                                   kA + "SphereCollider.radius: 50000 is above the maximum, 10000"},
                      PhysicalCase{"TerrainSize", R"({"type": "TerrainCollider", "size": [1e5, 100, 2000]})",
                                   kA + "TerrainCollider.size: x 100000 is above the maximum, 10000"}),
    [](const ::testing::TestParamInfo<PhysicalCase>& info) { return std::string(info.param.name); });

TEST_F(ContentFixture, PacksLoadFromTextsInMemory) {
  std::map<std::string, std::string, std::less<>> texts = {
      {"pack.json", kPack},
      {"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Target", "hits": 2}]}]})"}};
  // Keys of the map take the place of paths inside the pack, so no folder is involved; messages
  // begin with "memory" where a pack on disk shows its folder.
  auto pack = loadContentPackFromTexts(texts, engine->registry(), &shared, errors);
  ASSERT_TRUE(pack) << errorText();
  EXPECT_EQ(build(*pack, "S")->findPath("A")->getComponent<Target>()->hits, 2);
  // Replaces the scene in the same map. With no text before the brackets, column and depth are
  // equal, so bracket 201 is the first refused.
  texts["scenes/S.json"] = repeat("[", 300);
  EXPECT_FALSE(loadContentPackFromTexts(texts, engine->registry(), &shared, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text(), "memory/scenes/S.json: line 1, column 201: nested deeper than 200 levels");
}

TEST_F(ContentFixture, DeepButAllowedTreesLoad) {
  // Close under the limit: 2 levels from the scene, 98 wrappers of 2 and the innermost object make
  // 199 of the 200 allowed.
  write({{"garage/pack.json", kPack}, {"garage/scenes/S.json", nestedChildren(99)}});
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "S");
  // Reaches the innermost object, so the tree is built to its full depth of 99 names and not cut
  // short.
  EXPECT_TRUE(scene->findPath(repeat("n/", 98) + "n"));
}

}  // namespace
}  // namespace snow::test

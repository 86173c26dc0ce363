// Fields that hold named values (a JSON object in content): loaded, read by path, refused, copied.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

const char* kPack = R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})";
// Only Pickup is defined in this pack. The scene's "knob" icon names a sprite from the shared
// assets instead, so both places a reference can resolve from are covered.
const char* kAssets = R"({"sprites": {"Pickup": {}}})";
// The error cases below cut exact pieces out of this text, so a changed space or number here can
// stop a replacement from matching. The key "self.gate" contains a dot on purpose, and its value
// points inside Paint while "gate" points outside it, which is what lets the copy test tell the
// two apart.
const char* kScene = R"({"objects": [
  {"name": "Yard", "children": [{"name": "Gate", "components": [{"type": "Target"}]}]},
  {"name": "Paint", "components": [{"type": "Palette",
    "floats": {"_Snow": 0.25, "_Glow": 2},
    "colors": {"_Color": [1, 0, 0, 1], "_Tint": "#0000FF"},
    "targets": {"gate": "Yard/Gate", "self.gate": "Paint:Target"},
    "icons": {"truck": "Pickup", "knob": "Knob", "none": null},
    "cars": {"Tipper": {"Name": "Tipper", "_key": "Car1", "price": 5000, "Licence": "E", "Truck": "Yard"}},
    "tables": {"prices": [0, 100, 250], "empty": []},
    "levels": {"low": 0.1}},
    {"type": "Target"}]}
]})";

class MapFieldsTest : public ContentFixture {
 protected:
  // The base set-up runs first, then the three files are written, so each test finds a complete
  // pack when it calls load().
  void SetUp() override {
    ContentFixture::SetUp();
    write({{"garage/pack.json", kPack}, {"garage/assets.json", kAssets}, {"garage/scenes/S.json", kScene}});
  }
  // Splits the path at its first dot only: "targets.self.gate" becomes the field "targets" and the
  // rest "self.gate". An unknown field gives "(no field)", while a known field with nothing at the
  // rest of the path gives "(none)".
  static std::string read(Component& c, const std::string& path) {
    std::string name = path.substr(0, path.find('.'));
    // Without a dot, name is the whole path, and substr from one past its end would throw, hence
    // the size check.
    std::string part = name.size() < path.size() ? path.substr(name.size() + 1) : "";
    const FieldInfo* f = c.type().field(name);
    return f ? readFieldText(c, *f, part).value_or("(none)") : "(no field)";
  }
};

TEST_F(MapFieldsTest, NamedValuesLoadWithReferencesIntoTheSceneAndAssets) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "S");
  SceneObject* paint = scene->findPath("Paint");
  auto* p = paint->getComponent<Palette>();
  ASSERT_TRUE(p);
  // The expected map must have the same comparator type as the field to be comparable. Entries
  // sort by key, so "_Glow" comes before "_Snow" although the content lists them the other way
  // round.
  EXPECT_EQ(p->floats, (std::map<std::string, float, std::less<>>{{"_Glow", 2.0f}, {"_Snow", 0.25f}}));
  EXPECT_FLOAT_EQ(p->colors.at("_Tint").b, 1);
  // The content names just an object, and the reference resolves to the Target component on it.
  // The next check uses the "object:component" form.
  EXPECT_EQ(p->targets.at("gate").get(), scene->findPath("Yard/Gate")->getComponent<Target>());
  EXPECT_EQ(p->targets.at("self.gate").get(), paint->getComponent<Target>());
  EXPECT_EQ(p->icons.at("truck").get(), pack->assets().find<Sprite>("Pickup"));
  EXPECT_EQ(p->icons.at("knob").get(), shared.find<Sprite>("Knob"));
  // A null icon still keeps its entry, since at() would throw if the key had been dropped.
  EXPECT_FALSE(p->icons.at("none"));
  EXPECT_EQ(p->cars.at("Tipper").Truck.get(), scene->findPath("Yard"));
  EXPECT_EQ(p->cars.at("Tipper").Licence, Licences::E);
  EXPECT_EQ(p->tables.at("prices"), (std::vector<int>{0, 100, 250}));
  // Content's map replaces the default one rather than adding to it.
  EXPECT_EQ(p->levels, (std::map<std::string, float, std::less<>>{{"low", 0.1f}}));
}

TEST_F(MapFieldsTest, ValuesReadByPathAndWholeMapsOnOneLine) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "S");
  Component& p = *scene->findPath("Paint")->getComponent<Palette>();
  struct Case {
    const char* path;
    const char* expected;
  };
  // Whole maps print in key order, and a list inside a map prints as its length, so "tables" gives
  // 3 for prices. "targets.self.gate" finds its entry only if the lookup allows dots in a key, and
  // "levels.low.x" asks for a part of a plain number, which has none.
  for (const Case& k : std::vector<Case>{
           {"floats", "{_Glow: 2, _Snow: 0.25}"},
           {"floats._Snow", "0.25"},
           {"floats._Nope", "(none)"},
           {"colors._Color.r", "1"},
           {"targets.gate", "Yard/Gate:Target"},
           {"targets.self.gate", "Paint:Target"},
           {"icons", "{knob: Knob, none: null, truck: Pickup}"},
           {"cars.Tipper.price", "5000"},
           {"cars.Tipper.Licence", "E"},
           {"tables", "{empty: 0, prices: 3}"},
           {"tables.prices.2", "250"},
           {"tables.prices.length", "3"},
           {"levels.low.x", "(none)"},
       })
    EXPECT_EQ(read(p, k.path), k.expected) << k.path;
}

TEST_F(MapFieldsTest, CopyKeepsValuesAndPointsInsideReferencesIntoTheCopy) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "S");
  SceneObject& copy = scene->copy(*scene->findPath("Paint"));
  auto* p = copy.getComponent<Palette>();
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->floats.at("_Snow"), 0.25f);
  // The original pointed at its own object's Target, so the copy must point at the copy's Target.
  // The next check shows that a reference leaving the copied object stays on the same Target in
  // the Yard.
  EXPECT_EQ(p->targets.at("self.gate").get(), copy.getComponent<Target>());
  EXPECT_EQ(p->targets.at("gate").get(), scene->findPath("Yard/Gate")->getComponent<Target>());
  EXPECT_EQ(p->cars.at("Tipper").price, 5000);
}

// One way to spoil the good scene. The expected text starts after "Palette.", as the test adds the
// file, object and component in front of it.
struct BadMap {
  const char* name;
  const char* from;  // replaced in the scene
  const char* to;
  std::string expected;
};

class MapFieldErrorTest : public MapFieldsTest, public ::testing::WithParamInterface<BadMap> {};

TEST_P(MapFieldErrorTest, NamesTheKey) {
  // Overwrites the good scene that SetUp wrote, leaving the pack and assets as they were.
  write("garage/scenes/S.json", replaced(kScene, GetParam().from, GetParam().to));
  expectOnlyError("garage/scenes/S.json: Paint: Palette." + GetParam().expected);
}

// Messages join map keys with dots and list positions with brackets, so -100 as the second price
// is at "tables.prices[1]". An empty name is reported on the field itself, as there is no key to
// show. Null is refused for a target though the good scene has a null icon, so the rule belongs to
// the field and not to maps in general.
INSTANTIATE_TEST_SUITE_P(
    Maps, MapFieldErrorTest,
    ::testing::Values(
        BadMap{"ValueOfTheWrongKind", R"("_Snow": 0.25)", R"("_Snow": "deep")",
               "floats._Snow: expected a number, got \"deep\""},
        BadMap{"NotAnObject", R"("floats": {"_Snow": 0.25, "_Glow": 2})", R"("floats": [0.25, 2])",
               "floats: expected an object of named values {\"name\": value, ...}, got [0.25,2]"},
        BadMap{"EmptyName", R"("_Glow": 2)", R"("": 2)", "floats: a value's name cannot be empty"},
        BadMap{"ReferenceNowhere", R"("gate": "Yard/Gate")", R"("gate": "Yard/Door")",
               "targets.gate: no object at \"Yard/Door\" (no child \"Door\" under \"Yard\")"},
        BadMap{"RequiredEachValue", R"("gate": "Yard/Gate")", R"("gate": null)", "targets.gate: required, but null"},
        BadMap{"AssetOfAnotherName", R"("truck": "Pickup")", R"("truck": "Beep")",
               "icons.truck: asset \"Beep\" is a AudioClip, not a Sprite"},
        BadMap{"RecordKeyInAValue", R"("price": 5000)", R"("prise": 5000)",
               "cars.Tipper.prise: unknown key (did you mean \"price\"?)"},
        BadMap{"ElementOfAListValue", R"([0, 100, 250])", R"([0, -100, 250])",
               "tables.prices[1]: -100 is below the minimum, 0"},
        BadMap{"RangeOnEachValue", R"("low": 0.1)", R"("low": 1.5)", "levels.low: 1.5 is above the maximum, 1"},
        BadMap{"NonEmptyMap", R"({"low": 0.1})", R"({})", "levels: must not be empty"}),
    [](const ::testing::TestParamInfo<BadMap>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace snow::test

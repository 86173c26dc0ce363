/*
 * Writes small JSON content packs to a temporary folder, loads them, builds their scenes and
 * compares the resulting objects with the JSON. Loading turns the files into a pack with its
 * assets and scene descriptions, or into a list of errors; building then creates the objects of a
 * named scene and connects their references at the end. Most tests share the raw strings below, so
 * a changed name, number or child order there shifts expectations in several tests. The later
 * tests cover included files, overrides, values shared between scenes and error collection.
 */
#include <gtest/gtest.h>

#include "platform/asset_type.h"
#include "platform/call_list.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

// Absolute tolerance for each component. Floats between 512 and 1024 lie about 0.00006 apart, so
// for rect sizes such as 780 this leaves room for a single rounding step; much larger test values
// would need a wider tolerance.
constexpr float kEps = 1e-4f;

void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}
void expectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
}

// The paths are relative to the folder holding pack.json. The build order and the asset list can
// be left out, as the packs of the later tests do.
const char* kPack = R"({"name": "garage", "buildOrder": ["Main", "Other"],
  "scenes": {"Main": "scenes/Main.json", "Other": "scenes/Other.json"}, "assets": ["assets.json"]})";

// Knob deliberately shares its name with a sprite in the fixture's shared library but has another
// texture, so a lookup shows which library answered. The first effect omits "active" to exercise
// its default.
const char* kAssets = R"({
  "sprites": {"Knob": {"texture": "ui/knob.png", "color": "#FF800080", "size": [32, 16]}},
  "audioClips": {"Click": {"file": "ui/click.ogg", "length": 0.25}},
  "volumeProfiles": {"Post": {"effects": [{"kind": "ColorLookup"},
     {"kind": "DepthOfField", "active": false, "mode": "Bokeh", "settings": {"focusDistance": 10}}]}},
  "renderPipelines": {"Default": {"shadowDistance": 80, "renderScale": 0.5}}})";

// A lamp whose references all start with "./": they must land inside each copy.
const char* kLamp = R"({"name": "Lamp", "tag": "Light",
  "components": [{"type": "Probe", "count": 1, "place": "./Bulb", "target": "./Bulb", "other": "."}],
  "children": [{"name": "Bulb", "components": [{"type": "Target"}]}]})";

// The main scene puts every kind of value on one Probe. References are written before the objects
// they name exist: Truck's Probe points at its own child Cab, which comes later in the text. Cab
// is inactive and carries a BigTarget, so references must reach inactive objects and accept a
// derived class.
const char* kMain = R"({"objects": [
  {"name": "Canvas", "layer": 5, "rect": {"size": [800, 600]},
   "children": [
     {"name": "Panel", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [200, 100], "position": [-10, -20]},
      "components": [{"type": "Target"}]},
     {"name": "Stretch", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -40]}}
   ]},
  {"name": "Truck", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [
     {"type": "Probe", "enabled": false, "flag": true, "count": -7, "speed": 3, "label": "hello",
      "size": [1.5, 2], "offset": [1, 2, 3], "tint": [0.5, 0.25, 1], "mode": "Run",
      "other": "Canvas/Panel", "place": "Truck/Cab", "panel": "Canvas/Panel", "target": "Truck/Cab",
      "icon": "Knob", "sound": "Beep", "steps": [1, 2, 3], "modes": ["Stop", "Idle"],
      "names": ["Depot", "Mill"], "targets": ["Truck/Cab", "Canvas/Panel:Target", null],
      "onFire": [{"target": "Truck/Cab", "op": "Hit", "args": ["2"]},
                 {"target": "Canvas/Panel:Target", "op": "SetLevel"},
                 {"target": "./Cab:Target", "op": "Say", "args": ["go", true]}]}
   ],
   "children": [
     {"name": "Cab", "active": false, "components": [{"type": "BigTarget", "armor": 4}]},
     {"include": "shared/lamp.json", "name": "LeftLamp", "position": [-1, 0, 0]},
     {"include": "shared/lamp.json", "name": "RightLamp", "position": [1, 0, 0]}
   ]}
]})";

// Middle has an empty "rect": that is enough to give it a rect transform, with every layout value
// left at its default. Sheet's pivot is a corner, so an anchor offset measured from the wrong
// point would show.
const char* kOther = R"({"objects": [{"name": "Empty"},
  {"name": "Sheet", "rect": {"pivot": [0, 0], "size": [400, 200]}, "children": [{"name": "Middle", "rect": {}}]}]})";

// Puts the garage pack on disk but does not load it, so a test can still replace a file before
// calling load().
class ContentPackTest : public ContentFixture {
 protected:
  void SetUp() override {
    // Must come before write(): the base sets dir and empties that folder. With dir still unset,
    // the files would land relative to the working directory.
    ContentFixture::SetUp();
    write({{"garage/pack.json", kPack},
           {"garage/assets.json", kAssets},
           {"garage/shared/lamp.json", kLamp},
           {"garage/scenes/Main.json", kMain},
           {"garage/scenes/Other.json", kOther}});
  }
};

// Checks what the pack offers before any scene is built. The error text is attached to the load
// assertion so that a failed load shows the loader's own messages.
TEST_F(ContentPackTest, PackListsScenesBuildOrderAndAssets) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  EXPECT_EQ(pack->name(), "garage");
  EXPECT_EQ(pack->sceneNames(), (std::vector<std::string>{"Main", "Other"}));
  EXPECT_EQ(pack->buildOrder(), (std::vector<std::string>{"Main", "Other"}));
  EXPECT_TRUE(pack->hasScene("Other"));
  EXPECT_FALSE(pack->hasScene("Garage"));

  Sprite* knob = pack->assets().find<Sprite>("Knob");
  ASSERT_TRUE(knob);
  // The texture tells this Knob from the shared one, whose texture is shared/knob.png.
  EXPECT_EQ(knob->texture, "ui/knob.png");
  // Hex colours are read as red, green, blue, alpha: in #FF800080, FF gives 1, 80 gives 128/255,
  // 00 gives 0 and the last 80 gives an alpha of 128/255. The JSON key is "color" although the
  // member is called tint.
  EXPECT_EQ(knob->tint, Color(1, 128 / 255.0f, 0, 128 / 255.0f));
  expectNear(knob->size, {32, 16});
  ASSERT_TRUE(pack->assets().find<AudioClip>("Click"));
  EXPECT_FLOAT_EQ(pack->assets().find<AudioClip>("Click")->length, 0.25f);
  VolumeProfile* post = pack->assets().find<VolumeProfile>("Post");
  ASSERT_TRUE(post);
  ASSERT_EQ(post->effects.size(), 2u);
  // No "active" was written for this effect, so it defaults to on; DepthOfField below turns it off
  // explicitly.
  EXPECT_TRUE(post->find("ColorLookup")->active);
  PostEffect* dof = post->find("DepthOfField");
  EXPECT_FALSE(dof->active);
  EXPECT_EQ(dof->mode, "Bokeh");
  EXPECT_FLOAT_EQ(dof->settings.at("focusDistance"), 10);
  RenderPipelineAsset* pipeline = pack->assets().find<RenderPipelineAsset>("Default");
  ASSERT_TRUE(pipeline);
  EXPECT_FLOAT_EQ(pipeline->shadowDistance, 80);
  EXPECT_FLOAT_EQ(pipeline->renderScale, 0.5f);
}

// Reads assets back as text through their registered type description. A whole asset prints its
// fields under their JSON names, and a path selects one part of it.
TEST_F(ContentPackTest, AssetsPrintTheirDescribedFields) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  const AssetRegistry& kinds = engine->registry().assets();
  Sprite* knob = pack->assets().find<Sprite>("Knob");
  ASSERT_TRUE(knob);
  const AssetType* type = kinds.typeOf(*knob);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->name, "Sprite");
  // Lists print as their element count, here 0 for both, and 128/255 prints as 0.501961.
  EXPECT_EQ(readAssetText(*type, *knob),
            "{texture: ui/knob.png, color: (1, 0.501961, 0, 0.501961), size: (32, 16), rects: 0, polygons: 0}");
  EXPECT_EQ(readAssetText(*type, *knob, "size.y"), "16");
  EXPECT_EQ(readAssetText(*type, *knob, "rects.length"), "0");
  // A misspelt field yields no value at all, which a caller can tell apart from an empty text.
  EXPECT_EQ(readAssetText(*type, *knob, "sise"), std::nullopt);
  RenderPipelineAsset* pipeline = pack->assets().find<RenderPipelineAsset>("Default");
  ASSERT_TRUE(pipeline);
  EXPECT_EQ(readAssetText(*kinds.typeOf(*pipeline), *pipeline, "renderScale"), "0.5");
}

// Compares the built hierarchy with kMain value by value; references are left to the next test.
TEST_F(ContentPackTest, SceneRoundTripsHierarchyValuesAndLayout) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Main");
  ASSERT_EQ(scene->roots().size(), 2u);
  EXPECT_EQ(scene->roots()[0]->name, "Canvas");
  EXPECT_EQ(scene->roots()[0]->layer, 5);

  // Rect layout: anchors, pivot and size first, then the anchored position against the parent's size.
  SceneObject* canvas = scene->findPath("Canvas");
  ASSERT_TRUE(canvas && canvas->rectTransform());
  expectNear(canvas->rectTransform()->size(), {800, 600});
  SceneObject* panel = scene->findPath("Canvas/Panel");
  ASSERT_TRUE(panel && panel->rectTransform());
  RectTransform& pr = *panel->rectTransform();
  expectNear(pr.anchoredPosition(), {-10, -20});
  expectNear(pr.size(), {200, 100});
  // The parent's pivot is its centre, so its top-right anchor lies at (400, 300) for an 800 x 600
  // canvas. Adding the anchored position (-10, -20) gives (390, 280).
  expectNear(pr.localPosition(), {390, 280, 0});
  // The panel's pivot is its own top-right corner, so its centre lies half its size back: 390 -
  // 100 = 290 and 280 - 50 = 230.
  expectNear(pr.worldCenter(), {290, 230, 0});
  // With anchors stretched over the whole parent, the written size is added to the parent's: 800 -
  // 20 = 780 and 600 - 40 = 560.
  expectNear(scene->findPath("Canvas/Stretch")->rectTransform()->size(), {780, 560});
  // No position given: the object sits on its anchors, whatever the parent's pivot.
  auto other = build(*pack, "Other");
  RectTransform* middle = other->findPath("Sheet/Middle")->rectTransform();
  expectNear(middle->anchoredPosition(), {0, 0});
  // The default anchors are the parent's middle. Measured from Sheet's pivot in its lower-left
  // corner, half of 400 x 200 is (200, 100); a centred pivot would have given (0, 0).
  expectNear(middle->localPosition(), {200, 100, 0});

  SceneObject* truck = scene->findPath("Truck");
  ASSERT_TRUE(truck);
  // Without a "rect" key an object gets a plain transform.
  EXPECT_EQ(truck->rectTransform(), nullptr);
  EXPECT_EQ(truck->tag, "Player");
  expectNear(truck->transform().localPosition(), {1, 2, 3});
  expectNear(truck->transform().localEulerAngles(), {0, 90, 0});
  expectNear(truck->transform().localScale(), {2, 2, 2});
  SceneObject* cab = scene->findPath("Truck/Cab");
  ASSERT_TRUE(cab);
  // findPath also reaches inactive objects, otherwise the assertion above would already have
  // stopped the test.
  EXPECT_FALSE(cab->activeSelf());
  ASSERT_EQ(truck->transform().childCount(), 3);
  // Children keep their order in the file, included ones too: Cab is 0, LeftLamp 1, RightLamp 2.
  // The name given beside the include replaces the file's own "Lamp".
  EXPECT_EQ(truck->transform().child(1)->sceneObject().name, "LeftLamp");

  Probe* p = truck->getComponent<Probe>();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->enabled());
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  // The JSON holds the integer 3, which a float field accepts; a boolean there is an error, as the
  // last test shows.
  EXPECT_FLOAT_EQ(p->speed, 3);
  EXPECT_EQ(p->label, "hello");
  EXPECT_EQ(p->size, Vec2(1.5f, 2));
  EXPECT_EQ(p->offset, Vec3(1, 2, 3));
  // Three colour numbers are enough; alpha then becomes 1.
  EXPECT_EQ(p->tint, Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(p->mode, Mode::Run);
  EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p->modes, (std::vector<Mode>{Mode::Stop, Mode::Idle}));
  EXPECT_EQ(p->names, (std::vector<std::string>{"Depot", "Mill"}));
  EXPECT_EQ(cab->getComponent<BigTarget>()->armor, 4);
}

// The type of the field decides what a path means: "Canvas/Panel" gives the object for one field
// and its rect transform for another. A suffix such as ":Target" names the component class
// explicitly.
TEST_F(ContentPackTest, ReferencesReachObjectsTransformsComponentsAndAssets) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Main");
  SceneObject* panel = scene->findPath("Canvas/Panel");
  SceneObject* cab = scene->findPath("Truck/Cab");
  Probe* p = scene->findPath("Truck")->getComponent<Probe>();
  EXPECT_EQ(p->other.get(), panel);
  EXPECT_EQ(p->place.get(), &cab->transform());
  EXPECT_EQ(p->panel.get(), panel->rectTransform());
  // An inactive object's component, of a class derived from the field's.
  EXPECT_EQ(p->target.get(), cab->getComponent<BigTarget>());
  // The null entry keeps its place as an empty reference, so the positions of the other entries do
  // not shift.
  ASSERT_EQ(p->targets.size(), 3u);
  EXPECT_EQ(p->targets[0].get(), cab->getComponent<Target>());
  EXPECT_EQ(p->targets[1].get(), panel->getComponent<Target>());
  EXPECT_FALSE(p->targets[2]);
  // The pack's own asset first, then the shared ones.
  EXPECT_EQ(p->icon.get(), pack->assets().find<Sprite>("Knob"));
  EXPECT_NE(p->icon.get(), shared.find<Sprite>("Knob"));
  // The pack has no clip called Beep, only Click, so the search falls through to the shared
  // library.
  EXPECT_EQ(p->sound.get(), shared.find<AudioClip>("Beep"));

  // "./" in an included file starts at that copy's root, wherever it was included.
  for (const char* lamp : {"Truck/LeftLamp", "Truck/RightLamp"}) {
    SCOPED_TRACE(lamp);
    SceneObject* root = scene->findPath(lamp);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag, "Light");
    SceneObject* bulb = scene->findPath(std::string(lamp) + "/Bulb");
    ASSERT_TRUE(bulb);
    Probe* lp = root->getComponent<Probe>();
    // A lone "." refers to the root of the copy itself.
    EXPECT_EQ(lp->other.get(), root);
    EXPECT_EQ(lp->place.get(), &bulb->transform());
    EXPECT_EQ(lp->target.get(), bulb->getComponent<Target>());
  }
  expectNear(scene->findPath("Truck/RightLamp")->transform().localPosition(), {1, 0, 0});
}

// Runs the three calls written under "onFire", which cover an operation with its own argument, one
// bound without arguments and one taking a text and a boolean.
TEST_F(ContentPackTest, CallListsInvokeTheirOperations) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Main");
  Probe* p = scene->findPath("Truck")->getComponent<Probe>();
  ASSERT_EQ(p->onFire.calls.size(), 3u);
  // The one-parameter operation bound without arguments takes the control's value.
  p->onFire.invoke(engine->log(), "0.75");
  BigTarget* cab = scene->findPath("Truck/Cab")->getComponent<BigTarget>();
  // Hit uses its bound argument 2 and ignores the passed "0.75"; only SetLevel, which has no
  // argument of its own, receives that value.
  EXPECT_EQ(cab->hits, 2);
  EXPECT_EQ(cab->said, "go!");
  EXPECT_FLOAT_EQ(scene->findPath("Canvas/Panel")->getComponent<Target>()->level, 0.75f);
  EXPECT_FALSE(logHas("error in"));
  EXPECT_FALSE(logHas("NullReferenceException"));
}

TEST_F(ContentPackTest, BuildsInStepsAndSetsReferencesLast) {
  // Ten objects O0 to O9, each with a Probe whose count is its index and whose reference names O9.
  // As O9 is created last, no such reference could be resolved while the earlier objects are being
  // made.
  std::string objects;
  for (int i = 0; i < 10; ++i)
    objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
               R"(", "components": [{"type": "Probe", "count": )" + std::to_string(i) + R"(, "other": "O9"}]})";
  // Replaces the fixture's version of this scene, so it has to happen before load().
  write("garage/scenes/Other.json", R"({"objects": [)" + objects + "]}");
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();

  Scene scene(*engine, "Other", 1);
  auto b = pack->build("Other", scene);
  EXPECT_FLOAT_EQ(b->progress(), 0);
  EXPECT_FALSE(b->step(4));
  EXPECT_EQ(scene.objects().size(), 4u);
  // Creating objects accounts for the first 0.9 of the progress: 4 of 10 objects give 0.9 x 4 / 10
  // = 0.36. The rest is for the references.
  EXPECT_FLOAT_EQ(b->progress(), 0.36f);
  // Plain values are there as soon as the object is; references wait for every object.
  Probe* first = scene.findPath("O3")->getComponent<Probe>();
  EXPECT_EQ(first->count, 3);
  EXPECT_FALSE(first->other);
  // The remaining six objects are made, yet the build is not finished: the references still need
  // another step.
  EXPECT_FALSE(b->step(6));
  EXPECT_FLOAT_EQ(b->progress(), 0.9f);
  EXPECT_FALSE(first->other);
  // A budget of 1 suffices for all ten references, so the budget limits created objects, not
  // references.
  EXPECT_TRUE(b->step(1));
  EXPECT_FLOAT_EQ(b->progress(), 1);
  EXPECT_EQ(first->other.get(), scene.findPath("O9"));
  // Stepping a finished build is harmless: it reports completion again and the object count below
  // stays at ten.
  EXPECT_TRUE(b->step(1));
  EXPECT_EQ(scene.objects().size(), 10u);
  // An unknown scene name throws instead of returning an empty build; hasScene can be asked first.
  EXPECT_THROW(pack->build("Nowhere", scene), std::invalid_argument);
}

// A built scene stays dormant until activate(): Truck is enabled in the JSON but does not count as
// active in the hierarchy before that call.
TEST_F(ContentPackTest, BuiltSceneComesToLifeWhenActivated) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Main");
  EXPECT_FALSE(scene->findPath("Truck")->activeInHierarchy());
  scene->activate();
  EXPECT_TRUE(scene->findPath("Truck")->activeInHierarchy());
  EXPECT_FALSE(scene->findPath("Truck/Cab")->activeInHierarchy());
  // find skips inactive objects even in an active scene, while findPath still reached Cab on the
  // line before.
  EXPECT_EQ(scene->find("Cab"), nullptr);
  EXPECT_EQ(scene->findWithTag("Player"), scene->findPath("Truck"));
}

// --- includes with overrides ----------------------------------------------------

class IncludeTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    // Include paths start at the pack folder, not at the including file: shared/post.json and
    // scenes/Yard.json both write "shared/lamp.json" for the same file.
    write({{"garage/pack.json", R"({"name": "garage", "scenes": {"Yard": "scenes/Yard.json"}})"},
           {"garage/shared/lamp.json", kLamp},
           // A file including another, with its own override on the inner copy.
           {"garage/shared/post.json", R"({"name": "Post", "children": [
              {"include": "shared/lamp.json", "name": "Top",
               "overrides": [{"path": "./Bulb", "type": "Target", "field": "hits", "value": 3}]}]})"},
           {"garage/scenes/Yard.json", R"({"objects": [
              {"name": "Yard", "children": [
                {"include": "shared/lamp.json", "name": "A", "active": false, "tag": "Spare", "rotation": [0, 0, 90],
                 "overrides": [
                   {"path": "./Bulb", "type": "Target", "field": "hits", "value": 5},
                   {"path": ".", "type": "Probe", "field": "count", "value": 9},
                   {"path": ".", "type": "Probe", "field": "enabled", "value": false},
                   {"path": ".", "type": "Probe", "field": "target", "value": "./B/Bulb"}]},
                {"include": "shared/lamp.json", "name": "B"}
              ]},
              {"include": "shared/post.json", "position": [0, 5, 0],
               "overrides": [{"path": "./Top/Bulb", "type": "Target", "field": "hits", "value": 7}]}
            ]})"}});
  }
};

// A and B come from the same lamp file, and only A has extra keys and overrides. B therefore
// serves as the control: any change seen there would mean the copies share data.
TEST_F(IncludeTest, IncludeKeysAndOverridesChangeOnlyTheirCopy) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Yard");
  SceneObject* a = scene->findPath("Yard/A");
  SceneObject* b = scene->findPath("Yard/B");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(a->tag, "Spare");
  EXPECT_EQ(b->tag, "Light");
  expectNear(a->transform().localEulerAngles(), {0, 0, 90});

  EXPECT_EQ(scene->findPath("Yard/A/Bulb")->getComponent<Target>()->hits, 5);
  // B's bulb keeps the default of 0 while A's was set to 5.
  EXPECT_EQ(scene->findPath("Yard/B/Bulb")->getComponent<Target>()->hits, 0);
  Probe* pa = a->getComponent<Probe>();
  Probe* pb = b->getComponent<Probe>();
  EXPECT_EQ(pa->count, 9);
  EXPECT_EQ(pb->count, 1);
  EXPECT_FALSE(pa->enabled());
  EXPECT_TRUE(pb->enabled());
  // An override's value is written in the including file: its "./" starts at that file's root.
  EXPECT_EQ(pa->target.get(), scene->findPath("Yard/B/Bulb")->getComponent<Target>());
  EXPECT_EQ(pb->target.get(), scene->findPath("Yard/B/Bulb")->getComponent<Target>());
  // Untouched references of the overridden copy still point inside it.
  EXPECT_EQ(pa->place.get(), &scene->findPath("Yard/A/Bulb")->transform());
}

// The inner include in post.json sets hits to 3 and the scene's include of post.json sets the same
// field to 7. The outer file has the last word, so the result is 7.
TEST_F(IncludeTest, NestedIncludesTakeTheOutermostOverride) {
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Yard");
  SceneObject* post = scene->findPath("Post");
  ASSERT_TRUE(post);
  // This include gives no name, so the object keeps "Post" from its file, while the position comes
  // from the include.
  expectNear(post->transform().localPosition(), {0, 5, 0});
  SceneObject* bulb = scene->findPath("Post/Top/Bulb");
  ASSERT_TRUE(bulb);
  EXPECT_EQ(bulb->getComponent<Target>()->hits, 7);
  // The lamp's own "./Bulb" still resolves inside the copy, two include levels deep.
  EXPECT_EQ(scene->findPath("Post/Top")->getComponent<Probe>()->target.get(), bulb->getComponent<Target>());
}

// Rects merge key by key: size and pivot come from the button file, anchors and position from the
// include. Replacing the rect as a whole would lose the 320 x 90 size.
TEST_F(IncludeTest, IncludeRectMergesOverTheIncludedOne) {
  write("garage/shared/button.json", R"({"name": "Button", "rect": {"size": [320, 90], "pivot": [0, 0]}})");
  write("garage/scenes/Yard.json", R"({"objects": [{"name": "Canvas", "rect": {"size": [1000, 500]}, "children": [
      {"include": "shared/button.json", "name": "Go", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "position": [180, 260]}}]}]})");
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  auto scene = build(*pack, "Yard");
  RectTransform* go = scene->findPath("Canvas/Go")->rectTransform();
  ASSERT_TRUE(go);
  expectNear(go->size(), {320, 90});
  expectNear(go->pivot(), {0, 0});
  expectNear(go->anchorMin(), {0, 0});
  expectNear(go->anchoredPosition(), {180, 260});
  // Bottom-left anchor of a 1000 x 500 canvas whose pivot is its centre.
  expectNear(go->localPosition(), {-320, 10, 0});
}

// --- values from shared files ------------------------------------------------------

TEST_F(ContentFixture, IncludedValuesAreOneSourceForEveryScene) {
  write({{"garage/pack.json",
          R"({"name": "garage", "scenes": {"Garage": "scenes/Garage.json", "Map": "scenes/Map.json"}})"},
         {"garage/shared/missions.json", R"(["Depot", {"$include": "shared/more.json"}, "Mill"])"},
         {"garage/shared/more.json", R"("Pass")"},
         {"garage/shared/rewards.json", "[100, 250, 400]"},
         {"garage/shared/targets.json", R"(["./Cab", null])"}});
  const char* scene = R"({"objects": [{"name": "Truck", "components": [
      {"type": "Probe", "names": {"$include": "shared/missions.json"}, "steps": {"$include": "shared/rewards.json"},
       "targets": {"$include": "shared/targets.json"}}],
      "children": [{"name": "Cab", "components": [{"type": "Target"}]}]}]})";
  write("garage/scenes/Garage.json", scene);
  write("garage/scenes/Map.json", scene);
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  for (const char* name : {"Garage", "Map"}) {
    SCOPED_TRACE(name);
    auto s = build(*pack, name);
    Probe* p = s->findPath("Truck")->getComponent<Probe>();
    // An include inside a list takes the place of one element: more.json holds the single text
    // "Pass", which lands between Depot and Mill. This also shows that value files may include
    // others.
    EXPECT_EQ(p->names, (std::vector<std::string>{"Depot", "Pass", "Mill"}));
    EXPECT_EQ(p->steps, (std::vector<int>{100, 250, 400}));
    // "./" in a value file belongs to the place that includes it.
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), s->findPath("Truck/Cab")->getComponent<Target>());
  }
}

// Loading carries on after a mistake, within a component and across scenes, so a content author
// sees all problems in one run.
TEST_F(ContentFixture, EveryErrorOfAPackIsListed) {
  write(
      {{"garage/pack.json", R"({"name": "garage", "scenes": {"A": "scenes/A.json", "B": "scenes/B.json"}})"},
       {"garage/scenes/A.json",
        R"({"objects": [{"name": "X", "layr": 1, "components": [{"type": "Probe", "count": "one", "speed": true}]}]})"},
       {"garage/scenes/B.json", R"({"objects": [{"name": "Y", "components": [{"type": "Nothing"}]}]})"}});
  // Any error makes the whole load return null; no partly usable pack comes back.
  EXPECT_FALSE(load());
  // Scene A contributes three: the unknown key "layr", a text for the integer count and a boolean
  // for the float speed. Scene B adds the unknown component type, which makes four.
  EXPECT_EQ(errors.size(), 4u) << errorText();
}

}  // namespace
}  // namespace snow::test

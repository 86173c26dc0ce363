// Copies of live objects and instances of a pack's prefabs: references, values, moments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/asset.h"
#include "platform/call_list.h"
#include "platform/component_type.h"
#include "platform/content/check_content.h"
#include "platform/content/content_pack.h"
#include "platform/log.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Builds small object trees in a scene, copies them or instances them from prefab files, and
// checks where every kind of reference ends up. References to objects inside the copied tree must
// lead to the copy's own objects, while those to objects outside it stay as they were. The Part
// component carries the references and records what it saw when it was created, which shows that
// fields and placement were set before that moment. The prefab tests write JSON into a temporary
// folder, load it as a pack and add the pack to the engine before instancing by name.
class Part;

/// A record holding a reference, kept in lists.
struct Seat {
  std::string name;
  Ref<Part> who;
  // Describing the reference here lets a copy reach it even inside Part's nested lists.
  static void describe(ClassBuilder<Seat>& b) { b.field("name", &Seat::name).field("who", &Seat::who); }
};

/// A component with a field of every reference kind, noting what it saw at its creation.
class Part : public Component {
 public:
  int value = 0;
  std::string label;
  Ref<SceneObject> peer;
  Ref<Transform> anchor;
  Ref<Part> partner;
  std::vector<Ref<Part>> list;
  Ref<Sprite> icon;
  CallList onUse;
  std::vector<std::vector<Seat>> rows;
  int used = 0;
  int creates = 0, activations = 0;
  // Holds the partner's path, or "null" when the reference was unset at creation.
  std::string partnerAtCreate;
  Vec3 positionAtCreate;

  // The snapshot is taken here because a check made after the copy returns could not tell whether
  // the values were set before or after creation.
  void onCreate() override {
    ++creates;
    partnerAtCreate = partner ? partner->sceneObject().path() : "null";
    positionAtCreate = transform().position();
  }
  void onActivate() override { ++activations; }
  void Use(int n) { used += n; }
  // The counters and snapshots are left out on purpose of the described fields: they are a record
  // of each instance's own life, so a copy's creates is expected to be 1 after its own creation.
  static void describe(ClassBuilder<Part>& b) {
    b.field("value", &Part::value)
        .field("label", &Part::label)
        .field("peer", &Part::peer)
        .field("anchor", &Part::anchor)
        .field("partner", &Part::partner)
        .field("list", &Part::list)
        .field("icon", &Part::icon)
        .field("onUse", &Part::onUse)
        .field("rows", &Part::rows)
        .operation("Use", &Part::Use);
  }
};

/// A class with its own check of its set-up.
class Gauge : public Component {
 public:
  // With these defaults, setting low alone to 2 is enough to fail the check below.
  float low = 0, high = 1;
  static void describe(ClassBuilder<Gauge>& b) {
    b.field("low", &Gauge::low).field("high", &Gauge::high).check([](const Gauge& g, std::vector<FieldProblem>& out) {
      if (g.low > g.high) out.push_back({"low", "is above high"});
    });
  }
};

class InstancingTest : public EngineFixture {
 protected:
  // The names given here are the "type" values that the prefab JSON uses.
  void registerComponents(ComponentRegistry& r) override {
    r.add<Part>("Part");
    r.add<Gauge>("Gauge");
  }

  /// Template/Child, with references inside the tree and out to `Outside`.
  SceneObject& makeTemplate() {
    SceneObject& outside = scene().createObject("Outside");
    Part& out = outside.addComponent<Part>();
    SceneObject& t = scene().createObject("Template");
    SceneObject& child = scene().createObject("Child", &t);
    // Switched off before its Part is added, so the copied child is inactive too and its onCreate
    // has not run.
    child.setActive(false);
    Part& inner = child.addComponent<Part>();
    Part& p = t.addComponent<Part>();
    p.value = 3;
    p.label = "mission";
    p.peer = &child;
    p.anchor = &child.transform();
    p.partner = &inner;
    // One reference inside the tree, one outside and one null: the three cases a copy must tell
    // apart, with order and length kept.
    p.list = {&inner, &out, nullptr};
    p.icon = &sprite;
    // The arguments are text and are turned into the int that Use takes. The different amounts, 2
    // and 5, show which target was called.
    p.onUse.calls = {BoundCall{&inner, engine->registry().typeOf<Part>().operation("Use"), {"2"}},
                     BoundCall{&out, engine->registry().typeOf<Part>().operation("Use"), {"5"}}};
    // The second row is empty, so a copy must keep empty inner lists as well.
    p.rows = {{Seat{"in", &inner}, Seat{"out", &out}}, {}};
    inner.peer = &outside;
    // A second Part on the same object, disabled, tests that a copy keeps both the component order
    // and the enabled flag. getComponent finds the first one, p.
    Part& off = t.addComponent<Part>();
    off.setEnabled(false);
    t.transform().setLocalPosition({1, 2, 3});
    return t;
  }

  // Belongs to the fixture and not to a tree, so copies share this same sprite.
  Sprite sprite{"Icon"};
};

TEST_F(InstancingTest, ACopyPointsIntoItselfAndKeepsReferencesOutside) {
  SceneObject& original = makeTemplate();
  SceneObject& list = scene().createObject("List");
  SceneObject& copy = scene().copy(original, &list);

  ASSERT_EQ(copy.transform().parent(), &list.transform());
  EXPECT_EQ(copy.path(), "List/Template");
  ASSERT_EQ(copy.transform().childCount(), 1);
  SceneObject& child = copy.transform().child(0)->sceneObject();
  EXPECT_FALSE(child.activeSelf());
  // The size is asserted, not just expected, because the lines below index into the list.
  auto parts = copy.getComponents<Part>();
  ASSERT_EQ(parts.size(), 2u);
  Part& p = *parts[0];
  EXPECT_FALSE(parts[1]->enabled());
  EXPECT_EQ(p.value, 3);
  EXPECT_EQ(p.label, "mission");
  EXPECT_EQ(p.peer.get(), &child);
  EXPECT_EQ(p.anchor.get(), &child.transform());
  Part* inner = child.getComponent<Part>();
  EXPECT_EQ(p.partner.get(), inner);
  SceneObject* outside = scene().find("Outside");
  ASSERT_EQ(p.list.size(), 3u);
  EXPECT_EQ(p.list[0].get(), inner);
  EXPECT_EQ(p.list[1].get(), outside->getComponent<Part>());
  EXPECT_FALSE(p.list[2]);
  EXPECT_EQ(p.icon.get(), &sprite);
  EXPECT_EQ(inner->peer.get(), outside);
  ASSERT_EQ(p.rows.size(), 2u);
  ASSERT_EQ(p.rows[0].size(), 2u);
  EXPECT_EQ(p.rows[0][0].name, "in");
  EXPECT_EQ(p.rows[0][0].who.get(), inner);
  EXPECT_EQ(p.rows[0][1].who.get(), outside->getComponent<Part>());
  EXPECT_TRUE(p.rows[1].empty());
  // Its creation already saw its references, set before any moment.
  EXPECT_EQ(p.creates, 1);
  EXPECT_EQ(p.partnerAtCreate, "List/Template/Child");
  EXPECT_EQ(inner->creates, 0);  // inactive, like the original's child

  // The copy's calls reach its own child with 2 and the shared outside Part with 5. The original's
  // child must stay at 0, which would fail if the call target still pointed into the original
  // tree.
  p.onUse.invoke(engine->log());
  EXPECT_EQ(inner->used, 2);
  EXPECT_EQ(outside->getComponent<Part>()->used, 5);
  EXPECT_EQ(original.getComponent<Part>()->partner->used, 0);
  EXPECT_EQ(original.getComponent<Part>()->peer.get(), &original.transform().child(0)->sceneObject());
}

TEST_F(InstancingTest, ACopyTakesLocalOrWorldPlacement) {
  SceneObject& original = makeTemplate();
  SceneObject& list = scene().createObject("List");
  list.transform().setLocalPosition({10, 0, 0});
  list.transform().setLocalScale({2, 2, 2});
  SceneObject& local = scene().copy(original, &list);
  // Local placement keeps the local x of 1 under the scaled parent: 10 + 2 * 1 = 12.
  EXPECT_NEAR(local.transform().position().x, 12, 1e-5);
  // Passing true keeps the world position instead, so the local x is worked back from the parent:
  // (1 - 10) / 2 = -4.5.
  SceneObject& world = scene().copy(original, &list, true);
  EXPECT_NEAR(world.transform().position().x, 1, 1e-5);
  EXPECT_NEAR(world.getComponent<Part>()->positionAtCreate.x, 1, 1e-5);  // placed before its first moment
  EXPECT_NEAR(world.transform().position().z, 3, 1e-5);
  EXPECT_NEAR(world.transform().localPosition().x, -4.5, 1e-5);
  SceneObject& root = scene().copy(original);
  EXPECT_EQ(root.transform().parent(), nullptr);
  EXPECT_NEAR(root.transform().position().y, 2, 1e-5);
}

TEST_F(InstancingTest, RebuildingAListInOneFrameLeavesNoStaleReference) {
  SceneObject& original = makeTemplate();
  // Copies of an inactive original start inactive, which is why each one is switched on after it
  // is made.
  original.setActive(false);
  SceneObject& list = scene().createObject("List");
  std::vector<Ref<Part>> old;
  for (int i = 0; i < 3; ++i) old.push_back(scene().copy(original, &list).getComponent<Part>());
  runFrames(1);
  // Twice in one frame, as a selection that rebuilds the list it was made from does.
  for (int round = 0; round < 2; ++round) {
    scene().destroyChildren(list);
    // Destroyed children leave the list at once, without waiting for the frame to end, so the new
    // copies get sibling indexes from 0 again.
    EXPECT_EQ(list.transform().childCount(), 0);
    for (int i = 0; i < 4; ++i) {
      SceneObject& c = scene().copy(original, &list);
      c.setActive(true);
      EXPECT_EQ(c.transform().siblingIndex(), i);
    }
  }
  runFrames(1);
  // After the frame has run, references to the destroyed copies test as null.
  for (const auto& r : old) EXPECT_FALSE(r);
  ASSERT_EQ(list.transform().childCount(), 4);
  for (Transform* t : list.transform().children()) {
    Part* p = t->sceneObject().getComponent<Part>();
    ASSERT_TRUE(p->partner);
    // Each partner must lie under its own copy, not under the template or a copy from the first
    // round.
    EXPECT_TRUE(p->partner->sceneObject().transform().isChildOf(*t));
  }
  // Four copies with two parts each, the outside one; the template is inactive.
  EXPECT_EQ(scene().findAll<Part>().size(), 4u * 2u + 1u);
}

TEST_F(InstancingTest, PooledCopiesAreCreatedOnceAndActivatedEachTime) {
  SceneObject& original = makeTemplate();
  SceneObject& copy = scene().copy(original);
  Part& p = *copy.getComponent<Part>();
  for (int i = 0; i < 3; ++i) {
    copy.setActive(false);
    runFrames(1);
    copy.setActive(true);
    runFrames(1);
  }
  EXPECT_EQ(p.creates, 1);
  // One activation from the copy itself plus one for each of the three rounds.
  EXPECT_EQ(p.activations, 4);
}

/// An engine whose content pack comes from files written by the test.
class PrefabTest : public InstancingTest {
 protected:
  // Writing the same path again replaces the file, which lets one test try several packs. The
  // unnamed stream closes at the end of its statement, so the text is on disk before a load reads
  // it.
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::path p = dir.path() / "garage" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::unique_ptr<ContentPack> load() {
    // Cleared so that errorText tells only of the latest load.
    errors.clear();
    return loadContentPack(dir.path() / "garage", engine->registry(), nullptr, errors);
  }
  /// What the content check prints for the whole folder.
  std::string check() {
    // Adds a minimal "app" pack beside "garage", then checks the parent folder that holds both.
    std::filesystem::create_directories(dir.path() / "app");
    std::ofstream(dir.path() / "app" / "pack.json") << R"({"name": "app"})";
    std::ostringstream out;
    checkContent(dir.path(), engine->registry(), out, engine.get());
    return out.str();
  }
  std::string errorText() const {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
  }
  std::vector<ContentError> errors;
};

// Paths are relative to the object that holds the component: "." is the decal itself and "./Quad"
// its child. The field's type decides what is found there, so peer gets the object and partner
// gets the Part on it.
constexpr const char* kDecal = R"({"name": "Decal", "position": [0, 1, 0],
  "components": [{"type": "Part", "value": 7, "partner": "./Quad", "peer": ".", "onUse": [{"target": "./Quad", "op": "Use", "args": [1]}]}],
  "children": [{"name": "Quad", "components": [{"type": "Part", "label": "quad"}]}]})";

TEST_F(PrefabTest, APrefabIsInstancedByNameUnderAParent) {
  write("pack.json", R"({"name": "garage", "prefabs": {"TexturePainter-Instances/DecalEntity": "shared/decal.json"}})");
  write("shared/decal.json", kDecal);
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  // The engine takes over the pack, and its prefabs can be instanced by name from here on.
  engine->scenes().addPack(std::move(pack));
  SceneObject& box = scene().createObject("Box");
  box.transform().setLocalPosition({0, 0, 5});
  std::vector<SceneObject*> made;
  for (int i = 0; i < 500; ++i) made.push_back(scene().instantiate("TexturePainter-Instances/DecalEntity", &box));
  ASSERT_EQ(box.transform().childCount(), 500);
  // The first and last of the 500 stand for the rest.
  for (int i : {0, 499}) {
    SceneObject& d = *made[static_cast<std::size_t>(i)];
    EXPECT_EQ(d.transform().siblingIndex(), i);
    Part& p = *d.getComponent<Part>();
    EXPECT_EQ(p.value, 7);
    EXPECT_EQ(p.peer.get(), &d);
    EXPECT_EQ(p.partner.get(), d.transform().child(0)->sceneObject().getComponent<Part>());
    EXPECT_EQ(p.partnerAtCreate, "Box/Decal/Quad");
    EXPECT_NEAR(d.transform().position().y, 1, 1e-6);
    // The prefab's position is local to the box: y is 0 + 1 and z is 5 + 0.
    EXPECT_NEAR(d.transform().position().z, 5, 1e-6);
    p.onUse.invoke(engine->log());
    // Exactly 1 shows that each instance calls its own Quad; a shared target would have reached 2
    // on the second pass.
    EXPECT_EQ(p.partner->used, 1);
  }
  // An unknown name gives null and a log message, not an exception.
  EXPECT_EQ(scene().instantiate("Nothing", &box), nullptr);
  EXPECT_TRUE(logHas("no content pack has a prefab named \"Nothing\""));
}

TEST_F(PrefabTest, BadPrefabEntriesAreContentErrors) {
  write("pack.json", R"({"name": "garage", "prefabs": {"A": "shared/missing.json", "B": 3, "C": "shared/bad.json"}})");
  write("shared/bad.json", R"({"name": "Bad", "components": [{"type": "Part", "partner": "./Nope"}]})");
  // One failed load reports all three bad entries, so an early error does not hide later ones.
  EXPECT_FALSE(load());
  std::string text = errorText();
  EXPECT_NE(text.find("pack.json: prefabs.A: prefab file \"shared/missing.json\" not found"), std::string::npos)
      << text;
  EXPECT_NE(text.find("prefabs.B: expected an object file path, got 3"), std::string::npos) << text;
  EXPECT_NE(text.find("shared/bad.json: Bad: Part.partner: no object at \"./Nope\""), std::string::npos) << text;
  write("pack.json", R"({"name": "garage", "prefabs": {"G": "shared/gauge.json"}})");
  write("shared/gauge.json",
        R"({"name": "Gauge", "children": [{"name": "Needle", "components": [{"type": "Gauge", "low": 2}]}]})");
  // Loading succeeds although low is 2 and high is 1: the class's own check is reported by the
  // content check, with the path of the nested object.
  ASSERT_TRUE(load()) << errorText();
  EXPECT_NE(check().find("garage/shared/gauge.json: Gauge/Needle: Gauge.low: is above high"), std::string::npos)
      << check();
  // An array in place of the name-to-file object fails the whole load.
  write("pack.json", R"({"name": "garage", "prefabs": []})");
  EXPECT_FALSE(load());
  EXPECT_NE(errorText().find("prefabs: expected {"), std::string::npos) << errorText();
}

}  // namespace
}  // namespace snow::test

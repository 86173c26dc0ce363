// An asset kind the platform does not know, registered by game code as it registers its
// components, is read, checked, finished and named by scenes like the engine's own kinds.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/asset_type.h"
#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

// A road sign: its text, its height and the picture file of its board.
class Signpost : public Asset {
 public:
  using Asset::Asset;
  std::string text;
  float height = 2;
  std::string board;
  // Not declared in describe, so content cannot set it and readAssetText does not print it.
  std::uintmax_t boardBytes = 0;  // what the finish step read
  // Three layers of checking meet here: rules look at one field, check sees the whole object and
  // adds its own problems, and finish may go to the pack's files.
  static void describe(ClassBuilder<Signpost>& b) {
    b.field("text", &Signpost::text, rule::nonEmpty())
        .field("height", &Signpost::height, rule::range(0.5, 10))
        .field("board", &Signpost::board)
        .check([](const Signpost& s, std::vector<FieldProblem>& problems) {
          // The first string names the field, which puts the message under signposts.North.text.
          // "Mountain to Field and back again" has 32 characters and is refused; "Mountain
          // Village" has 16 and passes.
          if (s.text.size() > 24) problems.push_back({"text", "longer than a sign holds (24 letters)"});
        })
        .finish([](Signpost& s, AssetFinish& f) {
          // Gives no path when the board cannot be resolved to a pack file; there is then nothing
          // to measure, so the step ends.
          auto path = f.packFile("board", s.board, "board picture");
          if (!path) return;
          std::error_code ec;
          // The overload with an error code does not throw for a missing file. It returns the
          // largest uintmax_t instead, so failure must be judged by ec and not by boardBytes.
          s.boardBytes = std::filesystem::file_size(*path, ec);
          if (ec) f.fail("board", "board picture \"" + s.board + "\" is not in the pack");
        });
  }
};

class SignpostStand : public Component {
 public:
  Ref<Signpost> sign;
  static void describe(ClassBuilder<SignpostStand>& b) { b.field("sign", &SignpostStand::sign, rule::required()); }
};

void registerSignposts(ComponentRegistry& r) {
  // The three strings are the kind's name in messages such as "not a Signpost", its key in the
  // assets file, and the noun in "no signpost named".
  r.assets().add<Signpost>("Signpost", "signposts", "signpost");
  r.add<SignpostStand>("SignpostStand");
}

class GameAssetKindTest : public ContentFixture {
 protected:
  void registerComponents(ComponentRegistry& r) override {
    // Keeps the base fixture's classes; the signposts come on top of them.
    ContentFixture::registerComponents(r);
    registerSignposts(r);
  }
  void SetUp() override {
    ContentFixture::SetUp();
    write("garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})");
    // Eight bytes that are no real picture: only the size is read, and the first test expects 8.
    // No south.png is written, which the finish case relies on.
    write("garage/boards/north.png", "12345678");
  }
  // signs is the inside of the signposts object, without its braces, and named goes between quotes
  // unescaped, so it has to be a plain name. The sprite Arrow is in each file written here, to
  // give the wrong-kind case something to name.
  void writeSigns(const std::string& signs, const std::string& named) {
    write("garage/assets.json", R"({"sprites": {"Arrow": {}}, "signposts": {)" + signs + "}}");
    write("garage/scenes/S.json",
          R"({"objects": [{"name": "Sign", "components": [{"type": "SignpostStand", "sign": ")" + named + R"("}]}]})");
  }
};

TEST_F(GameAssetKindTest, LoadsIsFinishedAndIsNamedByAScene) {
  writeSigns(R"("North": {"text": "Mountain Village", "height": 3, "board": "boards/north.png"})", "North");
  auto pack = load();
  ASSERT_TRUE(pack) << errorText();
  Signpost* north = pack->assets().find<Signpost>("North");
  ASSERT_TRUE(north);
  EXPECT_EQ(north->text, "Mountain Village");
  EXPECT_FLOAT_EQ(north->height, 3);
  EXPECT_EQ(north->boardBytes, 8u);
  // Printed with its declared fields, as scripts print the engine's kinds.
  const AssetType* kind = engine->registry().assets().typeOf(*north);
  ASSERT_TRUE(kind);
  // height prints as 3, not 3.000000, and the fields come in the order of describe.
  EXPECT_EQ(readAssetText(*kind, *north), "{text: Mountain Village, height: 3, board: boards/north.png}");

  auto scene = build(*pack, "S");
  SignpostStand* stand = scene->findPath("Sign")->getComponent<SignpostStand>();
  ASSERT_TRUE(stand);
  // Compares addresses: the scene refers to the pack's own asset, not to a copy of it.
  EXPECT_EQ(stand->sign.get(), north);
}

// Its fields' rules, its check and its finish report with file, asset and field; a scene naming
// it gets the messages the engine's kinds give.
TEST_F(GameAssetKindTest, ItsProblemsAreNamedLikeTheEngineKinds) {
  // signs and named go to writeSigns; expected is the full list of messages in order, assets file
  // before scene.
  struct Case {
    const char* name;
    std::string signs, named;
    std::vector<std::string> expected;
  };
  const std::string kAssets = "garage/assets.json: ", kScene = "garage/scenes/S.json: Sign: SignpostStand.sign: ";
  // The first three signs break one thing each and keep the rest valid, so one assets message is
  // followed by one from the scene that names the broken sign. In the last two the sign is fine
  // and only the scene's reference is wrong.
  const Case cases[] = {
      {"a rule",
       R"("North": {"text": "Field", "height": 20, "board": "boards/north.png"})",
       "North",
       {kAssets + "signposts.North.height: 20 is above the maximum, 10",
        kScene + "the signpost \"North\" has errors of its own"}},
      {"its check",
       R"("North": {"text": "Mountain to Field and back again", "board": "boards/north.png"})",
       "North",
       {kAssets + "signposts.North.text: longer than a sign holds (24 letters)",
        kScene + "the signpost \"North\" has errors of its own"}},
      {"its finish",
       R"("North": {"text": "Field", "board": "boards/south.png"})",
       "North",
       {kAssets + "signposts.North.board: board picture \"boards/south.png\" is not in the pack",
        kScene + "the signpost \"North\" has errors of its own"}},
      {"a name no sign has",
       R"("North": {"text": "Field", "board": "boards/north.png"})",
       "West",
       {kScene + "no signpost named \"West\""}},
      {"an asset of another kind",
       R"("North": {"text": "Field", "board": "boards/north.png"})",
       "Arrow",
       {kScene + "asset \"Arrow\" is a Sprite, not a Signpost"}},
  };
  // Both files are rewritten for each case and the whole list is compared, so a message left over
  // from the case before would fail the next one.
  for (const Case& c : cases) {
    writeSigns(c.signs, c.named);
    EXPECT_FALSE(load()) << c.name;
    std::vector<std::string> texts;
    for (const ContentError& e : errors) texts.push_back(e.text());
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

// A pack without the kind's registration does not know its key.
TEST_F(ContentFixture, AKindNotRegisteredIsAnUnknownKeyOfTheAssetsFile) {
  // This test runs on the base fixture, where registerSignposts is not called. The scenes are
  // empty so that no reference adds a second error.
  write("garage/pack.json", R"({"name": "garage", "scenes": {}, "assets": ["assets.json"]})");
  write("garage/assets.json", R"({"signposts": {"North": {"text": "Field"}}})");
  expectOnlyError("garage/assets.json: signposts: unknown key");
}

TEST(GameAssetKindRegistry, AKindCannotTakeAnotherKindsNameKeyOrClass) {
  ComponentRegistry r;
  // Needed for the second refusal below, which expects "sprites" to be held by Sprite.
  registerPlatformAssetKinds(r.assets());
  r.assets().add<Signpost>("Signpost", "signposts", "signpost");
  // Turns the outcome into text. Only std::logic_error is caught, so another exception type would
  // fail the test instead of passing as a refusal.
  auto refused = [&](auto add) -> std::string {
    try {
      add();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "accepted";
  };
  // The class is a duplicate in all three calls, yet the name is reported here and the key in the
  // next call: both are looked at before the class.
  EXPECT_EQ(refused([&] { r.assets().add<Signpost>("Signpost", "signs", "sign"); }),
            "asset kind Signpost registered twice");
  EXPECT_EQ(refused([&] { r.assets().add<Signpost>("RoadSign", "sprites", "road sign"); }),
            "asset kind RoadSign takes the assets-file key \"sprites\" of Sprite");
  // RoadSign was refused a moment ago and is not called a duplicate now, so a refused add leaves
  // no name behind.
  EXPECT_EQ(refused([&] { r.assets().add<Signpost>("RoadSign", "roadSigns", "road sign"); }),
            "asset kind RoadSign is the class of Signpost already");
}

}  // namespace
}  // namespace snow::test

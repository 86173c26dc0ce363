/*
 * Checks that rules on a field (required, not empty, within bounds, one of a list) are enforced on
 * load, with one error naming the object and field. sceneWith() builds a scene around the fields
 * of a Rules component; ConstraintTest loads it once with the rules met, then once per RuleCase
 * with one broken. The opening characters of a case's text decide whether it replaces the good
 * fields, adds to them or swaps the quest record.
 */
#include <gtest/gtest.h>

#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

const char* kPack = R"({"name": "garage", "scenes": {"S": "scenes/S.json"}})";
// Every constraint met; each case changes one field.
const std::string kFields = R"("target": "B", "list": [1, 2], "icon": "Knob")";

std::string sceneWith(const std::string& rules) {
  // A comma already stands before the inserted fields, so an empty text would give a JSON syntax
  // error instead of a rule error. B is the object the references name, and R carries a record
  // nested in a list.
  return R"({"objects": [{"name": "A", "components": [{"type": "Rules", )" + rules +
         R"(}]}, {"name": "B", "components": [{"type": "Target"}]}, {"name": "R", "components": [
         {"type": "MissionRunner", "QuestList": [{"QuestName": "Logs", "StartingPoint": "B"}]}]}]})";
}

struct RuleCase {
  const char* name;
  std::string fields;  // replaces kFields, or adds to it when it starts with ','
  std::string expected;
};

class ConstraintTest : public ContentFixture, public ::testing::WithParamInterface<RuleCase> {};

// Runs without a parameter, so it must not call GetParam().
TEST_F(ConstraintTest, MetConstraintsLoad) {
  write({{"garage/pack.json", kPack}, {"garage/scenes/S.json", sceneWith(kFields)}});
  EXPECT_TRUE(load()) << errorText();
}

TEST_P(ConstraintTest, BrokenConstraintIsNamed) {
  const std::string& f = GetParam().fields;
  // A "QUEST:" case swaps the whole quest record for the text after those six characters; the
  // position found in one copy of the scene fits the other because both are built alike. A text
  // such as , "price": 101 is added to kFields, and one with no leading comma stands in for them,
  // which is how a field gets left out.
  std::string scene = f.rfind("QUEST:", 0) == 0
                          ? sceneWith(kFields).replace(
                                sceneWith(kFields).find(R"({"QuestName")"),
                                std::string_view(R"({"QuestName": "Logs", "StartingPoint": "B"})").size(), f.substr(6))
                          : sceneWith(f[0] == ',' ? kFields + f : f);
  write({{"garage/pack.json", kPack}, {"garage/scenes/S.json", scene}});
  EXPECT_FALSE(load());
  // Leaves the test when the list is empty, before errors[0] is read.
  ASSERT_EQ(errors.size(), 1u) << errorText();
  EXPECT_EQ(errors[0].text(), "garage/scenes/S.json: " + GetParam().expected);
}

// Left out and null are told apart: "not set" for the one, "null" for the other.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConstraintTest,
    ::testing::Values(
        RuleCase{"RequiredReferenceLeftOut", R"("list": [1], "icon": "Knob")",
                 "A: Rules.target: required, but not set"},
        RuleCase{"RequiredReferenceNull", R"("target": null, "list": [1], "icon": "Knob")",
                 "A: Rules.target: required, but null"},
        RuleCase{"RequiredAssetNull", R"("target": "B", "list": [1], "icon": null)",
                 "A: Rules.icon: required, but null"},
        RuleCase{"RequiredElementNull", R"(, "targets": ["B", null])", "A: Rules.targets[1]: required, but null"},
        RuleCase{"NonEmptyListEmpty", R"("target": "B", "list": [], "icon": "Knob")",
                 "A: Rules.list: must not be empty"},
        RuleCase{"NonEmptyListLeftOut", R"("target": "B", "icon": "Knob")", "A: Rules.list: required, but not set"},
        RuleCase{"ElementBelowMinimum", R"("target": "B", "list": [1, 0], "icon": "Knob")",
                 "A: Rules.list[1]: 0 is below the minimum, 1"},
        RuleCase{"AboveMaximum", R"(, "price": 101)", "A: Rules.price: 101 is above the maximum, 100"},
        RuleCase{"BelowMinimum", R"(, "price": -1)", "A: Rules.price: -1 is below the minimum, 0"},
        RuleCase{"FloatAboveMaximum", R"(, "ratio": 1.5)", "A: Rules.ratio: 1.5 is above the maximum, 1"},
        RuleCase{"EmptyText", R"(, "name": "")", "A: Rules.name: must not be empty"},
        RuleCase{"NotOneOf", R"(, "kind": "c")", "A: Rules.kind: \"c\" is not one of a, b"},
        RuleCase{"RequiredInRecordLeftOut", R"(QUEST:{"QuestName": "Logs"})",
                 "R: MissionRunner.QuestList[0].StartingPoint: required, but not set"},
        RuleCase{"RequiredInRecordNull", R"(QUEST:{"QuestName": "Logs", "StartingPoint": null})",
                 "R: MissionRunner.QuestList[0].StartingPoint: required, but null"},
        RuleCase{"BoundInRecord", R"(QUEST:{"QuestName": "Logs", "StartingPoint": "B", "Price": -5})",
                 "R: MissionRunner.QuestList[0].Price: -5 is below the minimum, 0"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace snow::test

/*
 * Feeds the pack loader one mistake at a time and compares the whole text of the error it reports:
 * the file, the place in it, and a hint where there is one. kGood is a pack that loads; a BadCase
 * lists files to write over it and the message wanted. The helpers probe(), scene() and lamp()
 * build a replacement scene file, and plus() adds further files to it. The single test writes both
 * sets, loads, and wants exactly one error, so a case must break one thing without upsetting
 * whatever depends on it.
 */
#include <gtest/gtest.h>

#include "tests/platform/content/content_fixture.h"

namespace snow::test {
namespace {

// A pack that loads cleanly; each case below breaks one thing in it.
const Files kGood = {
    {"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})"},
    {"garage/assets.json", R"({"sprites": {"Icon": {}}, "audioClips": {"Click": {}}})"},
    {"garage/shared/lamp.json",
     R"({"name": "Lamp", "children": [{"name": "Bulb", "components": [{"type": "Target"}]}]})"},
    {"garage/scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
        {"name": "B", "components": [{"type": "Target"}]}, {"name": "Ui", "rect": {}}]})"},
};

/// The scene with `fields` on A's Probe.
Files probe(const std::string& fields) {
  // A's Probe opens on the first line of the file, so the columns in errors can be counted: 60
  // characters come before the fields, and in NulInsideAText 11 more come before the NUL, which
  // puts it at column 72. The fields must not be empty, since a comma already stands before them.
  // B has a Target and a plain transform, while Ui has a rect and no Target, so the reference
  // cases can point at an object that fits or at one that does not.
  return {{"garage/scenes/S.json",
           R"({"objects": [{"name": "A", "components": [{"type": "Probe", )" + fields +
               R"(}]}, {"name": "B", "components": [{"type": "Target"}]}, {"name": "Ui", "rect": {}}]})"}};
}
/// The scene holding just `objects`.
Files scene(const std::string& objects) { return {{"garage/scenes/S.json", R"({"objects": [)" + objects + "]}"}}; }
/// The scene including the lamp as "Lamp", with `keys` added to the include.
Files lamp(const std::string& keys) {
  // The comma goes in only together with keys: lamp("") would otherwise end in a trailing comma
  // and fail as a syntax error before the include is looked at. Override paths given through the
  // keys start at the included root, written as a dot, so ./Bulb shows up in the messages as
  // Lamp/Bulb.
  return scene(R"({"include": "shared/lamp.json", "name": "Lamp")" + (keys.empty() ? "" : ", " + keys) + "}");
}
// The first set comes by value, so adding to it leaves the caller's own set as it was, and calls
// can be nested inside the table below.
Files plus(Files a, const Files& b) {
  // Assignment lets b win: a path found in both sets ends up with b's text, where insert() would
  // keep a's. ErrorInsideIncludedFile pairs lamp("") with a lamp.json whose Bulb has the field
  // hitz; it needs both, because the scene in kGood does not include the lamp.
  for (const auto& [k, v] : b) a[k] = v;
  return a;
}

// Paths in the file set start at the content folder, with the pack's own folder garage in front;
// paths inside the JSON, such as shared/lamp.json, start at the pack folder instead.
struct BadCase {
  // Becomes part of the test's name, so it must be unique among the cases and hold just letters,
  // digits and underscores.
  const char* name;
  // Whole files, not patches: each replaces the kGood file of the same path or is added beside the
  // rest. A text with a NUL byte in it must be built with its length, as in std::string("123\0",
  // 4); the constructor without a length stops at the first NUL, and the case would then test a
  // good file.
  Files files;
  // Compared in full, so a changed wording, column or suggestion in the loader fails here. The
  // file named is the one that holds the mistake: BadElementInValueInclude names shared/list.json,
  // though the object and field are those that use it, A: Probe.steps[1]. OverrideUnknownField
  // names the scene, where the override is written, and not lamp.json.
  std::string expected;
};

// WithParamInterface adds the parameter alone, as ContentFixture already brings the test base
// class; TestWithParam would bring a second one.
class ContentErrorTest : public ContentFixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrorTest, NamesFileObjectAndField) {
  // Each case starts from the full good pack, so files it does not mention keep their good text.
  // The Probe in kGood's scene sets no fields and so uses neither Icon nor Click; that is why a
  // case can rewrite assets.json, or leave it out of pack.json as MissingSceneFile does, and still
  // raise just its own error.
  write(kGood);
  // Must come second: written first, a case's files would be overwritten by those of kGood and the
  // mistake would be lost.
  write(GetParam().files);
  // The result and the error list are checked apart, so a load that reports the error but still
  // succeeds fails the test too.
  EXPECT_FALSE(load());
  // One mistake must give one error, with no further complaints from fields or scenes that depend
  // on the broken part. ASSERT rather than EXPECT leaves the test when the list is empty, before
  // errors[0] is read, and errorText() then shows what was reported instead.
  ASSERT_EQ(errors.size(), 1u) << errorText();
  EXPECT_EQ(errors[0].text(), GetParam().expected);
}

// For mistakes written in the scene file itself; a case whose mistake sits in pack.json, an assets
// file or an included file spells out that path. The prefix already ends in a colon and a space.
// What follows it is a line and column when the text cannot be parsed, and mostly the object's
// path when it can.
const std::string kS = "garage/scenes/S.json: ";

// Lines and columns count from 1: in SyntaxError the third line has four spaces and 13 more
// characters before the refused brace, hence column 18. A duplicate key is placed at the start of
// its second use, which in DuplicateKey comes after 27 characters, and NumberOverflow at the
// number's first digit. These columns move when the text built by scene() or probe() changes.
// Indexes in brackets count from 0 but call arguments from 1, so "two" in [1, "two"] is steps[1],
// while "loud" in ["hi", "loud"] is argument 2.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentErrorTest,
    ::testing::Values(
        // --- files ---
        BadCase{
            "SyntaxError",
            {{"garage/scenes/S.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
            kS + "line 3, column 18: syntax error while parsing object key - unexpected '}'; expected string literal"},
        // Nothing but whitespace may follow a document; the parser alone stops at a NUL byte.
        BadCase{"NulAndGarbageAfterTheScene",
                {{"garage/scenes/S.json", std::string("{\"objects\": []}\n\0\0garbage", 25)}},
                kS + "line 2, column 1: a NUL byte after the document (only whitespace may follow it)"},
        BadCase{"NulAfterANumber",
                plus(probe(R"("count": {"$include": "shared/n.json"})"),
                     {{"garage/shared/n.json", std::string("123\0", 4)}}),
                "garage/shared/n.json: line 1, column 4: a NUL byte after the document (only whitespace may follow "
                "it)"},
        BadCase{"NulAfterThePackFile",
                {{"garage/pack.json",
                  std::string(R"({"name": "garage", "scenes": {"S": "scenes/S.json"}, "assets": ["assets.json"]})") +
                      std::string("\0{}", 3)}},
                "garage/pack.json: line 1, column 80: a NUL byte after the document (only whitespace may follow it)"},
        BadCase{"NulAfterAnAssetsFile",
                {{"garage/assets.json",
                  std::string(R"({"sprites": {"Icon": {}}, "audioClips": {"Click": {}}})") + std::string(" \0x", 3)}},
                "garage/assets.json: line 1, column 56: a NUL byte after the document (only whitespace may follow "
                "it)"},
        BadCase{"NulAfterAMeshFile",
                {{"garage/assets.json", R"({"sprites": {"Icon": {}}, "audioClips": {"Click": {}},
                    "meshes": {"M": {"file": "m.json"}}})"},
                 {"garage/m.json",
                  std::string(R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 2]})") +
                      std::string("\0\1\2", 3)}},
                "garage/m.json: line 1, column 73: a NUL byte after the document (only whitespace may follow it)"},
        BadCase{"NulInsideAText", probe(std::string(R"("label": "a)") + std::string("\0", 1) + "b\""),
                kS + "line 1, column 72: a NUL byte, which JSON does not allow (a text writes it \\u0000)"},
        BadCase{"NulInsideTheDocument",
                {{"garage/scenes/S.json", std::string("{\"objects\": \0[]}", 16)}},
                kS + "line 1, column 13: a NUL byte, which JSON does not allow (a text writes it \\u0000)"},
        BadCase{"TextAfterTheDocument",
                {{"garage/scenes/S.json", "{\"objects\": []}\n  // end\n"}},
                kS + "line 2, column 3: syntax error while parsing value - invalid literal; last read: '\"objects\": "
                     "[]}<U+000A>  /'; expected end of input"},
        BadCase{"SecondDocument",
                {{"garage/scenes/S.json", "{\"objects\": []}\n{\"objects\": []}"}},
                kS + "line 2, column 1: syntax error while parsing value - unexpected '{'; expected end of input"},
        BadCase{"NumberOverflow", probe("\n  \"speed\": 1e999"),
                kS + "line 2, column 12: number overflow parsing '1e999'"},
        BadCase{"DuplicateKey", scene(R"({"name": "A", "name": "B"})"),
                kS + "line 1, column 28: duplicate key \"name\" in \"objects\""},
        BadCase{"DuplicateSceneName",
                {{"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json", "S": "scenes/S.json"}})"}},
                "garage/pack.json: line 1, column 53: duplicate key \"S\" in \"scenes\""},
        BadCase{"MissingSceneFile",
                {{"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/Missing.json"}})"}},
                "garage/pack.json: scenes.S: scene file \"scenes/Missing.json\" not found"},
        BadCase{"MissingAssetsFile",
                {{"garage/pack.json", R"({"name": "garage", "assets": ["nope.json"]})"}},
                "garage/pack.json: assets[0]: assets file \"nope.json\" not found"},
        BadCase{"UnknownPackKey",
                {{"garage/pack.json", R"({"name": "garage", "scene": {}})"}},
                "garage/pack.json: scene: unknown key (did you mean \"scenes\"?)"},
        BadCase{"NoObjects", {{"garage/scenes/S.json", "{}"}}, kS + "missing \"objects\""},
        // --- objects ---
        BadCase{"UnknownObjectKey", scene(R"({"name": "A", "postion": [0, 0, 0]})"),
                kS + "A: postion: unknown key (did you mean \"position\"?)"},
        BadCase{"UnknownRectKey", scene(R"({"name": "Ui", "rect": {"pivt": [0, 0]}})"),
                kS + "Ui: rect.pivt: unknown key (did you mean \"pivot\"?)"},
        BadCase{"LayerOutOfRange", scene(R"({"name": "A", "layer": 40})"),
                kS + "A: layer: 40 is out of range (0 to 31)"},
        BadCase{"MissingName", scene(R"({"tag": "x"})"), kS + "(unnamed): name: missing \"name\""},
        BadCase{"SlashInName", scene(R"({"name": "A/B"})"),
                kS + "A/B: name: an object's name cannot contain '/' (paths use it)"},
        BadCase{"BadRectValue", scene(R"({"name": "Ui", "rect": {"size": [1, "x"]}})"),
                kS + "Ui: rect.size: expected [x, y], got [1,\"x\"] (expected a number, got \"x\")"},
        // --- components and fields ---
        BadCase{"UnknownType", scene(R"({"name": "A", "components": [{"type": "Prob"}]})"),
                kS + "A: Prob: unknown component type (did you mean \"Probe\"?)"},
        BadCase{"UnknownFieldClose", scene(R"({"name": "B", "components": [{"type": "Target", "hitz": 1}]})"),
                kS + "B: Target.hitz: unknown field (did you mean \"hits\"?)"},
        BadCase{"UnknownFieldListed", scene(R"({"name": "B", "components": [{"type": "Target", "zzzzzz": 1}]})"),
                kS + "B: Target.zzzzzz: unknown field (fields: hits)"},
        BadCase{"IntFromText", probe(R"("count": "x")"), kS + "A: Probe.count: expected a whole number, got \"x\""},
        BadCase{"IntWithFraction", probe(R"("count": 2.5)"), kS + "A: Probe.count: expected a whole number, got 2.5"},
        BadCase{"IntOutOfRange", probe(R"("count": 3000000000)"),
                kS + "A: Probe.count: 3000000000 is out of range (-2147483648 to 2147483647)"},
        BadCase{"FloatFromText", probe(R"("speed": "fast")"), kS + "A: Probe.speed: expected a number, got \"fast\""},
        BadCase{"BoolFromNumber", probe(R"("flag": 1)"), kS + "A: Probe.flag: expected true or false, got 1"},
        BadCase{"TextFromNumber", probe(R"("label": 3)"), kS + "A: Probe.label: expected text, got 3"},
        BadCase{"ShortVector", probe(R"("size": [1])"), kS + "A: Probe.size: expected [x, y], got [1]"},
        BadCase{"BadHexColour", probe(R"("tint": "#12345")"),
                kS + "A: Probe.tint: expected [r, g, b], [r, g, b, a] or \"#RRGGBB\", got \"#12345\""},
        BadCase{"ColourOutOfRange", probe(R"("tint": [2, 0, 0])"),
                kS + "A: Probe.tint: colour parts go from 0 to 1, got [2,0,0]"},
        BadCase{"UnknownEnumName", probe(R"("mode": "Walk")"),
                kS + "A: Probe.mode: unknown value \"Walk\" (one of Idle, Run, Stop)"},
        BadCase{"BadArrayElement", probe(R"("steps": [1, "two"])"),
                kS + "A: Probe.steps[1]: expected a whole number, got \"two\""},
        BadCase{"NotAnArray", probe(R"("steps": 3)"), kS + "A: Probe.steps: expected an array, got 3"},
        // --- references ---
        BadCase{"MissingChild", probe(R"("other": "A/Nope")"),
                kS + "A: Probe.other: no object at \"A/Nope\" (no child \"Nope\" under \"A\")"},
        BadCase{"MissingRoot", probe(R"("other": "Nope")"),
                kS + "A: Probe.other: no object at \"Nope\" (no root object \"Nope\")"},
        BadCase{"TargetLacksComponent", probe(R"("target": "Ui")"), kS + "A: Probe.target: \"Ui\" has no Target"},
        BadCase{"TargetLacksNamedComponent", probe(R"("targets": ["B:BigTarget"])"),
                kS + "A: Probe.targets[0]: \"B\" has no BigTarget"},
        BadCase{"UnknownTypeInReference", probe(R"("target": "B:Nope")"),
                kS + "A: Probe.target: unknown component type \"Nope\" in \"B:Nope\""},
        BadCase{"NamedComponentDoesNotFit", probe(R"("target": "A:Probe")"),
                kS + "A: Probe.target: Probe on \"A\" is not a Target"},
        BadCase{"RectTransformNeeded", probe(R"("panel": "B")"),
                kS + "A: Probe.panel: \"B\" has a plain transform; this field needs a RectTransform"},
        BadCase{"NoSuchAsset", probe(R"("icon": "Nope")"), kS + "A: Probe.icon: no sprite named \"Nope\""},
        BadCase{"AssetOfAnotherKind", probe(R"("icon": "Click")"),
                kS + "A: Probe.icon: asset \"Click\" is a AudioClip, not a Sprite"},
        // --- call lists ---
        BadCase{"UnknownOperation", probe(R"("onFire": [{"target": "B", "op": "Hti"}])"),
                kS + "A: Probe.onFire[0]: no component on \"B\" has an operation \"Hti\""},
        BadCase{"UnknownOperationOfNamedType", probe(R"("onFire": [{"target": "B:Target", "op": "Hti"}])"),
                kS + "A: Probe.onFire[0]: Target has no operation \"Hti\" (operations: Hit, SetLevel, Say)"},
        BadCase{"TooManyArguments", probe(R"("onFire": [{"target": "B", "op": "Hit", "args": ["1", "2"]}])"),
                kS + "A: Probe.onFire[0]: Hit takes 1 argument(s), got 2"},
        BadCase{"MissingArguments", probe(R"("onFire": [{"target": "B", "op": "Say"}])"),
                kS + "A: Probe.onFire[0]: Say takes 2 argument(s), got 0"},
        BadCase{"ArgumentOfWrongKind", probe(R"("onFire": [{"target": "B", "op": "Say", "args": ["hi", "loud"]}])"),
                kS + "A: Probe.onFire[0]: argument 2 of Say: \"loud\" is not true or false"},
        BadCase{"UnknownCallKey", probe(R"("onFire": [{"target": "B", "op": "Hit", "arg": ["1"]}])"),
                kS + "A: Probe.onFire[0].arg: unknown key (did you mean \"args\"?)"},
        // --- includes ---
        BadCase{"MissingInclude", scene(R"({"include": "shared/none.json", "name": "Lamp"})"),
                kS + "Lamp: include: included file \"shared/none.json\" not found"},
        BadCase{"IncludeOutsidePack", scene(R"({"include": "../app/x.json", "name": "Lamp"})"),
                kS + "Lamp: include: included file \"../app/x.json\" is not a path inside the pack folder"},
        BadCase{"UnknownIncludeKey", lamp(R"("components": [])"), kS + "Lamp: components: unknown key"},
        BadCase{"IncludeCycle",
                plus(scene(R"({"include": "shared/a.json", "name": "Loop"})"),
                     {{"garage/shared/a.json", R"({"name": "A", "children": [{"include": "shared/b.json"}]})"},
                      {"garage/shared/b.json", R"({"name": "B", "children": [{"include": "shared/a.json"}]})"}}),
                "garage/shared/b.json: Loop/B/(include shared/a.json): include: include cycle: shared/a.json -> "
                "shared/b.json -> shared/a.json"},
        BadCase{
            "ErrorInsideIncludedFile",
            plus(
                lamp(""),
                {{"garage/shared/lamp.json",
                  R"({"name": "Lamp", "children": [{"name": "Bulb", "components": [{"type": "Target", "hitz": 1}]}]})"}}),
            "garage/shared/lamp.json: Lamp/Bulb: Target.hitz: unknown field (did you mean \"hits\"?)"},
        BadCase{"OverridePathMissing",
                lamp(R"("overrides": [{"path": "./Bulp", "type": "Target", "field": "hits", "value": 1}])"),
                kS + "Lamp: overrides.path: no object at \"./Bulp\" (no child \"Bulp\" under \"Lamp\")"},
        BadCase{"OverrideUnknownField",
                lamp(R"("overrides": [{"path": "./Bulb", "type": "Target", "field": "hitz", "value": 1}])"),
                kS + "Lamp/Bulb: Target.hitz: unknown field (did you mean \"hits\"?)"},
        BadCase{"OverrideBadValue",
                lamp(R"("overrides": [{"path": "./Bulb", "type": "Target", "field": "hits", "value": "x"}])"),
                kS + "Lamp/Bulb: Target.hits: expected a whole number, got \"x\""},
        BadCase{"OverrideMissingComponent",
                lamp(R"("overrides": [{"path": "./Bulb", "type": "Probe", "field": "count", "value": 1}])"),
                kS + "Lamp/Bulb: Probe.count: \"Lamp/Bulb\" has no Probe to override"},
        BadCase{"OverrideWithoutValue", lamp(R"("overrides": [{"path": "./Bulb", "type": "Target", "field": "hits"}])"),
                kS + "Lamp: overrides.value: missing \"value\""},
        BadCase{"MissingValueInclude", probe(R"("names": {"$include": "shared/none.json"})"),
                kS + "A: Probe.names: included file \"shared/none.json\" not found"},
        BadCase{
            "BadElementInValueInclude",
            plus(probe(R"("steps": {"$include": "shared/list.json"})"), {{"garage/shared/list.json", R"([1, "two"])"}}),
            "garage/shared/list.json: A: Probe.steps[1]: expected a whole number, got \"two\""},
        BadCase{"ValueIncludeCycle",
                plus(probe(R"("names": {"$include": "shared/x.json"})"),
                     {{"garage/shared/x.json", R"({"$include": "shared/x.json"})"}}),
                "garage/shared/x.json: A: Probe.names: include cycle: shared/x.json -> shared/x.json"},
        BadCase{"ValueIncludeWithMoreKeys", probe(R"("names": {"$include": "shared/x.json", "also": 1})"),
                kS + "A: Probe.names: \"$include\" stands alone: no other keys beside it"},
        // --- assets ---
        BadCase{"UnknownAssetKey",
                {{"garage/assets.json", R"({"sprites": {"Icon": {"colour": [1, 1, 1]}}})"}},
                "garage/assets.json: sprites.Icon.colour: unknown key (did you mean \"color\"?)"},
        BadCase{
            "RectMaxBelowMin",
            {{"garage/assets.json",
              R"({"sprites": {"Icon": {"rects": [{"min": [0, 0], "max": [4, 4]}, {"min": [2, 2], "max": [1, 3]}]}}})"}},
            "garage/assets.json: sprites.Icon.rects[1]: max must not be below min"},
        BadCase{"PolygonOfTwoPoints",
                {{"garage/assets.json", R"({"sprites": {"Icon": {"polygons": [{"points": [[0, 0], [4, 4]]}]}}})"}},
                "garage/assets.json: sprites.Icon.polygons[0].points: needs at least three points"},
        BadCase{"BadValueInsideAnAssetRecord",
                {{"garage/assets.json", R"({"sprites": {"Icon": {"rects": [{"min": [0, "top"]}]}}})"}},
                "garage/assets.json: sprites.Icon.rects[0].min: expected [x, y], got [0,\"top\"] (expected a number, "
                "got \"top\")"},
        BadCase{"SoundLengthBelowZero",
                {{"garage/assets.json", R"({"sprites": {"Icon": {}}, "audioClips": {"Click": {"length": -1}}})"}},
                "garage/assets.json: audioClips.Click.length: -1 is below the minimum, 0"},
        BadCase{"RenderScaleZero",
                {{"garage/assets.json", R"({"sprites": {"Icon": {}}, "renderPipelines": {"P": {"renderScale": 0}}})"}},
                "garage/assets.json: renderPipelines.P.renderScale: must be above 0, got 0"},
        BadCase{"SpriteTwiceInOnePack",
                {{"garage/pack.json", R"({"name": "garage", "scenes": {"S": "scenes/S.json"},
                    "assets": ["assets.json", "more.json"]})"},
                 {"garage/more.json", R"({"sprites": {"Icon": {}}})"}},
                "garage/more.json: sprites.Icon: a sprite named \"Icon\" is already defined in this pack"},
        BadCase{"UnknownFocusMode",
                {{"garage/assets.json", R"({"sprites": {"Icon": {}}, "audioClips": {"Click": {}},
                    "volumeProfiles": {"P": {"effects": [{"kind": "DepthOfField", "mode": "Blur"}]}}})"}},
                "garage/assets.json: volumeProfiles.P.effects[0].mode: \"Blur\" is not one of Gaussian, Bokeh"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace snow::test

/*
 * Checks how tagged text becomes two things: the text to show, with the tags it understands taken
 * out, and spans that say which bytes of it are bold or coloured. One test compares exact results
 * for chosen inputs. The other glues tag fragments together and checks only the structure of the
 * result. Both rely on one rule: spans either cover the shown text from end to end or are absent,
 * which means it has no style.
 */
#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

namespace snow {
namespace {

constexpr Color kRed{1, 0, 0, 1};
// Spans are compared as printed with six decimals, so this must match the parser's own value: 165
// / 255 would print as 0.647059, not 0.647000, and fail.
constexpr Color kOrange{1, 0.647f, 0, 1};

struct Case {
  const char* name;
  std::string_view text;
  std::string_view shown;
  std::vector<TextSpan> spans;
};

// Turns spans into text so that a mismatch prints readably. Bold and colour appear only where set:
// a plain stretch from 6 to 24 gives "[6,24] ".
std::string describe(const std::vector<TextSpan>& spans) {
  std::string s;
  for (const TextSpan& t : spans) {
    s += "[" + std::to_string(t.begin) + "," + std::to_string(t.end) + (t.bold ? " bold" : "");
    if (t.color)
      s += " " + std::to_string(t.color->r) + "/" + std::to_string(t.color->g) + "/" + std::to_string(t.color->b) +
           "/" + std::to_string(t.color->a);
    s += "] ";
  }
  return s;
}

TEST(RichText, ParsesTagsAndShowsEverythingElseAsWritten) {
  // Ends are exclusive: "3 new," is 6 bytes and ends at 6, where the plain rest begins. Neighbours
  // of the same style join, so two red letters from separate tags give one span, 0 to 2.
  const Case cases[] = {
      {"no tags", "12 total missions", "12 total missions", {}},
      {"quoted hex colour",
       "<color='#ff0000'>3 new,</color> 12 total missions",
       "3 new, 12 total missions",
       {{0, 6, kRed, false}, {6, 24, std::nullopt, false}}},
      {"bare hex and double quotes",
       "<color=#FF0000>a</color><color=\"#ff0000\">b</color>",
       "ab",
       {{0, 2, kRed, false}}},
      {"named colour", "<color=orange>Saved</color>", "Saved", {{0, 5, kOrange, false}}},
      {"short hex", "<color=#f00>x", "x", {{0, 1, kRed, false}}},
      {"alpha", "<color=#ff000080>x</color>", "x", {{0, 1, Color{1, 0, 0, 128 / 255.0f}, false}}},
      {"bold",
       "requires <b>H</b> licence",
       "requires H licence",
       {{0, 9, std::nullopt, false}, {9, 10, std::nullopt, true}, {10, 18, std::nullopt, false}}},
      {"nested: inner colour wins, outer comes back",
       "<b><color=red>a<color=#0000ff>b</color>c</color></b>",
       "abc",
       {{0, 1, kRed, true}, {1, 2, Color{0, 0, 1, 1}, true}, {2, 3, kRed, true}}},
      {"an unclosed tag styles to the end", "a<b>bc", "abc", {{0, 1, std::nullopt, false}, {1, 3, std::nullopt, true}}},
      {"empty pair leaves no trace", "a<b></b>b", "ab", {}},
      {"unknown tag", "<i>x</i>", "<i>x</i>", {}},
      {"unknown colour name", "<color=mauve>x</color>", "<color=mauve>x</color>", {}},
      {"bad hex", "<color=#ff00zz>x</color>", "<color=#ff00zz>x</color>", {}},
      {"wrong hex length", "<color=#ff00>x", "<color=#ff00>x", {}},
      {"mismatched quotes", "<color='#ff0000\">x", "<color='#ff0000\">x", {}},
      {"closing what is not open", "a</b></color>b", "a</b></color>b", {}},
      {"no closing bracket", "a <b b", "a <b b", {}},
      {"less-than inside text", "1 < 2 <b>3</b>", "1 < 2 3", {{0, 6, std::nullopt, false}, {6, 7, std::nullopt, true}}},
      {"a second '<' before '>'", "<<b>x", "<x", {{0, 1, std::nullopt, false}, {1, 2, std::nullopt, true}}},
      {"empty tag", "<>", "<>", {}},
      {"lone brackets", "<", "<", {}},
      {"upper case tag names", "<B>x</B><COLOR=RED>y</COLOR>", "xy", {{0, 1, std::nullopt, true}, {1, 2, kRed, false}}},
  };
  for (const Case& c : cases) {
    RichText r = parseRichText(c.text);
    EXPECT_EQ(r.shown, c.shown) << c.name;
    EXPECT_EQ(describe(r.spans), describe(c.spans)) << c.name;
  }
}

TEST(RichText, SpansCoverTheShownTextInOrderForAnyInput) {
  // Fragments of tags glued together every which way: never out of bounds, never a gap.
  const std::string_view parts[] = {"<b>", "</b>", "<color=red>", "</color>", "<", ">", "x", "<color=", "é", ""};
  // Ten fragments in four places give 10,000 inputs; the empty fragment lets shorter texts in.
  for (auto a : parts)
    for (auto b : parts)
      for (auto c : parts)
        for (auto d : parts) {
          std::string text = std::string(a) + std::string(b) + std::string(c) + std::string(d);
          RichText r = parseRichText(text);
          // Where the next span has to begin: 0 at first, then the end of the one before.
          // Requiring equality rules out gaps and overlaps.
          std::size_t at = 0;
          for (const TextSpan& s : r.spans) {
            EXPECT_EQ(s.begin, at) << text;
            EXPECT_LT(s.begin, s.end) << text;
            at = s.end;
          }
          if (!r.spans.empty()) {
            EXPECT_EQ(at, r.shown.size()) << text;
          }
          EXPECT_LE(r.shown.size(), text.size()) << text;
        }
}

}  // namespace
}  // namespace snow

#pragma once
// Style tags inside a label's text: <color=#rrggbb> (also #rrggbbaa, a colour name, or the value
// in quotes) ... </color> and <b> ... </b>. Layout sees only the text between the tags; a tag
// that is not one of these, or is malformed, or closes nothing, shows as written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace snow {

/// A stretch of shown text with one look: bytes [begin, end) of `RichText::shown`.
struct TextSpan {
  std::size_t begin = 0, end = 0;
  /// The colour a `<color>` tag gives it; none for the label's own colour.
  std::optional<Color> color;
  bool bold = false;
  bool operator==(const TextSpan&) const = default;
};

struct RichText {
  /// The text without its tags.
  std::string shown;
  /// Spans covering `shown` in order, only where some stretch is styled; empty when none is.
  std::vector<TextSpan> spans;
};

/// Splits a label's text into what it shows and how each stretch looks.
RichText parseRichText(std::string_view text);

/// A colour from "#rgb", "#rrggbb", "#rrggbbaa" or a name ("red", "orange", "white"...).
std::optional<Color> parseColorValue(std::string_view value);

}  // namespace snow

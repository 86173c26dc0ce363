#include "platform/ui/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace snow {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool equalsLower(std::string_view a, std::string_view lower) {
  return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

struct NamedColor {
  std::string_view name;
  Color color;
};

// The names labels use in practice; anything else is written as a hex value.
constexpr std::array<NamedColor, 16> kNames = {{
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}},
}};

struct Style {
  std::vector<Color> colors;  // the open <color> tags, innermost last
  int bold = 0;               // open <b> tags
  TextSpan span(std::size_t begin, std::size_t end) const {
    TextSpan s{begin, end, std::nullopt, bold > 0};
    if (!colors.empty()) s.color = colors.back();
    return s;
  }
};

// Applies the tag between '<' and '>' (`body`) to `style`; false when it is no tag of ours or
// closes nothing, so it shows as text.
bool applyTag(std::string_view body, Style& style) {
  if (equalsLower(body, "b")) {
    ++style.bold;
    return true;
  }
  if (equalsLower(body, "/b")) {
    if (style.bold == 0) return false;
    --style.bold;
    return true;
  }
  if (equalsLower(body, "/color")) {
    if (style.colors.empty()) return false;
    style.colors.pop_back();
    return true;
  }
  constexpr std::string_view kColor = "color=";
  if (body.size() <= kColor.size() || !equalsLower(body.substr(0, kColor.size()), kColor)) return false;
  std::string_view value = body.substr(kColor.size());
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::optional<Color> c = parseColorValue(value);
  if (!c) return false;
  style.colors.push_back(*c);
  return true;
}

}  // namespace

std::optional<Color> parseColorValue(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < hex.size(); ++i)
      if ((d[i] = hexDigit(hex[i])) < 0) return std::nullopt;
    if (hex.size() == 3) return Color{d[0] * 17 / 255.0f, d[1] * 17 / 255.0f, d[2] * 17 / 255.0f, 1};
    auto byte = [&](std::size_t i) { return static_cast<float>(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f; };
    return Color{byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f};
  }
  for (const NamedColor& n : kNames)
    if (equalsLower(value, n.name)) return n.color;
  return std::nullopt;
}

RichText parseRichText(std::string_view text) {
  RichText out;
  // Most labels hold no tag at all.
  if (text.find('<') == std::string_view::npos) {
    out.shown = std::string(text);
    return out;
  }
  out.shown.reserve(text.size());
  Style style;
  std::size_t spanStart = 0;
  auto closeSpan = [&] {
    if (out.shown.size() == spanStart) return;
    TextSpan s = style.span(spanStart, out.shown.size());
    // A tag pair around nothing leaves two neighbours that look the same: one span.
    if (!out.spans.empty() && out.spans.back().color == s.color && out.spans.back().bold == s.bold)
      out.spans.back().end = s.end;
    else out.spans.push_back(s);
    spanStart = out.shown.size();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      out.shown.append(text.substr(i));
      break;
    }
    out.shown.append(text.substr(i, open - i));
    // The tag ends at the first '>'; another '<' before it means this '<' is plain text.
    std::size_t close = text.find_first_of("<>", open + 1);
    if (close == std::string_view::npos || text[close] == '<') {
      out.shown.push_back('<');
      i = open + 1;
      continue;
    }
    Style next = style;
    if (applyTag(text.substr(open + 1, close - open - 1), next)) {
      closeSpan();  // the text so far keeps the style before the tag
      style = std::move(next);
    } else {
      out.shown.append(text.substr(open, close - open + 1));
    }
    i = close + 1;
  }
  closeSpan();
  if (std::none_of(out.spans.begin(), out.spans.end(), [](const TextSpan& s) { return s.color || s.bold; }))
    out.spans.clear();
  return out;
}

}  // namespace snow

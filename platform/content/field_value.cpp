/*
 * Turns one parsed JSON value into one typed C++ value, or into a message saying what was expected
 * and what was found. readPlainSlot serves component fields: it picks a reader by kind and wraps
 * the result in a SlotValue. Vectors and colours written as arrays go through readNumbers, which
 * calls readFloat for each part, so the float range check holds there too. The readers keep no
 * state and write error only on failure, so the returned optional decides whether error means
 * anything.
 */
#include "platform/content/field_value.h"

#include <cfloat>
#include <cmath>

namespace snow::content {

std::optional<bool> readBool(const Json& v, std::string& error) {
  if (v.is_boolean()) return v.get<bool>();
  error = "expected true or false, got " + describe(v);
  return std::nullopt;
}

// Both limits must lie within the range of int, because a value that passes is narrowed to int
// with no further check.
std::optional<int> readInt(const Json& v, std::string& error, long long min, long long max) {
  auto outOfRange = [&](const std::string& shown) {
    error = shown + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    return std::nullopt;
  };
  // Tested first because is_number_integer is also true for unsigned numbers: read as long long,
  // 18446744073709551615 would become -1 and could pass as in range.
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(max)) return outOfRange(v.dump());
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<long long>();
    if (i < min || i > max) return outOfRange(v.dump());
    return static_cast<int>(i);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d != std::floor(d)) {
      error = "expected a whole number, got " + v.dump();
      return std::nullopt;
    }
    // The range check must precede the cast, since converting a double that int cannot hold is
    // undefined. 1e300 has no fraction, so it passes the test above and is stopped here.
    if (d < static_cast<double>(min) || d > static_cast<double>(max)) return outOfRange(v.dump());
    return static_cast<int>(d);
  }
  error = "expected a whole number, got " + describe(v);
  return std::nullopt;
}

std::optional<float> readFloat(const Json& v, std::string& error) {
  if (!v.is_number()) {
    error = "expected a number, got " + describe(v);
    return std::nullopt;
  }
  double d = v.get<double>();
  // Compared while still a double: 1e39 is a valid JSON number but exceeds the largest float, and
  // narrowing it would be undefined.
  if (std::fabs(d) > FLT_MAX) {
    error = v.dump() + " is out of range for a float";
    return std::nullopt;
  }
  return static_cast<float>(d);
}

std::optional<std::string> readString(const Json& v, std::string& error) {
  if (v.is_string()) return v.get<std::string>();
  error = "expected text, got " + describe(v);
  return std::nullopt;
}

namespace {

// Reads exactly n numbers into out; `shape` names the expected form for the message.
bool readNumbers(const Json& v, std::size_t n, float* out, const char* shape, std::string& error) {
  if (!v.is_array() || v.size() != n) {
    error = std::string("expected ") + shape + ", got " + describe(v);
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // The inner reason goes into its own string so the message can show both levels: [1,"a"] read
    // as a Vec2 gives: expected [x, y], got [1,"a"] (expected a number, got "a").
    std::string e;
    auto f = readFloat(v[i], e);
    if (!f) {
      error = std::string("expected ") + shape + ", got " + describe(v) + " (" + e + ")";
      return false;
    }
    out[i] = *f;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Vec2> readVec2(const Json& v, std::string& error) {
  Vec2 out;
  // Filling through a pointer to the first member needs x and y to be adjacent floats in that
  // order; readVec3 and readColor rely on the same layout.
  if (!readNumbers(v, 2, &out.x, "[x, y]", error)) return std::nullopt;
  return out;
}

std::optional<Vec3> readVec3(const Json& v, std::string& error) {
  Vec3 out;
  if (!readNumbers(v, 3, &out.x, "[x, y, z]", error)) return std::nullopt;
  return out;
}

std::optional<Color> readColor(const Json& v, std::string& error) {
  const char* shape = "[r, g, b], [r, g, b, a] or \"#RRGGBB\"";
  Color c;
  float* parts = &c.r;
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    // The length is tested before s[0], so empty text is refused without being indexed. Every
    // digit is checked here, so hexDigit cannot return -1 in the conversion below.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (std::size_t i = 1; ok && i < s.size(); ++i) ok = hexDigit(s[i]) >= 0;
    if (!ok) {
      error = std::string("expected ") + shape + ", got " + describe(v);
      return std::nullopt;
    }
    // Each pair of digits is one part: "#FF8000" gives 255, 128 and 0, stored as 1, about 0.502
    // and 0. Seven characters make three rounds and nine make four; with three, alpha stays as
    // Color's construction left it.
    for (std::size_t i = 0; 1 + 2 * i < s.size(); ++i)
      parts[i] = static_cast<float>(hexDigit(s[1 + 2 * i]) * 16 + hexDigit(s[2 + 2 * i])) / 255.0f;
    return c;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    error = std::string("expected ") + shape + ", got " + describe(v);
    return std::nullopt;
  }
  if (!readNumbers(v, v.size(), parts, shape, error)) return std::nullopt;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (parts[i] < 0 || parts[i] > 1) {
      error = "colour parts go from 0 to 1, got " + describe(v);
      return std::nullopt;
    }
  return c;
}

std::optional<SlotValue> readPlainSlot(const FieldInfo& field, FieldKind kind, const Json& v, std::string& error) {
  auto wrap = [](auto opt) -> std::optional<SlotValue> {
    if (!opt) return std::nullopt;
    return SlotValue(*opt);
  };
  switch (kind) {
    case FieldKind::Bool: return wrap(readBool(v, error));
    case FieldKind::Int: return wrap(readInt(v, error));
    case FieldKind::Float: return wrap(readFloat(v, error));
    case FieldKind::String: return wrap(readString(v, error));
    case FieldKind::Vec2: return wrap(readVec2(v, error));
    case FieldKind::Vec3: return wrap(readVec3(v, error));
    case FieldKind::Color: return wrap(readColor(v, error));
    case FieldKind::Enum: {
      std::string names;
      for (const auto& n : field.enumNames) names += (names.empty() ? "" : ", ") + n;
      if (!v.is_string()) {
        error = "expected one of " + names + ", got " + describe(v);
        return std::nullopt;
      }
      const auto& s = v.get_ref<const std::string&>();
      // The stored number is the position in enumNames, so with the names Low and High, "High"
      // becomes 1. Case must match, and reordering the names changes the numbers.
      for (std::size_t i = 0; i < field.enumNames.size(); ++i)
        if (field.enumNames[i] == s) return SlotValue(EnumValue{static_cast<int>(i)});
      error = "unknown value " + inQuotes(s) + " (one of " + names + ")";
      return std::nullopt;
    }
    default: error = "a " + std::string(fieldKindName(kind)) + " is not a plain value"; return std::nullopt;
  }
}

}  // namespace snow::content

#pragma once
// Plain values from JSON: numbers, text, vectors, colours, enum names. Each reader returns
// nullopt and sets `error` ("expected a number, got "x"") when the value does not fit.
#include <limits>
#include <optional>
#include <string>

#include "platform/content/json_source.h"
#include "platform/content/scene_plan.h"

namespace snow::content {

std::optional<bool> readBool(const Json& v, std::string& error);
/// Whole numbers only (3 or 3.0), within [min, max].
std::optional<int> readInt(const Json& v, std::string& error, long long min = std::numeric_limits<int>::min(),
                           long long max = std::numeric_limits<int>::max());
std::optional<float> readFloat(const Json& v, std::string& error);
std::optional<std::string> readString(const Json& v, std::string& error);
/// [x, y].
std::optional<Vec2> readVec2(const Json& v, std::string& error);
/// [x, y, z].
std::optional<Vec3> readVec3(const Json& v, std::string& error);
/// [r, g, b], [r, g, b, a] (each 0 to 1), "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> readColor(const Json& v, std::string& error);

/// A value of a kind that needs nothing but the value itself (not a reference, asset or call list).
std::optional<SlotValue> readPlainSlot(const FieldInfo& field, FieldKind kind, const Json& v, std::string& error);

}  // namespace snow::content

/*
 * Checks saved values against their key's range on the way out of the store and into it, composes
 * and recognises key names, and compares a store with a fresh install. A typed key's get returns
 * an allowed value as it is and a bad one repaired, reporting it but leaving the store alone. Its
 * set clamps or refuses a bad value before anything is written. Keys without a row, such as
 * ownership keys, skip these checks.
 */
#include "core/saved_keys.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/timer_stamp.h"
#include "platform/in_quotes.h"

namespace snow {

// Only the Stamp rule restricts text; under the other rules any string passes.
bool PrefRange::holds(std::string_view text) const { return rule != Rule::Stamp || parseTimerStamp(text).has_value(); }

namespace {

std::string number(double v) {
  // "%g" keeps six significant digits and would show this limit as 2.14748e+09.
  if (v == INT_MAX) return "2147483647";
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

/// What a read gives for a stored number its key may not hold; `why` gets the log's account.
double repaired(const PrefRange& r, double v, std::string& why) {
  // NaN is kept out because it compares false with both ends and would come out as the maximum.
  if (r.rule == PrefRange::Rule::Clamp && !std::isnan(v)) {
    // Callers pass only values outside the range, so one that is not below the minimum is above
    // the maximum: for 0 to 100, -5 gives 0 and 130 gives 100.
    const double to = v < r.min ? r.min : r.max;
    why = "read as " + number(to);
    return to;
  }
  why = "read as absent";
  return 0;
}

template <class T>
T checkedRead(const PrefsStore& p, const PrefKey<T>& key, T v) {
  if (!key.info || key.info->range.holds(static_cast<double>(v))) return v;
  std::string why;
  // Has to run before the message is put together, because it fills in `why`.
  const T fixed = static_cast<T>(repaired(key.info->range, static_cast<double>(v), why));
  p.reportOnce(key.name, "prefs: saved " + inQuotes(key.name) + " = " + number(static_cast<double>(v)) +
                             " is outside what it may hold (" + key.info->range.describe() + "); " + why +
                             ", and it is saved again only when the game sets it");
  return fixed;
}

// Works on the caller's own `v`, so a clamped number is what the setter then stores; false tells
// the setter to write nothing. A coin balance of -20 is stored as 0, while a "CarID" of -1 is
// refused and the earlier value stays.
template <class T>
bool checkedWrite(PrefsStore& p, const PrefKey<T>& key, T& v) {
  if (!key.info || key.info->range.holds(static_cast<double>(v))) return true;
  const bool clamp = key.info->range.rule == PrefRange::Rule::Clamp && !std::isnan(static_cast<double>(v));
  p.reportOnce(key.name, "prefs: the game set " + inQuotes(key.name) + " = " + number(static_cast<double>(v)) +
                             ", outside what it may hold (" + key.info->range.describe() + "); " +
                             (clamp ? "saved as the nearer end" : "not saved"));
  if (!clamp) return false;
  v = static_cast<T>(static_cast<double>(v) < key.info->range.min ? key.info->range.min : key.info->range.max);
  return true;
}

}  // namespace

std::string PrefRange::describe() const {
  switch (rule) {
    case Rule::Any: return "any value";
    case Rule::Stamp: return "a Timer stamp";
    default: return number(min) + " to " + number(max);
  }
}

int PrefKey<int>::get(const PrefsStore& p) const {
  // An int saved past 32 bits reads by its key's rule, as any value outside the key's range.
  if (const std::optional<int64_t> wide = p.outOfRangeInt(name);
      wide && info && info->range.rule != PrefRange::Rule::Any) {
    std::string why;
    // The conversion may round a very large number, but only the side of the range it falls on
    // matters; the log prints the exact integer. A coin balance saved as 3000000000 reads as
    // 2147483647, and a "CarID" that large reads as 0.
    const auto v = static_cast<double>(*wide);
    const int fixed = static_cast<int>(repaired(info->range, v, why));
    p.reportOnce(name, "prefs: saved " + inQuotes(name) + " = " + std::to_string(*wide) +
                           " is outside what it may hold (" + info->range.describe() + "); " + why +
                           ", and it is saved again only when the game sets it");
    return fixed;
  }
  return checkedRead(p, *this, p.getInt(name));
}
void PrefKey<int>::set(PrefsStore& p, int v) const {
  if (checkedWrite(p, *this, v)) p.setInt(name, v);
}

float PrefKey<float>::get(const PrefsStore& p) const { return checkedRead(p, *this, p.getFloat(name)); }
void PrefKey<float>::set(PrefsStore& p, float v) const {
  if (checkedWrite(p, *this, v)) p.setFloat(name, v);
}

std::string PrefKey<std::string>::get(const PrefsStore& p) const {
  std::string v = p.getString(name);
  // An empty string skips the check and the report, since it is already what a bad value is turned
  // into.
  if (!info || v.empty() || info->range.holds(v)) return v;
  p.reportOnce(name, "prefs: saved " + inQuotes(name) + " = " + inQuotes(v) + " is not " + info->range.describe() +
                         "; read as absent, and it is saved again only when the game sets it");
  return {};
}
void PrefKey<std::string>::set(PrefsStore& p, std::string_view v) const {
  // Text has no nearer end to move to, so a bad value is dropped and the stored one stays.
  if (info && !info->range.holds(v)) {
    p.reportOnce(name, "prefs: the game set " + inQuotes(name) + " = " + inQuotes(v) + ", which is not " +
                           info->range.describe() + "; not saved");
    return;
  }
  p.setString(name, v);
}

namespace keys {

// Numbers fill the placeholders from left to right: "M<map>C<vehicle>L<mission>" with {1, 2, 3}
// gives "M1C2L3". The count is not checked here; ComposedKey's constraint ensures one number for
// each placeholder.
std::string detail::compose(std::string_view pattern, std::initializer_list<int> parts) {
  std::string key;
  const int* part = parts.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '<') {
      key += pattern[i];
      continue;
    }
    // Leaves `i` on the '>', which the loop's own increment then steps over.
    i = pattern.find('>', i);
    key += std::to_string(*part++);
  }
  return key;
}

// The null row makes get and set pass every int through unchanged.
IntKey owned(std::string_view contentKey) { return {std::string(contentKey), nullptr}; }

}  // namespace keys

std::span<const PrefKeyInfo> prefKeyTable() { return keys::detail::kRows; }

namespace {
// Matches "Fuel<vehicle>"-style patterns: each <...> stands for a decimal number without leading zeros.
bool matchesPattern(std::string_view pattern, std::string_view key) {
  std::size_t k = 0;
  for (std::size_t p = 0; p < pattern.size();) {
    if (pattern[p] == '<') {
      p = pattern.find('>', p) + 1;
      std::size_t start = k;
      while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k]))) ++k;
      // Rejects a missing number and a padded one, neither of which compose can produce from
      // non-negative numbers: "Fuel07" is unknown, "Fuel0" is not.
      if (k == start || (key[start] == '0' && k - start > 1)) return false;
    } else {
      if (k >= key.size() || key[k] != pattern[p]) return false;
      ++p;
      ++k;
    }
  }
  return k == key.size();
}

bool isComposed(const PrefKeyInfo& row) { return row.name.find('<') != std::string_view::npos; }

/// Whether `store`'s value under `key` is one of the `|`-separated `fresh` values.
bool holdsFresh(const PrefsStore& store, const std::string& key, const PrefKeyInfo& row) {
  // Reads straight from the store and not through the typed keys, whose repair would hide a bad
  // value.
  if (row.fresh == "*") {
    switch (row.kind) {
      case PrefsStore::Kind::Int: return row.range.holds(store.getInt(key));
      case PrefsStore::Kind::Float: return row.range.holds(store.getFloat(key));
      case PrefsStore::Kind::String: return row.range.holds(store.getString(key));
    }
  }
  std::string_view rest = row.fresh;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    const std::string_view one = rest.substr(0, bar);
    // After the last alternative the rest becomes empty and ends the loop: "0.4|0.33" yields
    // "0.4", then "0.33".
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    // The key being tested is present, so "absent" cannot match; a row that lists nothing else
    // fails for any stored value.
    if (one == "absent") continue;
    switch (row.kind) {
      case PrefsStore::Kind::Int: {
        int v = 0;
        if (std::from_chars(one.data(), one.data() + one.size(), v).ec == std::errc() && store.getInt(key) == v)
          return true;
        break;
      }
      case PrefsStore::Kind::Float: {
        // The fresh values are written as the game writes them: as floats.
        if (store.getFloat(key) == std::stof(std::string(one))) return true;
        break;
      }
      case PrefsStore::Kind::String:
        if (store.getString(key) == one) return true;
        break;
    }
  }
  return false;
}

bool mayBeAbsent(const PrefKeyInfo& row) { return row.fresh.find("absent") != std::string_view::npos; }

}  // namespace

const PrefKeyInfo* findPrefKey(std::string_view key) {
  for (const auto& row : prefKeyTable())
    if (row.name == key || (isComposed(row) && matchesPattern(row.name, key))) return &row;
  return nullptr;
}

// The first pass finds stored keys that are unknown or wrong, the second finds missing ones.
// Within the first, the kind is compared before the value because holdsFresh picks its getter by
// the row's kind.
std::vector<std::string> freshInstallProblems(const PrefsStore& store) {
  std::vector<std::string> problems;
  for (const std::string& key : store.keys()) {
    const PrefKeyInfo* row = findPrefKey(key);
    if (!row) {
      problems.push_back(inQuotes(key) + ": not in the key table");
    } else if (store.kindOf(key) != row->kind) {
      problems.push_back(inQuotes(key) + ": stored with another kind");
    } else if (!holdsFresh(store, key, *row)) {
      problems.push_back(inQuotes(key) + ": not a fresh value (" + std::string(row->fresh) + ")");
    }
  }
  // Composed rows are passed over because a pattern does not say which numbers must exist, so a
  // missing "Fuel3" is not reported.
  for (const auto& row : prefKeyTable())
    if (!isComposed(row) && !mayBeAbsent(row) && !store.hasKey(row.name))
      problems.push_back(inQuotes(row.name) + ": absent, a fresh install holds " + std::string(row.fresh));
  return problems;
}

}  // namespace snow

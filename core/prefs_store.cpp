/*
 * Builds saved-key names out of vehicle, map and mission numbers, and keeps a table giving the
 * kind, first-install value and meaning of the keys it lists. findPrefKey works the other way
 * round from the builders: given a finished name such as "Fuel3", it finds the row whose pattern
 * fits, "Fuel<vehicle>". Builders and patterns spell out the same prefixes separately, so a change
 * to one needs the same change in the other.
 */
#include "core/prefs_store.h"

#include <cctype>

namespace snow {
namespace keys {

namespace {
// Built by appending: GCC 12 warns falsely on "literal" + std::string temporaries at -O2.
std::string composed(std::initializer_list<std::pair<const char*, int>> parts) {
  std::string key;
  for (const auto& [prefix, number] : parts) key.append(prefix).append(std::to_string(number));
  return key;
}
}  // namespace

FloatKey fuel(int vehicle) { return {composed({{"Fuel", vehicle}})}; }
IntKey selectedMission(int vehicle, int map) { return {composed({{"C", vehicle}, {"M", map}})}; }
// The map comes first here but the vehicle comes first in selectedMission. All are plain ints, so
// swapped arguments still compile and name another key: (1, 2, 3) is "M1C2L3".
IntKey missionCompleted(int map, int vehicle, int mission) {
  return {composed({{"M", map}, {"C", vehicle}, {"L", mission}})};
}
IntKey owned(std::string_view contentKey) { return {std::string(contentKey)}; }

}  // namespace keys

const std::vector<PrefKeyInfo>& prefKeyTable() {
  using K = PrefsStore::Kind;
  // Built on the first call and never changed afterwards, so the row pointers findPrefKey hands
  // out stay valid.
  static const std::vector<PrefKeyInfo> table = {
      {"OpenedOnceNew", K::Int, "1", "first-run marker: the first-run defaults have been written"},
      {"_audio", K::Float, "1.0", "master volume, 0 to 1"},
      {"_looksens", K::Float, "1.0", "touch-look sensitivity"},
      {"_sensorsens", K::Float, "1.0", "tilt-steering sensitivity"},
      {"_steer", K::Int, "0", "steering method: 0 touch buttons, 1 steering wheel, 2 tilt"},
      {"_lut", K::Int, "0 or 1 (by processor class)", "colour-lookup post effect on"},
      {"_shadow", K::Int, "0 or 1", "real-time shadows on"},
      {"_bloom", K::Int, "0 or 1", "depth-of-field post effect on"},
      {"_aa", K::Int, "0 or 1", "camera anti-aliasing on"},
      {"_sdistance", K::Float, "10 or 15", "shadow distance"},
      {"_rscale", K::Float, "0.4 or 0.33 (by screen height)", "render scale"},
      {"_lod", K::Float, "0.35 or 0.6", "level-of-detail bias"},
      {"_tq", K::Int, "2", "texture resolution steps dropped (0 = full)"},
      {"_snow", K::Int, "0 or 1", "full deformable snow set-up on"},
      {"preset", K::Float, "0, 3 or 4", "position of the quality-preset slider"},
      {"_qlimit", K::Int, "1, 2 or 3", "highest quality preset this device may choose"},
      {"cantSnow", K::Int, "absent", "the graphics interface cannot run the full snow set-up"},
      {"TutoOrLoad", K::Int, "1 after routing", "1 = the driving course is still to be played"},
      {"Load", K::String, "absent", "scene the loading scene opens next"},
      {"DRVBL", K::Int, "absent (0 coins)", "coin balance"},
      {"CarID", K::Int, "absent (0)", "vehicle chosen for the map about to be played"},
      {"_map", K::Int, "absent (0)", "selected map"},
      {"C<vehicle>M<map>", K::Int, "absent (0)", "selected (next) mission of that vehicle on that map"},
      {"M<map>C<vehicle>L<mission>", K::Int, "absent", "that mission completed with that vehicle"},
      {"Fuel<vehicle>", K::Float, "100.0 for vehicles 0 to 6", "fuel of that vehicle, 0 to 100"},
      {"Timer", K::String, "moment of the first start", "time of the last fuel bookkeeping"},
      {"CRVHC", K::Int, "0", "vehicle the garage starts with"},
      {"_Whl", K::Int, "absent (0)", "tyre style"},
      {"_Rim", K::Int, "absent (0)", "rim style"},
      {"wathed", K::Int, "absent", "the tutorial video has been watched"},
      {"_showedPop", K::Int, "absent", "the store review prompt was shown"},
  };
  return table;
}

namespace {
// Matches "Fuel<vehicle>"-style patterns: each <...> stands for a decimal number without leading zeros.
bool matchesPattern(std::string_view pattern, std::string_view key) {
  std::size_t k = 0;
  for (std::size_t p = 0; p < pattern.size();) {
    if (pattern[p] == '<') {
      // Continues after the closing bracket, so a pattern needs a '>' for each '<': npos + 1 would
      // wrap to 0 and restart the pattern.
      p = pattern.find('>', p) + 1;
      std::size_t start = k;
      while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k]))) ++k;
      // A number needs at least one digit and no padding: "Fuel0" and "Fuel12" fit, "Fuel" and
      // "Fuel07" do not.
      if (k == start || (key[start] == '0' && k - start > 1)) return false;
    } else {
      if (k >= key.size() || key[k] != pattern[p]) return false;
      ++p;
      ++k;
    }
  }
  // The pattern is used up here; characters left in the key, as in "Fuel3x", mean no match.
  return k == key.size();
}
}  // namespace

const PrefKeyInfo* findPrefKey(std::string_view key) {
  for (const auto& row : prefKeyTable())
    if (row.name == key || (row.name.find('<') != std::string_view::npos && matchesPattern(row.name, key))) return &row;
  return nullptr;
}

}  // namespace snow

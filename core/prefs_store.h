#pragma once
// Every key the game saves, declared once with its kind and what a fresh install holds.
// Code reads and writes saved values only through these keys, so a key's kind cannot drift.
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/prefs_store.h"

namespace snow {

template <class T>
struct PrefKey;

template <>
struct PrefKey<int> {
  std::string name;
  int get(const PrefsStore& p) const { return p.getInt(name); }
  void set(PrefsStore& p, int v) const { p.setInt(name, v); }
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
};
template <>
struct PrefKey<float> {
  std::string name;
  float get(const PrefsStore& p) const { return p.getFloat(name); }
  void set(PrefsStore& p, float v) const { p.setFloat(name, v); }
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
};
template <>
struct PrefKey<std::string> {
  std::string name;
  std::string get(const PrefsStore& p) const { return p.getString(name); }
  void set(PrefsStore& p, std::string_view v) const { p.setString(name, v); }
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
  void erase(PrefsStore& p) const { p.deleteKey(name); }
};

using IntKey = PrefKey<int>;
using FloatKey = PrefKey<float>;
using StringKey = PrefKey<std::string>;

/// One row of the key table, for tools (`snowhaul prefs`) and checks.
struct PrefKeyInfo {
  std::string_view name;  // a fixed key, or the pattern of a composed one ("Fuel<vehicle>")
  PrefsStore::Kind kind;
  std::string_view fresh;  // what a new install holds after its first start-up
  std::string_view meaning;
};

namespace keys {
// Start-up and settings
inline const IntKey OpenedOnceNew{"OpenedOnceNew"};
inline const FloatKey Audio{"_audio"};
inline const FloatKey LookSens{"_looksens"};
inline const FloatKey SensorSens{"_sensorsens"};
inline const IntKey Steer{"_steer"};
inline const IntKey Lut{"_lut"};
inline const IntKey Shadow{"_shadow"};
inline const IntKey Bloom{"_bloom"};
inline const IntKey Aa{"_aa"};
inline const FloatKey ShadowDistance{"_sdistance"};
inline const FloatKey RenderScale{"_rscale"};
inline const FloatKey Lod{"_lod"};
inline const IntKey TextureQuality{"_tq"};
inline const IntKey Snow{"_snow"};
inline const FloatKey Preset{"preset"};
inline const IntKey QualityLimit{"_qlimit"};
inline const IntKey CantSnow{"cantSnow"};
// Scene flow
inline const IntKey TutoOrLoad{"TutoOrLoad"};
inline const StringKey Load{"Load"};
// Garage and progress
inline const IntKey Coins{"DRVBL"};
inline const IntKey CarId{"CarID"};
inline const IntKey Map{"_map"};
inline const StringKey Timer{"Timer"};
inline const IntKey StartVehicle{"CRVHC"};
inline const IntKey Wheel{"_Whl"};
inline const IntKey Rim{"_Rim"};
inline const IntKey VideoWatched{"wathed"};
inline const IntKey ShowedReview{"_showedPop"};

/// "Fuel3": fuel of vehicle 3.
FloatKey fuel(int vehicle);
/// "C1M2": the selected mission of vehicle 1 on map 2.
IntKey selectedMission(int vehicle, int map);
/// "M2C1L3": mission 3 of vehicle 1 on map 2 completed.
IntKey missionCompleted(int map, int vehicle, int mission);
/// Ownership keys are content strings (vehicle keys, map titles, licence letters): always ints, 1 when present.
IntKey owned(std::string_view contentKey);

/// Vehicles 0 to 6 get a full tank on the first start-up.
inline constexpr int kFirstRunFuelVehicles = 7;
inline constexpr float kFullTank = 100.0f;
}  // namespace keys

/// The whole key table, fixed keys and composed patterns.
const std::vector<PrefKeyInfo>& prefKeyTable();
/// The table row that governs a stored key (composed ones included), or nullptr for an unknown key.
const PrefKeyInfo* findPrefKey(std::string_view key);

}  // namespace snow

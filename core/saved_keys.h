#pragma once
// Every key the game saves, declared once (SNOWHAUL_SAVED_KEYS below) with its kind, what a fresh
// install holds, the values it may hold and what it means. The typed constants (keys::Audio,
// keys::fuel(3)), the table that `snowhaul prefs` and the first-run check read, and the checks
// on every read and write all come from that one list. Code reads and writes saved values only
// through these keys, so a key's kind cannot drift and a bad saved value never reaches the game.
#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/prefs/prefs_store.h"

namespace snow {

/// What values a key may hold, and what a read does with one it may not.
struct PrefRange {
  enum class Rule {
    Any,       ///< every value of the kind (flags whose presence is what counts, names)
    Clamp,     ///< a number outside [min, max] reads as the nearer end; NaN reads as absent
    OrAbsent,  ///< a number outside [min, max] (or NaN) reads as absent: 0
    Stamp,     ///< a "Timer" stamp; anything else reads as absent: ""
  };
  Rule rule = Rule::Any;
  double min = 0;
  double max = 0;

  /// Whether `v` may be stored as it is.
  bool holds(double v) const { return rule == Rule::Any || rule == Rule::Stamp || (v >= min && v <= max); }
  bool holds(std::string_view text) const;
  bool holds(int v) const { return holds(static_cast<double>(v)); }
  bool holds(float v) const { return holds(static_cast<double>(v)); }
  /// "0 to 100", "a Timer stamp", "any value".
  std::string describe() const;
};

constexpr PrefRange anyValue() { return {}; }
constexpr PrefRange clamped(double min, double max) { return {PrefRange::Rule::Clamp, min, max}; }
constexpr PrefRange orAbsent(double min, double max) { return {PrefRange::Rule::OrAbsent, min, max}; }
constexpr PrefRange timerStamp() { return {PrefRange::Rule::Stamp, 0, 0}; }

/// One row of the key table.
struct PrefKeyInfo {
  std::string_view name;  ///< a fixed key, or the pattern of a composed one ("Fuel<vehicle>")
  PrefsStore::Kind kind;
  /// What a new install holds after its first start-up: "absent", a value, alternatives
  /// chosen by the device ("0.4|0.33"), "*" for any value the range allows; for a composed
  /// key, what each of its keys that exists holds.
  std::string_view fresh;
  PrefRange range;
  std::string_view meaning;
};

// The key table. One line per saved key:
//   KEY(constant, kind, "name", "fresh", range, "meaning")
// A composed key's name is a pattern: each <part> is a decimal number, and its constant is a
// function of those numbers (keys::fuel(3) is "Fuel3"). Ranges: anyValue(), clamped(min, max),
// orAbsent(min, max), timerStamp(). Keys are grouped: settings, scene flow, progress.
#define SNOWHAUL_SAVED_KEYS(KEY)                                                                                   \
  /* A key whose readers give every value a meaning (1 or any other, a cap compared with <=, a step that wraps, */ \
  /* "any other value changes nothing") takes any value: a range would change what those readers do. */            \
  /* Start-up and settings */                                                                                      \
  KEY(OpenedOnceNew, Int, "OpenedOnceNew", "1", anyValue(),                                                        \
      "first-run marker: the first-run defaults have been written")                                                \
  KEY(Audio, Float, "_audio", "1", clamped(0, 1), "master volume, 0 to 1")                                         \
  /* The sensitivity sliders stay well inside 0 to 10. */                                                          \
  KEY(LookSens, Float, "_looksens", "1", clamped(0, 10), "touch-look sensitivity")                                 \
  KEY(SensorSens, Float, "_sensorsens", "1", clamped(0, 10), "tilt-steering sensitivity")                          \
  KEY(Steer, Int, "_steer", "0", anyValue(),                                                                       \
      "steering method: 0 touch buttons, 1 steering wheel, 2 tilt; any other value changes nothing")               \
  /* On/off flags: some readers take "on" as above 0, others as exactly 1: any int keeps its meaning. */           \
  KEY(Lut, Int, "_lut", "0|1", anyValue(), "colour-lookup post effect on (by processor class)")                    \
  KEY(Shadow, Int, "_shadow", "0|1", anyValue(), "real-time shadows on")                                           \
  KEY(Bloom, Int, "_bloom", "0|1", anyValue(), "depth-of-field post effect on")                                    \
  KEY(Aa, Int, "_aa", "0|1", anyValue(), "camera anti-aliasing on")                                                \
  KEY(ShadowDistance, Float, "_sdistance", "10|15", clamped(0, 1000), "shadow distance, metres")                   \
  KEY(RenderScale, Float, "_rscale", "0.4|0.33", clamped(0.1, 2), "render scale (by screen height)")               \
  KEY(Lod, Float, "_lod", "0.35|0.6", clamped(0, 5), "level-of-detail bias")                                       \
  KEY(TextureQuality, Int, "_tq", "2", clamped(0, 4), "texture resolution steps dropped (0 = full)")               \
  KEY(Snow, Int, "_snow", "0|1", anyValue(), "full deformable snow set-up on")                                     \
  KEY(Preset, Float, "preset", "0|3|4", clamped(0, 4), "position of the quality-preset slider")                    \
  KEY(QualityLimit, Int, "_qlimit", "1|2|3", anyValue(),                                                           \
      "highest quality preset this device may choose (compared, never looked up)")                                 \
  KEY(CantSnow, Int, "cantSnow", "absent", anyValue(), "the graphics interface cannot run the full snow set-up")   \
  /* Scene flow */                                                                                                 \
  KEY(TutoOrLoad, Int, "TutoOrLoad", "absent|1", anyValue(),                                                       \
      "1 (or absent) = the driving course is still to be played; any other value = the garage")                    \
  KEY(Load, String, "Load", "absent", anyValue(), "scene the loading scene opens next")                            \
  /* Garage and progress */                                                                                        \
  KEY(Coins, Int, "DRVBL", "absent", clamped(0, INT_MAX), "coin balance")                                          \
  KEY(CarId, Int, "CarID", "absent", orAbsent(0, INT_MAX),                                                         \
      "vehicle chosen for the map about to be played (one outside the catalogue is vehicle 0)")                    \
  KEY(Map, Int, "_map", "absent", orAbsent(0, 3), "selected map")                                                  \
  KEY(selectedMission, Int, "C<vehicle>M<map>", "absent", anyValue(),                                              \
      "selected (next) mission of that vehicle on that map; the list's length once all are done")                  \
  KEY(missionCompleted, Int, "M<map>C<vehicle>L<mission>", "absent", anyValue(),                                   \
      "that mission completed with that vehicle")                                                                  \
  KEY(fuel, Float, "Fuel<vehicle>", "100", clamped(0, 100),                                                        \
      "fuel of that vehicle, 0 to 100 (vehicles 0 to 6 on the first start)")                                       \
  KEY(Timer, String, "Timer", "*", timerStamp(), "time of the last fuel bookkeeping")                              \
  KEY(StartVehicle, Int, "CRVHC", "0", orAbsent(0, INT_MAX), "vehicle the garage starts with")                     \
  KEY(Wheel, Int, "_Whl", "absent", anyValue(), "tyre style (a step wraps any value into the list)")               \
  KEY(Rim, Int, "_Rim", "absent", anyValue(), "rim style (a step wraps any value into the list)")                  \
  KEY(VideoWatched, Int, "wathed", "absent", anyValue(), "the tutorial video has been watched")                    \
  KEY(ShowedReview, Int, "_showedPop", "absent", anyValue(), "the store review prompt was shown")

/// A saved key of one kind. Reads and writes go through its row's range.
template <class T>
struct PrefKey;

template <>
struct PrefKey<int> {
  std::string name;
  const PrefKeyInfo* info = nullptr;  ///< null: no row (ownership keys named by content)
  int get(const PrefsStore& p) const;
  /// A value the key may not hold is clamped, or not written (logged once).
  void set(PrefsStore& p, int v) const;
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
};
template <>
struct PrefKey<float> {
  std::string name;
  const PrefKeyInfo* info = nullptr;
  float get(const PrefsStore& p) const;
  void set(PrefsStore& p, float v) const;
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
};
template <>
struct PrefKey<std::string> {
  std::string name;
  const PrefKeyInfo* info = nullptr;
  std::string get(const PrefsStore& p) const;
  void set(PrefsStore& p, std::string_view v) const;
  bool exists(const PrefsStore& p) const { return p.hasKey(name); }
  void erase(PrefsStore& p) const { p.deleteKey(name); }
};

using IntKey = PrefKey<int>;
using FloatKey = PrefKey<float>;
using StringKey = PrefKey<std::string>;

namespace keys {
namespace detail {

enum class Id {
#define SNOWHAUL_KEY_ID(constant, kind, name, fresh, range, meaning) constant,
  SNOWHAUL_SAVED_KEYS(SNOWHAUL_KEY_ID)
#undef SNOWHAUL_KEY_ID
};

inline constexpr PrefKeyInfo kRows[] = {
#define SNOWHAUL_KEY_ROW(constant, kind, name, fresh, range, meaning) \
  {name, PrefsStore::Kind::kind, fresh, range, meaning},
    SNOWHAUL_SAVED_KEYS(SNOWHAUL_KEY_ROW)
#undef SNOWHAUL_KEY_ROW
};

constexpr int partsIn(std::string_view pattern) {
  int n = 0;
  for (char c : pattern) n += c == '<';
  return n;
}

/// "Fuel<vehicle>" with {3} is "Fuel3".
std::string compose(std::string_view pattern, std::initializer_list<int> parts);

template <PrefsStore::Kind K>
using KindType = std::conditional_t<K == PrefsStore::Kind::Int, int,
                                    std::conditional_t<K == PrefsStore::Kind::Float, float, std::string>>;

/// A composed key: a function from its numbers to the key.
template <class T, int Parts>
struct ComposedKey {
  std::string_view pattern;
  const PrefKeyInfo* info;
  template <class... I>
  requires(sizeof...(I) == Parts && (std::is_same_v<I, int> && ...)) PrefKey<T>
  operator()(I... parts) const { return {compose(pattern, {parts...}), info}; }
};

template <PrefsStore::Kind K, int Parts>
using KeyOf = std::conditional_t<Parts == 0, PrefKey<KindType<K>>, ComposedKey<KindType<K>, Parts>>;

}  // namespace detail

#define SNOWHAUL_KEY_CONSTANT(constant, kind, name, fresh, range, meaning)            \
  inline const detail::KeyOf<PrefsStore::Kind::kind, detail::partsIn(name)> constant{ \
      name, &detail::kRows[static_cast<int>(detail::Id::constant)]};
SNOWHAUL_SAVED_KEYS(SNOWHAUL_KEY_CONSTANT)
#undef SNOWHAUL_KEY_CONSTANT

/// Ownership keys are content strings (vehicle keys, map titles, licence letters): always ints, 1 when present.
IntKey owned(std::string_view contentKey);

/// Vehicles 0 to 6 get a full tank on the first start-up.
inline constexpr int kFirstRunFuelVehicles = 7;
inline constexpr float kFullTank = 100.0f;
}  // namespace keys

/// The whole key table, fixed keys and composed patterns, in declared order.
std::span<const PrefKeyInfo> prefKeyTable();
/// The table row that governs a stored key (composed ones included), or nullptr for an unknown key.
const PrefKeyInfo* findPrefKey(std::string_view key);

/// What in `store` a fresh install after its first start-up would not hold: unknown keys, wrong
/// kinds, values that are not the row's fresh ones, fixed keys that should be there and are not.
/// Empty when the store looks like a fresh install.
std::vector<std::string> freshInstallProblems(const PrefsStore& store);

}  // namespace snow

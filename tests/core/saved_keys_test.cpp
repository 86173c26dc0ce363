#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <variant>

#include "core/saved_keys.h"
#include "core/timer_stamp.h"
#include "platform/log.h"

namespace snow {
namespace {

TEST(PrefKeys, ComposedKeysAreDigitsWithoutSeparators) {
  EXPECT_EQ(keys::fuel(3).name, "Fuel3");
  EXPECT_EQ(keys::selectedMission(1, 2).name, "C1M2");
  EXPECT_EQ(keys::missionCompleted(2, 1, 3).name, "M2C1L3");
  EXPECT_EQ(keys::missionCompleted(0, 12, 10).name, "M0C12L10");
}

TEST(PrefKeys, EveryStoredKeyFindsItsRowAndKind) {
  struct Case {
    const char* key;
    PrefsStore::Kind kind;
  };
  for (Case c : {Case{"Fuel3", PrefsStore::Kind::Float}, Case{"C1M2", PrefsStore::Kind::Int},
                 Case{"M2C1L3", PrefsStore::Kind::Int}, Case{"Load", PrefsStore::Kind::String},
                 Case{"_audio", PrefsStore::Kind::Float}, Case{"Timer", PrefsStore::Kind::String}}) {
    const PrefKeyInfo* row = findPrefKey(c.key);
    ASSERT_NE(row, nullptr) << c.key;
    EXPECT_EQ(row->kind, c.kind) << c.key;
  }
  for (const char* unknown : {"Fuel", "Fuel03", "C1M", "M2C1L", "fuel3", "Truck"})
    EXPECT_EQ(findPrefKey(unknown), nullptr) << unknown;
  // The constants are the table's rows.
  EXPECT_EQ(keys::fuel(3).info, findPrefKey("Fuel3"));
  EXPECT_EQ(keys::Audio.info, findPrefKey("_audio"));
}

TEST(PrefKeys, EveryFreshValueIsOneTheKeyMayHold) {
  for (const PrefKeyInfo& row : prefKeyTable()) {
    std::string_view rest = row.fresh;
    while (!rest.empty()) {
      const std::size_t bar = rest.find('|');
      const std::string one(rest.substr(0, bar));
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      if (one == "absent" || one == "*" || row.kind == PrefsStore::Kind::String) continue;
      EXPECT_TRUE(row.range.holds(std::stod(one))) << row.name << " fresh " << one;
    }
  }
}

TEST(PrefKeys, AbsentKeysReadAsZero) {
  auto p = PrefsStore::inMemory();
  EXPECT_EQ(keys::Coins.get(*p), 0);
  EXPECT_FLOAT_EQ(keys::fuel(7).get(*p), 0.0f);
  EXPECT_EQ(keys::Load.get(*p), "");
}

using Stored = std::variant<int, float, std::string>;
using Read = std::variant<int, float, std::string>;

struct SavedValueCase {
  const char* key;
  Stored stored;  // as the file holds it
  Read read;      // what the game reads
  bool logged;    // one warning line, however often it is read
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A saved value outside what its key may hold reaches the game clamped or as absent.
TEST(PrefKeys, SavedValuesOutsideTheirRangeAreReadSafely) {
  const SavedValueCase cases[] = {
      {"Fuel0", kNaN, 0.0f, true},     // a truck that never moves
      {"Fuel0", 3e38f, 100.0f, true},  // endless fuel
      {"Fuel0", kInf, 100.0f, true},
      {"Fuel0", -5.0f, 0.0f, true},
      {"Fuel0", 42.5f, 42.5f, false},
      {"Fuel12", 100.0f, 100.0f, false},
      {"_audio", 7.0f, 1.0f, true},
      {"_audio", 0.25f, 0.25f, false},
      {"_rscale", 0.0f, 0.1f, true},  // nothing would be drawn
      // Keys whose readers give every value a meaning reach them as saved.
      {"_steer", 5, 5, false},  // any other method leaves the vehicle's own
      {"_steer", 2, 2, false},
      {"_lut", 2, 2, false},  // start-up and the post-processing switches read it differently
      {"_qlimit", 9, 9, false},
      {"TutoOrLoad", 2, 2, false},  // not 1: the garage
      {"TutoOrLoad", -1, -1, false},
      {"_Whl", -1, -1, false},  // a step wraps it to the last style
      {"_map", 4, 0, true},
      {"DRVBL", -100, 0, true},
      {"DRVBL", 1200, 1200, false},
      {"CarID", -1, 0, true},
      {"C1M2", -3, -3, false},  // out of the list: the runner picks as the garage would
      {"Timer", std::string("banana"), std::string(), true},
      {"Timer", formatTimerStamp(1'798'000'000'000'000), formatTimerStamp(1'798'000'000'000'000), false},
      {"Load", std::string("Garage"), std::string("Garage"), false},
  };
  for (const SavedValueCase& c : cases) {
    SCOPED_TRACE(c.key);
    Log log;
    log.setEcho(false);
    auto p = PrefsStore::inMemory(&log);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) p->setInt(c.key, v);
          else if constexpr (std::is_same_v<T, float>) p->setFloat(c.key, v);
          else p->setString(c.key, v);
        },
        c.stored);
    const PrefKeyInfo* row = findPrefKey(c.key);
    ASSERT_NE(row, nullptr);
    for (int time = 0; time < 3; ++time) {
      if (const int* want = std::get_if<int>(&c.read)) {
        EXPECT_EQ((IntKey{c.key, row}.get(*p)), *want);
      } else if (const float* wantF = std::get_if<float>(&c.read)) {
        const float got = FloatKey{c.key, row}.get(*p);
        EXPECT_FALSE(std::isnan(got));
        EXPECT_EQ(got, *wantF);
      } else {
        EXPECT_EQ((StringKey{c.key, row}.get(*p)), std::get<std::string>(c.read));
      }
    }
    EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    if (c.logged && !log.lines().empty()) {
      EXPECT_NE(log.lines()[0].text.find(std::string("\"") + c.key + "\""), std::string::npos) << log.lines()[0].text;
      EXPECT_NE(log.lines()[0].text.find(row->range.describe()), std::string::npos) << log.lines()[0].text;
    }
  }
}

// ... and the game never writes one back.
TEST(PrefKeys, ValuesOutsideTheRangeAreNeverSaved) {
  Log log;
  log.setEcho(false);
  auto p = PrefsStore::inMemory(&log);
  keys::fuel(0).set(*p, 40.0f);
  keys::fuel(0).set(*p, kNaN);
  EXPECT_EQ(p->getFloat("Fuel0"), 40.0f) << "NaN was not saved over the last good value";
  keys::fuel(0).set(*p, 1e30f);
  EXPECT_EQ(p->getFloat("Fuel0"), 100.0f);
  keys::Map.set(*p, 9);
  EXPECT_FALSE(p->hasKey("_map"));
  keys::Timer.set(*p, "soon");
  EXPECT_FALSE(p->hasKey("Timer"));
  keys::Coins.set(*p, -5);
  EXPECT_EQ(p->getInt("DRVBL"), 0);
  EXPECT_EQ(log.count("outside what it may hold"), 3u) << "once per key";
  EXPECT_EQ(log.count("not saved"), 3u);
}

struct EditedRowCase {
  const char* key;
  const char* value;  // as SQL, in place of the int the game saved
  int read;           // what the game reads through the key table
};

// A save edited by hand (or by another program) may hold what the game never writes: an int past
// 32 bits, a row without a value. Each reads by its key's rule; the rest of the save is untouched.
TEST(PrefKeys, RowsEditedInTheFileReadByTheirKeysRule) {
  const EditedRowCase cases[] = {
      {"DRVBL", "1099511627776", INT_MAX},  // 2^40 coins: clamped to the most there can be
      {"DRVBL", "-1099511627776", 0},      {"DRVBL", "NULL", 0},
      {"CarID", "1099511627776", 0},       // outside reads as absent
      {"_lut", "1099511627776", INT_MAX},  // any value: still on
  };
  const auto dir = std::filesystem::temp_directory_path() / ("snowhaul-edited-rows-" + std::to_string(getpid()));
  for (const EditedRowCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    std::filesystem::remove_all(dir);
    Log log;
    log.setEcho(false);
    {
      auto p = PrefsStore::open(dir, log);
      ASSERT_NE(p, nullptr);
      p->setInt(c.key, 5);
      keys::fuel(0).set(*p, 42.5f);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("UPDATE prefs SET value = ") + c.value + " WHERE key = '" + c.key + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    log.clear();
    auto p = PrefsStore::open(dir, log);
    ASSERT_NE(p, nullptr);
    const IntKey key{c.key, findPrefKey(c.key)};
    EXPECT_EQ(key.get(*p), c.read);
    EXPECT_EQ(key.get(*p), c.read);
    EXPECT_EQ(keys::fuel(0).get(*p), 42.5f) << "the rest of the save was lost";
    EXPECT_TRUE(p->saving());
    EXPECT_EQ(log.count("read otherwise than stored"), 1u);
    EXPECT_FALSE(log.contains("damaged"));
    // Set again, the row is mended.
    key.set(*p, 7);
    p.reset();
    log.clear();
    p = PrefsStore::open(dir, log);
    EXPECT_EQ(key.get(*p), 7);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace snow

/*
 * Pins the names of composed preference keys, the table row and kind a stored name resolves to,
 * and the zero or empty value read for an absent key.
 */
#include <gtest/gtest.h>

#include "core/prefs_store.h"

namespace snow {
namespace {

// Numbers are written without padding, so 12 and 10 give C12L10.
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
  // Near misses must find no row: a number left out, a leading zero, which would give Fuel3 a
  // second spelling, or another letter case.
  for (const char* unknown : {"Fuel", "Fuel03", "C1M", "M2C1L", "fuel3", "Truck"}) EXPECT_EQ(findPrefKey(unknown), nullptr) << unknown;
}

TEST(PrefKeys, AbsentKeysReadAsZero) {
  auto p = PrefsStore::inMemory();
  EXPECT_EQ(keys::Coins.get(*p), 0);
  EXPECT_FLOAT_EQ(keys::fuel(7).get(*p), 0.0f);
  EXPECT_EQ(keys::Load.get(*p), "");
}

}  // namespace
}  // namespace snow

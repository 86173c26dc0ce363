#include "platform/prefs/prefs_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <variant>

#include "platform/log.h"
#include "tests/platform/prefs/prefs_test_util.h"

namespace snow {
namespace {

namespace fs = std::filesystem;
using Kind = PrefsStore::Kind;
using test::TempDir;

class PrefsFileTest : public testing::Test {
 protected:
  PrefsFileTest() { log_.setEcho(false); }
  // A failed open is recorded without stopping the test, and the null pointer is still returned,
  // so callers assert on the result before using it. The failure message quotes the last log line,
  // guarded for an empty log.
  std::unique_ptr<PrefsStore> openStore() {
    auto store = PrefsStore::open(dir_.path(), log_);
    EXPECT_NE(store, nullptr) << (log_.lines().empty() ? "" : log_.lines().back().text);
    return store;
  }
  fs::path file() const { return dir_.path() / "prefs.sqlite"; }

  TempDir dir_;
  Log log_;
};

// The same rules in memory and on disk.

enum class Backing { Memory, Disk };

// Takes the fixture's folder and log along even for the memory backing, so that one test body can
// serve both; only make() looks at the parameter.
class PrefsKindsTest : public PrefsFileTest, public testing::WithParamInterface<Backing> {
 protected:
  std::unique_ptr<PrefsStore> make() { return GetParam() == Backing::Memory ? PrefsStore::inMemory() : openStore(); }
};

TEST_P(PrefsKindsTest, AbsentKeysReadAsZero) {
  auto store = make();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("Money"), 0);
  EXPECT_EQ(store->getFloat("Money"), 0.0f);
  EXPECT_EQ(store->getString("Money"), "");
  EXPECT_FALSE(store->hasKey("Money"));
  EXPECT_EQ(store->kindOf("Money"), std::nullopt);
  store->deleteKey("Money");  // deleting nothing is fine
  EXPECT_TRUE(store->keys().empty());
}

TEST_P(PrefsKindsTest, KeyHoldsOneKindAndOtherKindsReadAsZero) {
  auto store = make();
  ASSERT_TRUE(store);
  store->setInt("Money", 1250);
  EXPECT_EQ(store->kindOf("Money"), Kind::Int);
  EXPECT_EQ(store->getInt("Money"), 1250);
  // 1250 would convert to a float or a string without trouble, so these two lines show that a read
  // of another kind yields the zero value instead of converting.
  EXPECT_EQ(store->getFloat("Money"), 0.0f);
  EXPECT_EQ(store->getString("Money"), "");

  store->setFloat("Money", 2.5f);
  EXPECT_EQ(store->kindOf("Money"), Kind::Float);
  EXPECT_EQ(store->getFloat("Money"), 2.5f);
  EXPECT_EQ(store->getInt("Money"), 0);

  store->setString("Money", "lots");
  EXPECT_EQ(store->kindOf("Money"), Kind::String);
  EXPECT_EQ(store->getString("Money"), "lots");
  EXPECT_EQ(store->getFloat("Money"), 0.0f);

  EXPECT_FALSE(store->hasKey("money")) << "keys are case-sensitive";
  store->deleteKey("Money");
  EXPECT_FALSE(store->hasKey("Money"));
  EXPECT_EQ(store->getString("Money"), "");
  // The key last held a string; after deletion it accepts an int as if new, with no trace of the
  // earlier kind.
  store->setInt("Money", 3);
  EXPECT_EQ(store->getInt("Money"), 3);
}

TEST_P(PrefsKindsTest, KeysComeInByteOrder) {
  auto store = make();
  ASSERT_TRUE(store);
  // Inserted out of order on purpose. By bytes the empty key comes first, then "B" (0x42), "a"
  // (0x61) and "b" (0x62); "a2" would sit between the last two, and its deletion must remove it
  // from the listing.
  for (const char* key : {"b", "a", "B", "a2", ""}) store->setInt(key, 1);
  store->deleteKey("a2");
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"", "B", "a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Backings, PrefsKindsTest, testing::Values(Backing::Memory, Backing::Disk),
                         [](const auto& info) { return info.param == Backing::Memory ? "Memory" : "Disk"; });

using Model = std::map<std::string, std::variant<int, float, std::string>>;

// The map iterates in the byte order of std::string, so the keys gathered on the way are also the
// exact list keys() must return. That last comparison catches leftovers, such as a deleted key
// that came back, which the loop over the model cannot see.
void expectSame(const PrefsStore& store, const Model& model, const std::string& when) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : model) {
    keys.push_back(key);
    SCOPED_TRACE(when + ", key '" + key + "'");
    if (const int* i = std::get_if<int>(&value)) {
      EXPECT_EQ(store.kindOf(key), Kind::Int);
      EXPECT_EQ(store.getInt(key), *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      EXPECT_EQ(store.kindOf(key), Kind::Float);
      // Compared as bits because == would accept 0.0f for -0.0f, whose patterns are 0 and
      // 0x80000000.
      EXPECT_EQ(std::bit_cast<uint32_t>(store.getFloat(key)), std::bit_cast<uint32_t>(*f));
    } else {
      EXPECT_EQ(store.kindOf(key), Kind::String);
      EXPECT_EQ(store.getString(key), std::get<std::string>(value));
    }
  }
  EXPECT_EQ(store.keys(), keys) << when;
}

// Random sets, kind changes and deletes, several per key and frame, checked against a map after
// every reopen. Odd keys (empty, embedded NUL, UTF-8) and odd strings ride along.
TEST_F(PrefsFileTest, RandomWritesSurviveReopening) {
  // The key with the embedded NUL needs its explicit length, 3 + 1 + 3 = 7; built from the literal
  // alone it would end at "nul". "Money" and "money" are there together to catch any folding of
  // case.
  const std::vector<std::string> keyPool = {"Money",
                                            "money",
                                            "",
                                            std::string("nul\0key", 7),
                                            "Schnee\xc3\xa4",
                                            "k1",
                                            "k2",
                                            "k3",
                                            "k4",
                                            "a-much-longer-key-that-does-not-fit-inline"};
  const std::vector<std::string> textPool = {"", "snow", std::string("a\0b", 3), std::string(3000, 'x'),
                                             "\xe2\x9d\x84"};
  // The fixed seed makes each run repeat the same steps, so the step number in a failure message
  // is enough to reproduce it.
  std::mt19937 rng(20261223);
  Model model;
  auto store = openStore();
  ASSERT_TRUE(store);
  for (int step = 0; step < 3000; ++step) {
    const std::string& key = keyPool[rng() % keyPool.size()];
    switch (rng() % 4) {
      case 0: {
        const int v = static_cast<int>(rng());
        store->setInt(key, v);
        model[key] = v;
        break;
      }
      case 1: {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7f7fffffu);  // finite, either sign
        store->setFloat(key, v);
        model[key] = v;
        break;
      }
      case 2: {
        const std::string& v = textPool[rng() % textPool.size()];
        store->setString(key, v);
        model[key] = v;
        break;
      }
      // Often hits a key that is not there, which must leave both the store and the model
      // unchanged.
      default: store->deleteKey(key); model.erase(key);
    }
    // One step in four ends the frame on average, so a frame may hold several writes to one key,
    // and the last of them must win.
    if (rng() % 4 == 0) store->endFrame();
    // True at steps 499, 999, 1499 and so on up to 2999, six reopenings in all; those at 499, 1499
    // and 2499 end the frame first.
    if (step % 500 == 499) {
      // Every other reopen skips the last endFrame(): the destructor must hand that frame over too.
      if (step % 1000 == 499) store->endFrame();
      // Destroys the old store before the new one opens. With the assignment below alone,
      // openStore() would run while the old store still had the file open and its last frame not
      // yet handed over.
      store.reset();
      store = openStore();
      ASSERT_TRUE(store);
      expectSame(*store, model, "after reopening at step " + std::to_string(step));
    }
  }
  EXPECT_FALSE(log_.contains("corrupt"));
}

std::string floatKey(std::size_t i) {
  std::string key = "f";  // appended: GCC 12 warns falsely (-Wrestrict) on "f" + std::to_string(i)
  key += std::to_string(i);
  return key;
}

TEST_F(PrefsFileTest, FloatsRoundTripExactly) {
  const std::vector<float> values = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     1.0f / 3.0f,
                                     -123456.789f,
                                     16777217.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    // Saved over +0 first: -0 == +0, yet it is a change that must be written.
    for (std::size_t i = 0; i < values.size(); ++i) store->setFloat(floatKey(i), 0.0f);
    store->endFrame();
    for (std::size_t i = 0; i < values.size(); ++i) store->setFloat(floatKey(i), values[i]);
    store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  auto store = openStore();
  ASSERT_TRUE(store);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(std::bit_cast<uint32_t>(store->getFloat(floatKey(i))), std::bit_cast<uint32_t>(values[i]))
        << "value " << values[i];
  // SQLite keeps NaN as NULL, which reads as absent, as a NULL int does.
  EXPECT_EQ(store->kindOf("nan"), std::nullopt);
  EXPECT_EQ(log_.count("key 'nan': float holds no value, read as absent"), 1u);
  EXPECT_FALSE(log_.contains("corrupt"));
}

// Runs `sql` on the file behind the store's back; with `keepWal` the change stays in the WAL.
void editRaw(const fs::path& file, const char* sql, bool keepWal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // When the last connection closes, SQLite normally copies the WAL into the database and deletes
  // it. This switch turns that off for the connection, so the edit is still only in the WAL
  // afterwards.
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  // Freeing null is allowed, so the success path needs no test. It comes after the expectation
  // because the failure message still reads the text.
  sqlite3_free(error);
  sqlite3_close(db);
}

/// Root writes anything: for the permission cases, this thread (and the threads it starts) gives
/// that up for a while, so the cases behave as for a player.
class WithoutOverridingPermissions {
 public:
  // If either system call fails, active_ stays false, the thread keeps the rights it had and the
  // destructor does nothing. Only the effective set is lowered; the permitted set keeps both
  // capabilities, and that is what lets the destructor raise them again.
  WithoutOverridingPermissions() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutOverridingPermissions() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }

 private:
  // Process id 0 means the calling thread. Version 3 of this interface passes 64 capability bits
  // as two 32-bit structs, hence the arrays of two; both capabilities cleared here have numbers
  // below 32 and so lie in the first.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool active_ = false;
};

// Counts only the 300 string values; "Coins" is checked separately.
enum class Kept { All, AllButOne, Some, None };

struct StoreCase {
  const char* name;
  std::function<void(const fs::path& file)> spoil;  // gets a closed store holding 300 values and "Coins"
  Kept kept;                                        // values the game sees after opening
  bool setAside;                                    // the file is renamed aside, bytes intact
  bool saving;                                      // changes reach the disk
  bool saysAgain;                                   // the row stays as it is until the game sets the key
  const char* says;                                 // in exactly one error line; nullptr: no error line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

// The size check keeps the write inside the file. Being an ASSERT in a helper, it returns from the
// helper only, and the calling test carries on with the file untouched.
void setByte(const fs::path& file, std::size_t offset, char value) {
  std::string bytes = test::readBytes(file);
  ASSERT_GT(bytes.size(), offset);
  bytes[offset] = value;
  test::writeBytes(file, bytes);
}

// Clears the write bit for owner, group and others and leaves the rest. It serves for folders too,
// where a missing write bit stops files from being created, renamed or deleted inside.
void removeWrite(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

class PrefsStoreOpenTest : public PrefsFileTest, public testing::WithParamInterface<StoreCase> {
 protected:
  // Runs before the base class destroys dir_, so the folder is writable again by the time it is
  // torn down. The error_code overloads matter because file() may not exist by then, and an
  // exception must not leave a destructor.
  ~PrefsStoreOpenTest() override {
    std::error_code ec;
    fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
  // Adds one for each key whose value is exactly what the test wrote: key27, for instance, must
  // hold 100 times 'b', since 27 % 26 is 1. A missing key reads as "" and does not count, and
  // neither does a value changed by the spoiler.
  std::size_t count(const PrefsStore& store) {
    std::size_t n = 0;
    for (int i = 0; i < 300; ++i) n += store.getString("key" + std::to_string(i)) == std::string(100, 'a' + i % 26);
    return n;
  }
  // Leaves out the -wal and -shm companions, so one damaged database counts once even if its side
  // files were renamed with it.
  std::vector<fs::path> setAsideFiles() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        out.push_back(entry.path());
    }
    return out;
  }
};

// Each way a save can be found at launch, decided as the player wants: what can be read is shown;
// damage is set aside with the values carried over; a file that cannot be written is never moved.
TEST_P(PrefsStoreOpenTest, PlayerKeepsWhatCanBeRead) {
  const StoreCase& c = GetParam();
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store->setInt("Coins", 1250);
  }
  WithoutOverridingPermissions asAPlayer;
  c.spoil(file());
  const std::string original = fs::is_regular_file(file()) ? test::readBytes(file()) : "";
  log_.clear();

  auto store = PrefsStore::open(dir_.path(), log_);
  ASSERT_TRUE(store);
  const std::size_t seen = count(*store);
  switch (c.kept) {
    case Kept::All: EXPECT_EQ(seen, 300u); break;
    case Kept::AllButOne: EXPECT_EQ(seen, 299u); break;
    case Kept::Some:
      EXPECT_GT(seen, 0u);
      EXPECT_LT(seen, 300u);
      break;
    case Kept::None: EXPECT_EQ(seen, 0u); break;
  }
  if (c.kept == Kept::All || c.kept == Kept::AllButOne) {
    EXPECT_EQ(store->getInt("Coins"), 1250);
  }
  EXPECT_EQ(store->saving(), c.saving);

  std::size_t errors = 0;
  std::string errorText;
  for (const auto& line : log_.lines())
    if (line.level == Log::Level::Error) {
      ++errors;
      errorText += line.text + "\n";
    }
  if (c.says) {
    EXPECT_EQ(errors, 1u) << errorText;
    EXPECT_NE(errorText.find(c.says), std::string::npos) << errorText;
    EXPECT_NE(errorText.find(file().string()), std::string::npos) << "the line names the file: " << errorText;
  } else {
    EXPECT_EQ(errors, 0u) << errorText;
  }

  const std::vector<fs::path> aside = setAsideFiles();
  if (c.setAside) {
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readBytes(aside[0]), original) << "the set-aside file keeps its bytes";
    EXPECT_NE(errorText.find(aside[0].string()), std::string::npos) << errorText;
  } else {
    EXPECT_TRUE(aside.empty()) << "a file that is not damaged is never moved";
    if (!original.empty()) {
      EXPECT_EQ(test::readBytes(file()), original);
    }
  }

  // Play on: a change, a relaunch.
  store->setInt("Coins", 2000);
  store.reset();
  log_.clear();
  store = PrefsStore::open(dir_.path(), log_);
  ASSERT_TRUE(store);
  if (c.saving) {
    EXPECT_EQ(store->getInt("Coins"), 2000) << "saving works again";
    EXPECT_EQ(count(*store), seen);
    if (c.saysAgain) {
      EXPECT_EQ(log_.count(c.says), 1u);
    } else {
      EXPECT_TRUE(log_.lines().empty()) << log_.lines().front().text;
    }
  } else {
    EXPECT_EQ(store->getInt("Coins"), c.kept == Kept::None ? 0 : 1250) << "nothing was saved, nothing was lost";
    EXPECT_EQ(setAsideFiles().size(), 0u);
  }
}

const StoreCase kStoreCases[] = {
    {"Good", [](const fs::path&) {}, Kept::All, false, true, false, nullptr},
    // SQLite opens it read-only, and the integrity check passes.
    {"HeaderWriteVersionByte", [](const fs::path& file) { setByte(file, 18, 0x2e); }, Kept::All, true, true, false,
     "was damaged"},
    {"UnknownKind", [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 7 WHERE key = 'key5'"); },
     Kept::AllButOne, true, true, false, "carried its 300 readable value(s)"},
    {"IntWithTextValue", [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 0 WHERE key = 'key5'"); },
     Kept::AllButOne, true, true, false, "was damaged"},
    // Rows the game can read without setting the file aside: what they hold goes by the key's rule.
    {"IntOutOfRange",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 0, value = 1 << 40 WHERE key = 'key5'"); },
     Kept::AllButOne, false, true, true, "key 'key5': int 1099511627776 is past 32 bits, read as 2147483647"},
    // No value reads as absent; the row goes with the first commit.
    {"IntHoldsNull",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 0, value = NULL WHERE key = 'key5'"); },
     Kept::AllButOne, false, true, false, "key 'key5': int holds no value, read as absent"},
    {"FloatHoldsNull",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 1, value = NULL WHERE key = 'key5'"); },
     Kept::AllButOne, false, true, false, "key 'key5': float holds no value, read as absent"},
    {"FloatOutOfRange",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 1, value = 1e300 WHERE key = 'key5'"); },
     Kept::AllButOne, true, true, false, "was damaged"},
    // What lies past the cut is gone, and so are both ends of the key order here.
    {"TruncatedToHalf", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }, Kept::None, true,
     true, false, "nothing in it could be read"},
    {"PageInTheMiddleZeroed",
     [](const fs::path& file) {
       std::string bytes = test::readBytes(file);
       std::fill(bytes.begin() + 6 * 4096, bytes.begin() + 7 * 4096, '\0');
       test::writeBytes(file, bytes);
     },
     Kept::Some, true, true, false, "was damaged"},
    {"TruncatedWithFramesInWal",
     [](const fs::path& file) {
       editRaw(file, "UPDATE prefs SET value = 'changed' WHERE key = 'key5'", true);
       fs::resize_file(file, fs::file_size(file) / 2);
     },
     Kept::Some, true, true, false, "was damaged"},
    {"Garbage",
     [](const fs::path& file) {
       std::string bytes(8192, '\0');
       std::mt19937 rng(7);
       for (char& ch : bytes) ch = static_cast<char>(rng());
       test::writeBytes(file, bytes);
     },
     Kept::None, true, true, false, "nothing in it could be read"},
    {"TruncatedInsideHeader", [](const fs::path& file) { fs::resize_file(file, 60); }, Kept::None, true, true, false,
     "nothing in it could be read"},
    {"NotOurTable",
     [](const fs::path& file) { editRaw(file, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, data BLOB)"); },
     Kept::None, true, true, false, "nothing in it could be read"},
    {"NewerFormat", [](const fs::path& file) { editRaw(file, "PRAGMA user_version = 99"); }, Kept::None, true, true,
     false, "unknown format version 99"},
    {"ReadOnlyFile", [](const fs::path& file) { removeWrite(file); }, Kept::All, false, false, false, "the save file"},
    {"ReadOnlyFolder", [](const fs::path& file) { removeWrite(file.parent_path()); }, Kept::All, false, false, false,
     "cannot be written (Permission denied); playing on with the 301 saved value(s)"},
    {"ReadOnlyFolderAndNoFile",
     [](const fs::path& file) {
       fs::remove(file);
       removeWrite(file.parent_path());
     },
     Kept::None, false, false, false, "playing on from a fresh start"},
    // Not corruption: SQLite cannot open the WAL, the store itself is good.
    {"WalIsAFolder", [](const fs::path& file) { fs::create_directory(file.string() + "-wal"); }, Kept::All, false,
     false, false, "-wal\" is not a file"},
};

INSTANTIATE_TEST_SUITE_P(Files, PrefsStoreOpenTest, testing::ValuesIn(kStoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The set-aside name has one-second resolution; a second bad file in the same second must not replace the first.
TEST_F(PrefsFileTest, SettingAsideTwiceKeepsBothFiles) {
  test::writeBytes(file(), "first garbage, long enough to be read as a database header.......................");
  // The temporary store is destroyed within this statement, so the file is closed before the
  // second garbage is written over it.
  ASSERT_TRUE(openStore());
  test::writeBytes(file(), "second garbage, long enough to be read as a database header......................");
  ASSERT_TRUE(openStore());
  std::set<std::string> contents;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) {
      // The two texts differ, so the set ends with two entries only if both files survived.
      // Looking for the word "garbage" keeps other files with the same name prefix out of the
      // count.
      const std::string bytes = test::readBytes(entry.path());
      if (bytes.find("garbage") != std::string::npos) contents.insert(bytes);
    }
  EXPECT_EQ(contents.size(), 2u);
}

TEST_F(PrefsFileTest, FolderThatCannotBeWrittenIsReported) {
  test::writeBytes(dir_.path() / "plain-file", "not a folder");
  // The first path is itself a plain file; the second would need a folder inside a plain file.
  // Neither depends on permissions, so both fail for root as well.
  for (const fs::path& folder : {dir_.path() / "plain-file", dir_.path() / "plain-file" / "saves"}) {
    log_.clear();
    EXPECT_EQ(PrefsStore::open(folder, log_), nullptr) << folder;
    ASSERT_FALSE(log_.lines().empty());
    EXPECT_EQ(log_.lines().back().level, Log::Level::Error);
    EXPECT_NE(log_.lines().back().text.find(folder.string()), std::string::npos) << log_.lines().back().text;
  }
  EXPECT_EQ(test::readBytes(dir_.path() / "plain-file"), "not a folder");
}

// One store at a time writes a folder: a second one (another game) reads what the first saved,
// saves nothing and moves nothing, and the folder is free again once the first closes.
TEST_F(PrefsFileTest, OneStoreAtATimeWritesTheFolder) {
  auto first = openStore();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->heldElsewhere(), "");
  first->setInt("Coins", 500);
  first->endFrame();
  first->flush();

  auto second = openStore();
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->saving());
  EXPECT_EQ(second->heldElsewhere(), "another game (process " + std::to_string(getpid()) + ")");
  EXPECT_EQ(second->getInt("Coins"), 500);
  second->setInt("Coins", 9);
  second->endFrame();
  const SaveLoss lost = second->close();
  EXPECT_EQ(lost.frames, 1);
  EXPECT_NE(lost.why.find("in use by another game"), std::string::npos) << lost.why;

  first->setInt("Coins", 600);
  EXPECT_EQ(first->close().frames, 0);
  auto third = openStore();
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->saving());
  EXPECT_EQ(third->getInt("Coins"), 600) << "the first store's values are what the folder keeps";
  EXPECT_FALSE(log_.contains("damaged"));
}

// The lock goes with the process, however it ends: a killed game leaves the folder free.
TEST_F(PrefsFileTest, AKilledGameLeavesTheFolderFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir_.path(), log);
    const char byte = store && store->saving() ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  EXPECT_FALSE(openStore()->heldElsewhere().empty()) << "held while the game runs";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  auto store = openStore();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->saving());
  EXPECT_EQ(store->heldElsewhere(), "");
}

// A game in play keeps the file to itself between checkpoints (at 60 frames a second, a minute
// apart); another process that reads the save (`snowhaul prefs get`) still gets a whole frame,
// each time it asks, and the game saves on after it.
TEST_F(PrefsFileTest, AnotherProcessReadsTheSaveOfAGameInPlay) {
  constexpr int kKeys = 8;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir_.path(), log);
    if (!store || !store->saving()) _exit(1);
    for (int frame = 1;; ++frame) {
      for (int k = 0; k < kKeys; ++k) store->setInt("Frame" + std::to_string(k), frame);
      store->endFrame();
      if (frame == 10 && write(ready[1], "y", 1) != 1) _exit(1);
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  int last = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("read " + std::to_string(round));
    auto reader = openStore();
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->heldElsewhere().empty());
    const int frame = reader->getInt("Frame0");
    EXPECT_GT(frame, last) << "the game saves on between reads";
    for (int k = 1; k < kKeys; ++k) EXPECT_EQ(reader->getInt("Frame" + std::to_string(k)), frame) << "a torn frame";
    last = frame;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_FALSE(log_.contains("could not read")) << log_.lines().back().text;
  auto after = openStore();
  ASSERT_TRUE(after);
  EXPECT_GE(after->getInt("Frame0"), last);
}

// `snowhaul prefs` holds the folder for a moment: a game that starts meanwhile waits it out
// rather than taking it for another game.
TEST_F(PrefsFileTest, AMomentsHoldIsWaitedOut) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open((dir_.path() / "prefs.lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "y", 1) != 1) _exit(1);
    usleep(100'000);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  auto store = openStore();
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->heldElsewhere(), "");
  EXPECT_TRUE(store->saving());
}

// Checkpoints run beside the commits; they must still fold the WAL back, or it grows with every
// frame. Frames as fast as they come leave a checkpoint no gap to catch up in, so past its limit
// (64 MiB) the writer makes one.
TEST_F(PrefsFileTest, TheWalIsFoldedBackWhileTheGamePlays) {
  auto store = openStore();
  ASSERT_TRUE(store);
  const fs::path wal = file().string() + "-wal";
  std::uintmax_t largest = 0;
  const int frames = 80000;  // more than the limit's worth of commits, one page each
  for (int frame = 0; frame < frames; ++frame) {
    store->setString("Trail", std::string(static_cast<std::size_t>(100 + frame % 50), 'x'));
    store->endFrame();
    if (frame % 1000 == 999) {
      std::error_code ec;
      largest = std::max(largest, fs::file_size(wal, ec));
    }
  }
  EXPECT_LT(largest, (64u << 20) + (4u << 20)) << "the WAL is never folded back";
  store.reset();
  EXPECT_FALSE(fs::exists(wal)) << "closing folds the WAL in";
  EXPECT_EQ(openStore()->getString("Trail").size(), 100u + (frames - 1) % 50);
}

// Runs `body` in a child process (it may change process limits) and returns its exit code.
int runInChild(const std::function<int()>& body) {
  // Only the calling thread lives on in a forked child, so a store opened before the fork would
  // have no working writer thread there. The body therefore opens its own.
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    // _exit() skips the exit handlers and destructors copied from the parent, so the child neither
    // reports test results nor cleans up the parent's folder. An exception ends as code 99.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives 100 plus the signal number, 109 for SIGKILL, which stays
  // clear of the small codes a body returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A full disk: reported from the writer thread, and nothing is lost once there is room again.
TEST_F(PrefsFileTest, FailedCommitsAreLoggedAndRetried) {
  { ASSERT_TRUE(openStore()); }
  const fs::path dir = dir_.path();
  const int code = runInChild([&] {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir, log);
    if (!store) return 1;
    // The file may not grow: commits fail with "database or disk is full".
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{static_cast<rlim_t>(fs::file_size(dir / "prefs.sqlite") + 4096), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    for (int frame = 0; frame < 5; ++frame) {
      store->setString("Save" + std::to_string(frame), std::string(20000, 'a' + frame));
      store->endFrame();
      store->flush();
    }
    store->endFrame();  // hands the writer's queued messages to the log
    if (log.count("could not save") != 1) return 2;
    setrlimit(RLIMIT_FSIZE, &limit);
    store->setInt("AfterRoom", 1);
    store->endFrame();
    store->flush();
    store->endFrame();
    if (!log.contains("works again")) return 3;
    return 0;
  });
  ASSERT_EQ(code, 0) << "1: open failed, 2: failure not logged once, 3: recovery not logged";
  // Closed while the disk is still full: the loss is said, in frames, with why.
  const int closed = runInChild([&] {
    Log log;
    log.setEcho(false);
    auto store = PrefsStore::open(dir, log);
    if (!store) return 1;
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{16384, limit.rlim_max};  // the WAL holds three pages, no value of 20000 bytes
    setrlimit(RLIMIT_FSIZE, &full);
    for (int frame = 0; frame < 3; ++frame) {
      store->setString("Lost" + std::to_string(frame), std::string(20000, 'a' + frame));
      store->endFrame();
    }
    store->endFrame();  // a frame without changes loses nothing
    const SaveLoss loss = store->close();
    if (loss.frames != 3) return 2;
    if (loss.why.find("File too large") == std::string::npos) return 3;
    if (log.count("the changes of 3 frame(s) are lost") != 1) return 4;
    return 0;
  });
  ASSERT_EQ(closed, 0) << "1: open failed, 2: not 3 frames lost, 3: no reason, 4: not logged once";
  auto store = openStore();
  ASSERT_TRUE(store);
  for (int frame = 0; frame < 5; ++frame)
    EXPECT_EQ(store->getString("Save" + std::to_string(frame)), std::string(20000, 'a' + frame)) << frame;
  EXPECT_EQ(store->getInt("AfterRoom"), 1);
  EXPECT_FALSE(store->hasKey("Lost0"));
}

}  // namespace
}  // namespace snow

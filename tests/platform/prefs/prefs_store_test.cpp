#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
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
  store->setInt("Money", 3);
  EXPECT_EQ(store->getInt("Money"), 3);
}

TEST_P(PrefsKindsTest, KeysComeInByteOrder) {
  auto store = make();
  ASSERT_TRUE(store);
  for (const char* key : {"b", "a", "B", "a2", ""}) store->setInt(key, 1);
  store->deleteKey("a2");
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"", "B", "a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Backings, PrefsKindsTest, testing::Values(Backing::Memory, Backing::Disk),
                         [](const auto& info) { return info.param == Backing::Memory ? "Memory" : "Disk"; });

using Model = std::map<std::string, std::variant<int, float, std::string>>;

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
      default:
        store->deleteKey(key);
        model.erase(key);
    }
    if (rng() % 4 == 0) store->endFrame();
    if (step % 500 == 499) {
      // Every other reopen skips the last endFrame(): the destructor must hand that frame over too.
      if (step % 1000 == 499) store->endFrame();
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
  EXPECT_EQ(store->kindOf("nan"), Kind::Float);
  EXPECT_TRUE(std::isnan(store->getFloat("nan")));
  EXPECT_FALSE(log_.contains("corrupt"));
}

// Runs `sql` on the file behind the store's back; with `keepWal` the change stays in the WAL.
void editRaw(const fs::path& file, const char* sql, bool keepWal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path& file)> spoil;  // gets a closed store holding 300 values
};

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class PrefsBadFileTest : public PrefsFileTest, public testing::WithParamInterface<BadFile> {};

TEST_P(PrefsBadFileTest, IsSetAsideAndAFreshStoreWorks) {
  {
    auto store = openStore();
    ASSERT_TRUE(store);
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
  }
  GetParam().spoil(file());
  const std::string original = test::readBytes(file());
  const fs::path wal = file().string() + "-wal";
  const std::string originalWal = fs::exists(wal) ? test::readBytes(wal) : "";

  auto store = openStore();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->keys().empty());
  fs::path aside;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
      aside = entry.path();
  }
  ASSERT_FALSE(aside.empty()) << "no prefs.sqlite.corrupt-* file";
  EXPECT_EQ(test::readBytes(aside), original) << "the set-aside file must keep its bytes";
  if (!originalWal.empty()) {
    EXPECT_EQ(test::readBytes(aside.string() + "-wal"), originalWal) << "and so must its WAL";
  }
  ASSERT_EQ(log_.count("corrupt"), 1u);
  const std::string line = log_.lines().back().text;
  EXPECT_EQ(log_.lines().back().level, Log::Level::Error);
  EXPECT_NE(line.find(file().string()), std::string::npos) << line;
  EXPECT_NE(line.find(aside.string()), std::string::npos) << line;

  store->setInt("Money", 42);
  store.reset();
  store = openStore();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("Money"), 42);
  EXPECT_EQ(log_.count("corrupt"), 1u);
}

const BadFile kBadFiles[] = {
    {"Garbage",
     [](const fs::path& file) {
       std::string bytes(8192, '\0');
       std::mt19937 rng(7);
       for (char& c : bytes) c = static_cast<char>(rng());
       test::writeBytes(file, bytes);
     }},
    {"TruncatedToHalf", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"TruncatedWithFramesInWal",
     [](const fs::path& file) {
       editRaw(file, "UPDATE prefs SET value = 'changed' WHERE key = 'key5'", true);
       fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"TruncatedInsideHeader", [](const fs::path& file) { fs::resize_file(file, 60); }},
    {"UnknownKind", [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 7 WHERE key = 'key5'"); }},
    {"IntWithTextValue", [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 0 WHERE key = 'key5'"); }},
    {"IntOutOfRange",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 0, value = 1 << 40 WHERE key = 'key5'"); }},
    {"FloatOutOfRange",
     [](const fs::path& file) { editRaw(file, "UPDATE prefs SET kind = 1, value = 1e300 WHERE key = 'key5'"); }},
    {"NotOurTable",
     [](const fs::path& file) { editRaw(file, "DROP TABLE prefs; CREATE TABLE prefs (name TEXT, data BLOB)"); }},
    {"NewerFormat", [](const fs::path& file) { editRaw(file, "PRAGMA user_version = 99"); }},
};

INSTANTIATE_TEST_SUITE_P(Files, PrefsBadFileTest, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The set-aside name has one-second resolution; a second bad file in the same second must not replace the first.
TEST_F(PrefsFileTest, SettingAsideTwiceKeepsBothFiles) {
  test::writeBytes(file(), "first garbage, long enough to be read as a database header.......................");
  ASSERT_TRUE(openStore());
  test::writeBytes(file(), "second garbage, long enough to be read as a database header......................");
  ASSERT_TRUE(openStore());
  std::set<std::string> contents;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) {
      const std::string bytes = test::readBytes(entry.path());
      if (bytes.find("garbage") != std::string::npos) contents.insert(bytes);
    }
  EXPECT_EQ(contents.size(), 2u);
}

TEST_F(PrefsFileTest, FolderThatCannotBeWrittenIsReported) {
  test::writeBytes(dir_.path() / "plain-file", "not a folder");
  for (const fs::path& folder : {dir_.path() / "plain-file", dir_.path() / "plain-file" / "saves"}) {
    log_.clear();
    EXPECT_EQ(PrefsStore::open(folder, log_), nullptr) << folder;
    ASSERT_FALSE(log_.lines().empty());
    EXPECT_EQ(log_.lines().back().level, Log::Level::Error);
    EXPECT_NE(log_.lines().back().text.find(folder.string()), std::string::npos) << log_.lines().back().text;
  }
  EXPECT_EQ(test::readBytes(dir_.path() / "plain-file"), "not a folder");
}

// Runs `body` in a child process (it may change process limits) and returns its exit code.
int runInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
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
  auto store = openStore();
  ASSERT_TRUE(store);
  for (int frame = 0; frame < 5; ++frame)
    EXPECT_EQ(store->getString("Save" + std::to_string(frame)), std::string(20000, 'a' + frame)) << frame;
  EXPECT_EQ(store->getInt("AfterRoom"), 1);
}

}  // namespace
}  // namespace snow

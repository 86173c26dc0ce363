#include "platform/prefs/prefs_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/log.h"

namespace snow {
namespace {

namespace fs = std::filesystem;

// Stored kind codes: part of the file format, never renumber.
constexpr int64_t kKindInt = 0;
constexpr int64_t kKindFloat = 1;
constexpr int64_t kKindString = 2;
// PRAGMA user_version of the files we write.
constexpr int kFormatVersion = 1;
constexpr const char* kFileName = "prefs.sqlite";
// Files SQLite keeps beside the database; they travel with it when it is set aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr int kBusyTimeoutMs = 2000;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

StmtPtr prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  return StmtPtr(s);
}

/// Steps `s` to the end and resets it; SQLITE_DONE on success.
int runToEnd(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  return rc;
}

/// Prepares, runs and finalizes one statement; SQLITE_DONE on success.
int execute(sqlite3* db, const char* sql) {
  StmtPtr s = prepare(db, sql);
  return s ? runToEnd(s.get()) : sqlite3_errcode(db);
}

std::string errorText(sqlite3* db, int rc) {
  return db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

std::string inQuotes(const fs::path& p) {
  std::string out(1, '\'');  // built up by appending: GCC 12 warns falsely on "'" + s + "'"
  out += p.native();
  out += '\'';
  return out;
}

enum class Verdict { Ok, SetAside, LeaveAlone };

/// What reading the existing file found.
struct Probe {
  Verdict verdict = Verdict::Ok;
  std::string reason;
};

// A locked file belongs to another running game: leave it be. Out of memory says nothing about
// the file. Every other failure means the file can't be used as it is.
Probe failed(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  const bool transient = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
  return {transient ? Verdict::LeaveAlone : Verdict::SetAside, errorText(db, rc)};
}

/// Validates the file and reads every value, writing nothing (a bad file is set aside exactly as found).
template <typename ValueMap>
Probe load(sqlite3* db, ValueMap& values) {
  values.clear();
  // Closing a WAL database normally checkpoints it into the main file; not while we don't trust it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  StmtPtr check = prepare(db, "PRAGMA quick_check");
  if (!check) return failed(db, sqlite3_errcode(db));
  int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return failed(db, rc);
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (!first || std::string_view(first) != "ok")
    return {Verdict::SetAside, std::string("integrity check: ") + (first ? first : "?")};
  check.reset();

  StmtPtr version = prepare(db, "PRAGMA user_version");
  if (!version) return failed(db, sqlite3_errcode(db));
  if ((rc = sqlite3_step(version.get())) != SQLITE_ROW) return failed(db, rc);
  const int64_t format = sqlite3_column_int64(version.get(), 0);
  if (format < 0 || format > kFormatVersion)
    return {Verdict::SetAside, "unknown format version " + std::to_string(format)};
  version.reset();

  StmtPtr table = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  if (!table) return failed(db, sqlite3_errcode(db));
  rc = sqlite3_step(table.get());
  if (rc == SQLITE_DONE) return {};  // an empty database: the table is made later
  if (rc != SQLITE_ROW) return failed(db, rc);
  table.reset();

  StmtPtr rows = prepare(db, "SELECT key, kind, value FROM prefs");
  if (!rows) return failed(db, sqlite3_errcode(db));
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* r = rows.get();
    if (sqlite3_column_type(r, 0) != SQLITE_TEXT) return {Verdict::SetAside, "a key that is not text"};
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(r, 0)), sqlite3_column_bytes(r, 0));
    const int type = sqlite3_column_type(r, 2);
    static constexpr const char* kTypeNames[] = {"?", "an integer", "a real", "a text", "a blob", "a null"};
    const auto bad = [&](const std::string& what) { return Probe{Verdict::SetAside, "key '" + key + "': " + what}; };
    if (sqlite3_column_type(r, 1) != SQLITE_INTEGER) return bad("kind is not a number");
    const int64_t kind = sqlite3_column_int64(r, 1);
    const auto wrongType = [&](const char* kindName) {
      return bad(std::string(kindName) + " kind holds " + kTypeNames[std::clamp(type, 0, 5)] + " value");
    };
    if (kind == kKindInt) {
      if (type != SQLITE_INTEGER) return wrongType("int");
      const int64_t v = sqlite3_column_int64(r, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return bad("int value " + std::to_string(v) + " out of range");
      values.insert_or_assign(std::move(key), static_cast<int>(v));
    } else if (kind == kKindFloat) {
      if (type == SQLITE_NULL) {
        values.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());  // SQLite stores NaN as NULL
        continue;
      }
      if (type != SQLITE_FLOAT) return wrongType("float");
      const double v = sqlite3_column_double(r, 2);
      if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return bad("float value " + std::string(text) + " out of range");
      }
      values.insert_or_assign(std::move(key), static_cast<float>(v));
    } else if (kind == kKindString) {
      if (type != SQLITE_TEXT) return wrongType("string");
      values.insert_or_assign(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(r, 2)),
                                                          sqlite3_column_bytes(r, 2)));
    } else {
      return bad("unknown kind " + std::to_string(kind));
    }
  }
  if (rc != SQLITE_DONE) return failed(db, rc);
  return {};
}

std::string localStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

/// Renames `file` and its companions to an unused prefs.sqlite.corrupt-... name. False if it could not.
bool setAside(const fs::path& file, const std::string& reason, Log& log) {
  const std::string base = file.string() + ".corrupt-" + localStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    log.error("prefs: " + inQuotes(file) + " is unreadable (" + reason + ") and could not be moved aside to " +
              inQuotes(target) + ": " + ec.message() + "; left it untouched");
    return false;
  }
  for (const char* suffix : kCompanions) {
    const fs::path from = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target + suffix, ec);
    if (ec) {
      // A stale companion would be read as part of the fresh store: stop here.
      log.error("prefs: moved " + inQuotes(file) + " to " + inQuotes(target) + " but could not move " + inQuotes(from) +
                ": " + ec.message());
      return false;
    }
  }
  log.error("prefs: " + inQuotes(file) + " is corrupt or unreadable (" + reason + "); moved it to " + inQuotes(target) +
            " and started a fresh store");
  return true;
}

/// The writer thread's connection and statements, made on the main thread before it starts.
struct Connection {
  DbPtr db;  // first, so the statements are finalized before it closes
  StmtPtr begin, commit, rollback, upsert, erase;
};

/// Makes a validated database ready for writing. Empty on success, else what failed.
std::string prepareForWriting(Connection& c, const fs::path& file, Log& log) {
  sqlite3* db = c.db.get();
  StmtPtr mode = prepare(db, "PRAGMA journal_mode = WAL");
  if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW) return "journal mode: " + std::string(sqlite3_errmsg(db));
  const auto* got = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
  // Without WAL each frame is still one transaction, only slower to commit.
  if (!got || std::string_view(got) != "wal")
    log.warning("prefs: no WAL journal for " + inQuotes(file) + " (got " + std::string(got ? got : "?") + ")");
  mode.reset();
  if (execute(db, "PRAGMA synchronous = NORMAL") != SQLITE_DONE ||
      execute(db,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY)"
              " STRICT, WITHOUT ROWID") != SQLITE_DONE ||
      execute(db, "PRAGMA user_version = 1") != SQLITE_DONE)
    return sqlite3_errmsg(db);
  static_assert(kFormatVersion == 1, "update the user_version pragma");
  c.begin = prepare(db, "BEGIN IMMEDIATE");
  c.commit = prepare(db, "COMMIT");
  c.rollback = prepare(db, "ROLLBACK");
  c.upsert = prepare(db,
                     "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  c.erase = prepare(db, "DELETE FROM prefs WHERE key = ?1");
  if (!c.begin || !c.commit || !c.rollback || !c.upsert || !c.erase) return sqlite3_errmsg(db);
  // Trusted now: let the last close fold the WAL back into the main file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

}  // namespace

/// Owns the connection and commits each handed-over frame as one transaction.
/// Why a thread: a commit in WAL mode with synchronous=NORMAL takes ~9 us, but now and then SQLite's
/// automatic checkpoint runs inside a commit and stalls it for 12-14 ms, almost a whole frame.
class PrefsStore::Writer {
 public:
  Writer(Connection c, fs::path file) : c_(std::move(c)), file_(std::move(file)), thread_([this] { run(); }) {}

  /// Main thread: queues `frame` and gives back an empty vector (with capacity) in its place.
  void hand(std::vector<Write>& frame) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(frame));
      ++handed_;
      frame.clear();
      if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    wakeCv_.notify_one();
  }

  void waitDone() {
    std::unique_lock lock(mutex_);
    doneCv_.wait(lock, [&] { return done_ == handed_; });
  }

  /// Commits what is queued, retries unsaved writes once more, and ends the thread.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wakeCv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  bool hasMessages() const { return hasMessages_.load(std::memory_order_acquire); }
  std::vector<std::pair<Log::Level, std::string>> takeMessages() {
    std::lock_guard lock(mutex_);
    hasMessages_.store(false, std::memory_order_relaxed);
    return std::exchange(messages_, {});
  }

  ~Writer() { stop(); }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wakeCv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;
      std::vector<Write> frame = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      commitFrame(frame);
      frame.clear();
      lock.lock();
      if (spare_.size() < 4) spare_.push_back(std::move(frame));
      ++done_;
      doneCv_.notify_all();
    }
    lock.unlock();
    if (!unsaved_.empty()) {
      std::vector<Write> none;
      commitFrame(none);
    }
  }

  /// Keeps the last write per key, in place.
  static void keepLastPerKey(std::vector<Write>& writes) {
    if (writes.size() < 2) return;
    std::vector<bool> keep(writes.size());
    {
      std::unordered_set<std::string_view> seen;
      for (std::size_t i = writes.size(); i-- > 0;) keep[i] = seen.insert(writes[i].key).second;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < writes.size(); ++i)
      if (keep[i]) {
        if (out != i) writes[out] = std::move(writes[i]);
        ++out;
      }
    writes.resize(out);
  }

  int apply(const Write& w) {
    sqlite3_stmt* s = w.value ? c_.upsert.get() : c_.erase.get();
    sqlite3_bind_text(s, 1, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
    if (w.value) {
      if (const int* i = std::get_if<int>(&*w.value)) {
        sqlite3_bind_int64(s, 2, kKindInt);
        sqlite3_bind_int64(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&*w.value)) {
        sqlite3_bind_int64(s, 2, kKindFloat);
        sqlite3_bind_double(s, 3, static_cast<double>(*f));  // exact; NaN becomes NULL
      } else {
        const std::string& text = std::get<std::string>(*w.value);
        sqlite3_bind_int64(s, 2, kKindString);
        sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc;
  }

  /// One transaction: the writes that failed before, then this frame's. On failure they are kept for next time.
  void commitFrame(std::vector<Write>& frame) {
    if (!unsaved_.empty()) {
      unsaved_.insert(unsaved_.end(), std::make_move_iterator(frame.begin()), std::make_move_iterator(frame.end()));
      frame.clear();
      std::swap(frame, unsaved_);
    }
    keepLastPerKey(frame);
    int rc = runToEnd(c_.begin.get());
    for (std::size_t i = 0; rc == SQLITE_DONE && i < frame.size(); ++i) rc = apply(frame[i]);
    if (rc == SQLITE_DONE) rc = runToEnd(c_.commit.get());
    if (rc == SQLITE_DONE) {
      if (failures_ > 0)
        post(Log::Level::Info, "prefs: saving to " + inQuotes(file_) + " works again after " +
                                   std::to_string(failures_) + " failed commit(s)");
      failures_ = 0;
      return;
    }
    const std::string why = errorText(c_.db.get(), rc);
    if (!sqlite3_get_autocommit(c_.db.get())) runToEnd(c_.rollback.get());
    unsaved_ = std::move(frame);
    frame = {};
    if (failures_++ == 0)
      post(Log::Level::Error, "prefs: could not save to " + inQuotes(file_) + " (" + why + "); " +
                                  std::to_string(unsaved_.size()) +
                                  " change(s) kept in memory, retried with each frame");
  }

  void post(Log::Level level, std::string text) {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(level, std::move(text));
    hasMessages_.store(true, std::memory_order_release);
  }

  // Writer thread only.
  Connection c_;
  const fs::path file_;
  std::vector<Write> unsaved_;
  int failures_ = 0;

  // Shared, under mutex_.
  std::mutex mutex_;
  std::condition_variable wakeCv_, doneCv_;
  std::deque<std::vector<Write>> queue_;
  std::vector<std::vector<Write>> spare_;  // emptied frame vectors, so the main thread rarely allocates
  uint64_t handed_ = 0, done_ = 0;
  bool stop_ = false;
  std::vector<std::pair<Log::Level, std::string>> messages_;
  std::atomic<bool> hasMessages_{false};

  std::thread thread_;  // last: starts once everything above exists
};

PrefsStore::PrefsStore(Passkey, ValueMap values, std::unique_ptr<Writer> writer, Log* log)
    : values_(std::move(values)), writer_(std::move(writer)), log_(log) {}

PrefsStore::~PrefsStore() {
  if (!writer_) return;
  endFrame();
  flush();
  writer_->stop();
  for (auto& [level, text] : writer_->takeMessages()) log_->write(level, text);
  writer_.reset();
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
  return std::make_unique<PrefsStore>(Passkey{}, ValueMap{}, nullptr, nullptr);
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& dir, Log& log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    log.error("prefs: cannot use folder " + inQuotes(dir) +
              " for the save store: " + (ec ? ec.message() : std::string("not a folder")));
    return nullptr;
  }
  const fs::path file = dir / kFileName;
  ValueMap values;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool existed = fs::exists(fs::symlink_status(file, ec));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection c;
    c.db.reset(raw);
    Probe probe;
    if (rc != SQLITE_OK) {
      probe = failed(raw, rc);
    } else if (sqlite3_db_readonly(raw, "main") == 1) {
      probe = {Verdict::LeaveAlone, "the file is read-only"};
    } else {
      probe = load(raw, values);
    }
    if (probe.verdict == Verdict::SetAside && existed && attempt == 0) {
      c.db.reset();
      if (!setAside(file, probe.reason, log)) return nullptr;
      continue;
    }
    if (probe.verdict != Verdict::Ok) {
      log.error("prefs: cannot open the save store " + inQuotes(file) + ": " + probe.reason);
      return nullptr;
    }
    if (std::string why = prepareForWriting(c, file, log); !why.empty()) {
      log.error("prefs: cannot write the save store " + inQuotes(file) + ": " + why);
      return nullptr;
    }
    return std::make_unique<PrefsStore>(Passkey{}, std::move(values), std::make_unique<Writer>(std::move(c), file),
                                        &log);
  }
  return nullptr;  // not reached: the second attempt never sets aside
}

int PrefsStore::getInt(std::string_view key) const {
  const auto it = values_.find(key);
  const int* v = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
  return v ? *v : 0;
}

float PrefsStore::getFloat(std::string_view key) const {
  const auto it = values_.find(key);
  const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
  return v ? *v : 0.0f;
}

std::string PrefsStore::getString(std::string_view key) const {
  const auto it = values_.find(key);
  const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

void PrefsStore::setInt(std::string_view key, int v) { set(key, v); }
void PrefsStore::setFloat(std::string_view key, float v) { set(key, v); }
void PrefsStore::setString(std::string_view key, std::string_view v) { set(key, std::string(v)); }

void PrefsStore::set(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), v).first;
  } else {
    // Compare floats by bits: -0 differs from 0, and NaN equals itself.
    const auto* a = std::get_if<float>(&it->second);
    const auto* b = std::get_if<float>(&v);
    const bool same = a && b ? std::bit_cast<uint32_t>(*a) == std::bit_cast<uint32_t>(*b) : it->second == v;
    if (same) return;  // games set the same value every frame; don't rewrite it
    it->second = v;
  }
  if (writer_) frame_.push_back({it->first, std::move(v)});
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  auto node = values_.extract(it);
  if (writer_) frame_.push_back({std::move(node.key()), std::nullopt});
}

std::optional<PrefsStore::Kind> PrefsStore::kindOf(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  switch (it->second.index()) {
    case 0:
      return Kind::Int;
    case 1:
      return Kind::Float;
    default:
      return Kind::String;
  }
}

std::vector<std::string> PrefsStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& entry : values_) out.push_back(entry.first);
  std::sort(out.begin(), out.end());
  return out;
}

void PrefsStore::endFrame() {
  if (!writer_) return;
  if (!frame_.empty()) writer_->hand(frame_);
  if (writer_->hasMessages())
    for (auto& [level, text] : writer_->takeMessages()) log_->write(level, text);
}

void PrefsStore::flush() {
  if (writer_) writer_->waitDone();
}

}  // namespace snow

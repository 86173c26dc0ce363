#include "platform/prefs/prefs_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "platform/in_quotes.h"
#include "platform/log.h"

#include <fcntl.h>
#include <unistd.h>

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

enum class Verdict {
  Ok,
  Damaged,     // the file's own bytes are bad: carry what reads into a fresh store, set the file aside
  CannotWrite  // the file may be fine but cannot be written now: read it, save nothing, never move it
};

/// What reading the existing file found.
struct Probe {
  Verdict verdict = Verdict::Ok;
  std::string reason;
  bool readable = true;  // for Damaged: false when not a single value could be read
};

/// Why `path` cannot be written, or empty when it can (or does not exist).
std::string unwritable(const fs::path& path, const char* what) {
  // With the effective ids, as the open that failed used them.
  if (::access(path.c_str(), F_OK) != 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
  const int err = errno;
  return std::string(what) + " " + inQuotes(path) + " cannot be written (" + std::strerror(err) + ")";
}

/// Why a good file cannot be opened for writing, in the player's terms where we can tell.
std::string cannotWriteReason(const fs::path& file, const std::string& fallback) {
  if (std::string why = unwritable(file.parent_path(), "the folder"); !why.empty()) return why;
  if (std::string why = unwritable(file, "the save file"); !why.empty()) return why;
  std::error_code ec;
  if (const fs::file_status st = fs::symlink_status(file, ec); fs::exists(st) && !fs::is_regular_file(st))
    return inQuotes(file) + " is not a file";
  for (const char* suffix : kCompanions) {
    const fs::path companion = file.string() + suffix;
    const fs::file_status st = fs::symlink_status(companion, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) return inQuotes(companion) + " is not a file";
    if (std::string why = unwritable(companion, "its companion"); !why.empty()) return why;
  }
  return fallback;
}

/// Sorts a failed SQLite call: damage to the file's bytes, or anything else, which is not corruption
/// (a file that cannot be opened, locked, a full disk, out of memory).
Probe failed(sqlite3* db, int rc, const fs::path& file) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT)
    return {Verdict::Damaged, errorText(db, rc)};
  return {Verdict::CannotWrite, cannotWriteReason(file, errorText(db, rc))};
}

/// Reads every value it can, writing nothing (a bad file is set aside exactly as found). Rows that
/// are not ours are left out; reading stops at the first page that cannot be read.
template <typename ValueMap>
Probe load(sqlite3* db, const fs::path& file, ValueMap& values, bool checkIntegrity) {
  values.clear();
  // Closing a WAL database normally checkpoints it into the main file; not while we don't trust it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  Probe damage{Verdict::Ok, {}};
  const auto noteDamage = [&](std::string what) {
    if (damage.verdict == Verdict::Ok) damage = {Verdict::Damaged, std::move(what)};
  };
  const auto unreadable = [&](Probe p) {
    if (p.verdict == Verdict::Damaged) p.readable = false;
    values.clear();
    return p;
  };
  int rc;
  if (checkIntegrity) {
    StmtPtr check = prepare(db, "PRAGMA quick_check");
    if (!check) return unreadable(failed(db, sqlite3_errcode(db), file));
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return unreadable(failed(db, rc, file));
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!first || std::string_view(first) != "ok") noteDamage(std::string("integrity check: ") + (first ? first : "?"));
  }

  StmtPtr version = prepare(db, "PRAGMA user_version");
  if (!version) return unreadable(failed(db, sqlite3_errcode(db), file));
  if ((rc = sqlite3_step(version.get())) != SQLITE_ROW) return unreadable(failed(db, rc, file));
  const int64_t format = sqlite3_column_int64(version.get(), 0);
  // A newer game's file: its rows may mean something else.
  if (format < 0 || format > kFormatVersion)
    return unreadable({Verdict::Damaged, "unknown format version " + std::to_string(format)});
  version.reset();

  StmtPtr table = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
  if (!table) return unreadable(failed(db, sqlite3_errcode(db), file));
  rc = sqlite3_step(table.get());
  if (rc == SQLITE_DONE && damage.verdict == Verdict::Ok) return {};  // an empty database: the table is made later
  if (rc != SQLITE_ROW) return unreadable(rc == SQLITE_DONE ? damage : failed(db, rc, file));
  table.reset();

  StmtPtr rows = prepare(db, "SELECT key, kind, value FROM prefs");
  if (!rows) {
    Probe p = failed(db, sqlite3_errcode(db), file);
    // A table of that name that is not ours (no such column) is damage, not a failure to open.
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_ERROR) p.verdict = Verdict::Damaged;
    return unreadable(p);
  }
  int dropped = 0;
  std::string firstDropped;
  const auto readRows = [&](sqlite3_stmt* r) {
    int rc;
    while ((rc = sqlite3_step(r)) == SQLITE_ROW) {
      const auto drop = [&](const std::string& what) {
        if (dropped++ == 0) firstDropped = what;
      };
      if (sqlite3_column_type(r, 0) != SQLITE_TEXT) {
        drop("a key that is not text");
        continue;
      }
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(r, 0)), sqlite3_column_bytes(r, 0));
      const int type = sqlite3_column_type(r, 2);
      static constexpr const char* kTypeNames[] = {"?", "an integer", "a real", "a text", "a blob", "a null"};
      const auto bad = [&](const std::string& what) { drop("key '" + key + "': " + what); };
      if (sqlite3_column_type(r, 1) != SQLITE_INTEGER) {
        bad("kind is not a number");
        continue;
      }
      const int64_t kind = sqlite3_column_int64(r, 1);
      const auto wrongType = [&](const char* kindName) {
        bad(std::string(kindName) + " kind holds " + kTypeNames[std::clamp(type, 0, 5)] + " value");
      };
      if (kind == kKindInt) {
        if (type != SQLITE_INTEGER) {
          wrongType("int");
          continue;
        }
        const int64_t v = sqlite3_column_int64(r, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          bad("int value " + std::to_string(v) + " out of range");
          continue;
        }
        values.insert_or_assign(std::move(key), static_cast<int>(v));
      } else if (kind == kKindFloat) {
        if (type == SQLITE_NULL) {
          values.insert_or_assign(std::move(key),
                                  std::numeric_limits<float>::quiet_NaN());  // SQLite stores NaN as NULL
          continue;
        }
        if (type != SQLITE_FLOAT) {
          wrongType("float");
          continue;
        }
        const double v = sqlite3_column_double(r, 2);
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
          char text[32];
          std::snprintf(text, sizeof text, "%g", v);
          bad("float value " + std::string(text) + " out of range");
          continue;
        }
        values.insert_or_assign(std::move(key), static_cast<float>(v));
      } else if (kind == kKindString) {
        if (type != SQLITE_TEXT) {
          wrongType("string");
          continue;
        }
        values.insert_or_assign(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(r, 2)),
                                                            sqlite3_column_bytes(r, 2)));
      } else {
        bad("unknown kind " + std::to_string(kind));
      }
    }
    return rc;
  };
  rc = readRows(rows.get());
  if ((rc & 0xff) == SQLITE_CORRUPT) {
    // From the other end too: a bad page in the middle then costs only the values on it.
    StmtPtr back = prepare(db, "SELECT key, kind, value FROM prefs ORDER BY key DESC");
    if (back && readRows(back.get()) == SQLITE_DONE) rc = SQLITE_DONE;
    if (rc == SQLITE_DONE) noteDamage("a page that cannot be read");
  }
  if (rc != SQLITE_DONE) {
    Probe p = failed(db, rc, file);
    if (p.verdict != Verdict::Damaged) return unreadable(p);
    // Keep what was read before the bad page.
    noteDamage(p.reason);
    if (values.empty() && dropped == 0) damage.readable = false;
  }
  if (dropped > 0) noteDamage(std::to_string(dropped) + " unreadable value(s) left out, the first: " + firstDropped);
  return damage;
}

std::string localStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

/// Renames `file` and its companions to an unused prefs.sqlite.corrupt-... name; that name, or
/// empty (logged) if it could not.
std::string setAside(const fs::path& file, const std::string& reason, Log& log) {
  const std::string base = file.string() + ".corrupt-" + localStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    log.error("prefs: " + inQuotes(file) + " is damaged (" + reason + ") and could not be moved aside to " +
              inQuotes(target) + ": " + ec.message() + "; left it untouched");
    return {};
  }
  for (const char* suffix : kCompanions) {
    const fs::path from = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target + suffix, ec);
    if (ec) {
      // A stale companion would be read as part of the fresh store: stop here.
      log.error("prefs: moved " + inQuotes(file) + " to " + inQuotes(target) + " but could not move " + inQuotes(from) +
                ": " + ec.message());
      return {};
    }
  }
  return target;
}

/// A connection that only reads: first the usual way, then, where the folder or a companion is
/// not usable (no -shm can be made beside a WAL file), ignoring the companions and locks.
DbPtr openForReading(const fs::path& file) {
  for (const char* how : {"?mode=ro", "?immutable=1"}) {
    sqlite3* raw = nullptr;
    std::string uri = "file:";
    // A URI: '?' and '#' in the path must be escaped, and so must '%'.
    for (char ch : file.string()) {
      if (ch == '?' || ch == '#' || ch == '%') {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
        uri += hex;
      } else {
        uri += ch;
      }
    }
    uri += how;
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    DbPtr db(raw);
    if (rc != SQLITE_OK) continue;
    // Opening is lazy: read the schema to see whether this way works.
    if (execute(db.get(), "SELECT count(*) FROM sqlite_schema") == SQLITE_DONE) return db;
  }
  return nullptr;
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

// How long either side of the hand-off polls before it sleeps. A headless frame comes every
// 25-60 us and a commit takes about 10: sleeping and waking each frame cost more than both
// (a headless drive ran at half speed). A paced frame finds the writer asleep again.
constexpr auto kSpin = std::chrono::microseconds(100);

/// Polls `ready` for up to kSpin; whether it became true.
template <class Ready>
bool spinUntil(Ready ready) {
  const auto end = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 1;; ++i) {
    if (ready()) return true;
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= end) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }
}

}  // namespace

/// Owns the connection and commits each handed-over frame as one transaction.
/// Why a thread: a commit in WAL mode with synchronous=NORMAL takes ~9 us, but now and then SQLite's
/// automatic checkpoint runs inside a commit and stalls it for 12-14 ms, almost a whole frame.
class PrefsStore::Writer {
 public:
  Writer(Connection c, fs::path file) : c_(std::move(c)), file_(std::move(file)), thread_([this] { run(); }) {}

  /// Main thread: queues `frame` and gives back an empty vector (with capacity) in its place,
  /// then waits until at most this frame is still to be committed.
  void hand(std::vector<Write>& frame) {
    uint64_t need;  // frames that must be committed before this one may wait alone
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(frame));
      need = handed_++;
      handedNow_.store(handed_, std::memory_order_release);
      frame.clear();
      if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    wakeCv_.notify_one();
    if (doneNow_.load(std::memory_order_acquire) >= need) return;
    if (spinUntil([&] { return doneNow_.load(std::memory_order_acquire) >= need; })) return;
    std::unique_lock lock(mutex_);
    doneCv_.wait(lock, [&] { return done_ >= need; });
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
      if (queue_.empty() && !stop_) {
        const uint64_t seen = handed_;
        lock.unlock();
        spinUntil([&] { return handedNow_.load(std::memory_order_acquire) != seen; });
        lock.lock();
      }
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
      doneNow_.store(done_, std::memory_order_release);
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
  std::atomic<uint64_t> handedNow_{0}, doneNow_{0};  // the two counts, for polling without the lock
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

std::unique_ptr<PrefsStore> PrefsStore::inMemory(Log* log) {
  return std::make_unique<PrefsStore>(Passkey{}, ValueMap{}, nullptr, log);
}

namespace {

/// Statements before the connection they belong to.
void close(Connection& c) {
  c.begin.reset();
  c.commit.reset();
  c.rollback.reset();
  c.upsert.reset();
  c.erase.reset();
  c.db.reset();
}

/// " (write version W, read version R)" from the file's header, for the log.
std::string headerVersions(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return {};
  unsigned char header[20] = {};
  const std::size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (got < sizeof header) return {};
  return " (write version " + std::to_string(header[18]) + ", read version " + std::to_string(header[19]) + ")";
}

/// A connection to `file` opened for writing and ready for the writer; empty reason on success.
std::string openFresh(const fs::path& file, Connection& c, Log& log) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  c.db.reset(raw);
  if (rc != SQLITE_OK) return errorText(raw, rc);
  if (sqlite3_db_readonly(raw, "main") == 1) return cannotWriteReason(file, "it opens read-only");
  return prepareForWriting(c, file, log);
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& dir, Log& log) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    log.error("prefs: cannot use folder " + inQuotes(dir) +
              " for the save store: " + (ec ? ec.message() : std::string("not a folder")));
    return nullptr;
  }
  const fs::path file = dir / kFileName;
  const bool existed = fs::exists(fs::symlink_status(file, ec));
  ValueMap values;
  Probe probe;
  Connection c;
  {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    c.db.reset(raw);
    if (rc != SQLITE_OK) {
      probe = failed(raw, rc, file);
    } else {
      probe = load(raw, file, values, true);
      // SQLite quietly opens read-only what it may not write (known once the header is read): find out why.
      const bool readOnly = sqlite3_db_readonly(raw, "main") == 1;
      if (probe.verdict == Verdict::Ok && readOnly) {
        const std::string why = cannotWriteReason(file, {});
        probe = why.empty() ? Probe{Verdict::Damaged, "its header forbids writing" + headerVersions(file)}
                            : Probe{Verdict::CannotWrite, why};
      }
    }
  }
  if (probe.verdict == Verdict::Ok) {
    const std::string why = prepareForWriting(c, file, log);
    if (why.empty())
      return std::make_unique<PrefsStore>(Passkey{}, std::move(values), std::make_unique<Writer>(std::move(c), file),
                                          &log);
    probe = {Verdict::CannotWrite, cannotWriteReason(file, why)};
  }
  close(c);

  bool readAlready = probe.verdict == Verdict::Damaged || !values.empty();
  if (probe.verdict == Verdict::Damaged && existed) {
    if (!probe.readable) values.clear();
    const std::string target = setAside(file, probe.reason, log);
    if (target.empty()) {
      probe = {Verdict::CannotWrite, "it is damaged (" + probe.reason + ") and could not be moved aside"};
    } else if (std::string why = openFresh(file, c, log); !why.empty()) {
      close(c);
      probe = {Verdict::CannotWrite,
               "a fresh store cannot be made in its place (" + cannotWriteReason(file, why) + ")"};
      log.error("prefs: " + inQuotes(file) + " was damaged (" + probe.reason + "); moved it to " + inQuotes(target));
    } else {
      const std::size_t carried = values.size();
      auto store = std::make_unique<PrefsStore>(Passkey{}, std::move(values),
                                                std::make_unique<Writer>(std::move(c), file), &log);
      // Saved at once, in one transaction: the player's values are on disk again before play.
      for (const auto& [key, value] : store->values_) store->frame_.push_back({key, value});
      store->endFrame();
      store->flush();
      log.error("prefs: " + inQuotes(file) + " was damaged (" + probe.reason + "); " +
                (carried > 0 ? "carried its " + std::to_string(carried) + " readable value(s) into a fresh store"
                             : std::string("nothing in it could be read, so a fresh store was started")) +
                "; the damaged file is kept as " + inQuotes(target));
      store->endFrame();  // the fresh store's first commit, if it failed, is logged after the line above
      return store;
    }
  } else if (probe.verdict == Verdict::Damaged) {
    probe.verdict = Verdict::CannotWrite;  // a file made just now reads as damaged: nothing to set aside
  }

  // A file that cannot be written now is left exactly as it is; the player still sees its values.
  if (!readAlready && existed)
    if (DbPtr db = openForReading(file)) {
      const Probe read = load(db.get(), file, values, false);
      if (read.verdict == Verdict::CannotWrite) values.clear();
    }
  std::string what;
  if (!values.empty())
    what = "playing on with the " + std::to_string(values.size()) +
           " saved value(s) read from it; changes last until the game closes";
  else if (existed)
    what = "nothing could be read from it either, and it is left as it is; playing on from a fresh start";
  else what = "playing on from a fresh start";
  log.error("prefs: progress will not be saved to " + inQuotes(file) + ": " + probe.reason + "; " + what);
  return std::make_unique<PrefsStore>(Passkey{}, std::move(values), nullptr, &log);
}

void PrefsStore::reportOnce(std::string_view key, std::string_view text) const {
  if (!log_) return;
  std::string once = "prefs|";  // apart from other errorOnce keys
  once += key;
  log_->errorOnce(once, text);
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
    case 0: return Kind::Int;
    case 1: return Kind::Float;
    default: return Kind::String;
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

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
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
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

/// Rows read otherwise than stored, and why; the file itself is fine.
template <typename WideMap>
struct Mended {
  WideMap wide;                       // ints past 32 bits, as stored
  std::vector<std::string> nullKeys;  // rows holding no value: read as absent
  int count = 0;
  std::string first;
  void note(std::string what) {
    if (count++ == 0) first = std::move(what);
  }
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
template <typename ValueMap, typename WideMap>
Probe load(sqlite3* db, const fs::path& file, ValueMap& values, Mended<WideMap>& mended, bool checkIntegrity) {
  values.clear();
  mended = {};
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
    mended = {};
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
      // No value (SQLite keeps a NaN float so too): absent, as a key never set.
      if (type == SQLITE_NULL && (kind == kKindInt || kind == kKindFloat)) {
        mended.note("key '" + key + "': " + (kind == kKindInt ? "int" : "float") + " holds no value, read as absent");
        mended.nullKeys.push_back(std::move(key));
        continue;
      }
      if (kind == kKindInt) {
        if (type != SQLITE_INTEGER) {
          wrongType("int");
          continue;
        }
        const int64_t v = sqlite3_column_int64(r, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          // Kept as stored beside the nearer end, for the key's own rule to read.
          const int nearer = v < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
          mended.note("key '" + key + "': int " + std::to_string(v) + " is past 32 bits, read as " +
                      std::to_string(nearer));
          mended.wide.insert_or_assign(key, v);
          values.insert_or_assign(std::move(key), nearer);
          continue;
        }
        values.insert_or_assign(std::move(key), static_cast<int>(v));
      } else if (kind == kKindFloat) {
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
/// `shared`: another process may be writing it, so never ignore its locks.
DbPtr openForReading(const fs::path& file, bool shared = false) {
  for (const char* how : {"?mode=ro", "?immutable=1"}) {
    if (shared && std::string_view(how) != "?mode=ro") break;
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
    // A game that holds the file shares it with a waiting reader within moments.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Opening is lazy: read the schema to see whether this way works.
    if (execute(db.get(), "SELECT count(*) FROM sqlite_schema") == SQLITE_DONE) return db;
  }
  return nullptr;
}

/// The writer thread's connection and statements, made on the main thread before it starts.
struct Connection {
  DbPtr db;  // first, so the statements are finalized before it closes
  StmtPtr begin, commit, rollback, update, upsert, erase;
  StmtPtr exclusive, normal, touch;  // see PrefsStore::Writer::takeFile()
};

/// Makes a validated database ready for writing. Empty on success, else what failed.
std::string prepareForWriting(Connection& c, const fs::path& file, Log& log) {
  sqlite3* db = c.db.get();
  // A new file only (a file's page size is fixed once written): the rows are small, and each
  // frame's commit appends the pages it changed to the WAL, so small pages keep that small.
  if (execute(db, "PRAGMA page_size = 1024") != SQLITE_DONE) return sqlite3_errmsg(db);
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
  c.update = prepare(db, "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1");
  c.erase = prepare(db, "DELETE FROM prefs WHERE key = ?1");
  c.exclusive = prepare(db, "PRAGMA locking_mode = EXCLUSIVE");
  c.normal = prepare(db, "PRAGMA locking_mode = NORMAL");
  c.touch = prepare(db, "SELECT 1 FROM prefs LIMIT 1");
  if (!c.begin || !c.commit || !c.rollback || !c.update || !c.upsert || !c.erase || !c.exclusive || !c.normal ||
      !c.touch)
    return sqlite3_errmsg(db);
  // Trusted now: let the last close fold the WAL back into the main file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

/// Statements before the connection they belong to.
void closeConnection(Connection& c) {
  c.begin.reset();
  c.commit.reset();
  c.rollback.reset();
  c.update.reset();
  c.upsert.reset();
  c.erase.reset();
  c.exclusive.reset();
  c.normal.reset();
  c.touch.reset();
  c.db.reset();
}

/// A second connection to `file` that only checkpoints, so the fsyncs of a checkpoint never hold
/// back a commit; null if it cannot be opened. Opened for each checkpoint: an open connection
/// keeps a lock on the file that would stop the writer holding it (see Writer::takeFile()).
DbPtr openCheckpointer(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbPtr db(raw);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  // Only the writer's connection, closing last, folds the WAL back in.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // It syncs the WAL before copying and the file after, so a power cut never tears the file.
  if (execute(db.get(), "PRAGMA synchronous = NORMAL") != SQLITE_DONE) return nullptr;
  // A checkpoint needs the WAL open, which a first read does.
  if (execute(db.get(), "SELECT count(*) FROM sqlite_schema") != SQLITE_DONE) return nullptr;
  return db;
}

/// Another process that wants to read a save a game holds takes a shared lock on this file
/// for as long as it reads; the game's writer looks for it now and then, and lets go of the file
/// meanwhile.
constexpr const char* kReadersName = "prefs.readers";
constexpr auto kReaderPoll = std::chrono::milliseconds(100);

int openReadersFile(const fs::path& dir) {
  const fs::path path = dir / kReadersName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int pageSize(sqlite3* db) {
  StmtPtr s = prepare(db, "PRAGMA page_size");
  const int size = s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : 0;
  return size > 0 ? size : 4096;
}

/// CPUs this process may run on.
int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
}

// WAL bytes after which a checkpoint is due; and how long without a commit counts as idle, when
// whatever is left in the WAL is folded back.
constexpr int64_t kCheckpointBytes = 4 << 20;
constexpr auto kIdle = std::chrono::milliseconds(250);
// Frames this far apart (a window's, not an unpaced run's) are handed to the writer as they end.
constexpr auto kPacedFrame = std::chrono::milliseconds(4);
// A checkpoint that runs beside commits folds back all but the frames committed meanwhile, and the
// WAL starts over only once a checkpoint caught up. Frames as fast as they come never leave it a
// gap: past this size the writer holds its next commit until one has (a few ms, rarely).
constexpr int64_t kWalLimitBytes = 64 << 20;

}  // namespace

/// Owns the connection. A frame that must wait for the one before commits both itself, in one
/// transaction: frames as fast as they come would pay more in waking this thread for each (on one
/// CPU, in switching to it) than that commit costs. The writer commits paced frames as they come,
/// and for flush() and close(), and checkpoints. Checkpoints run on a connection of their own, beside the commits: in a
/// commit, SQLite's automatic checkpoint would make the frame wait out its fsyncs.
///
/// Between checkpoints the connection holds the file (SQLite's exclusive locking mode): a commit
/// then takes and drops no file locks, which were most of its cost. For a checkpoint, and while
/// another process reads the save (it says so on prefs.readers), the connection shares the file
/// again; it takes it back at the first commit after.
class PrefsStore::Writer {
 public:
  Writer(Connection c, fs::path file)
      : c_(std::move(c)),
        file_(std::move(file)),
        oneCpu_(usableCpus() == 1),
        sideCheckpoints_(openCheckpointer(file_) != nullptr),
        readersFd_(openReadersFile(file_.parent_path())) {
    sqlite3_wal_hook(c_.db.get(), &Writer::onWalCommit, this);  // and no automatic checkpoint
    thread_ = std::thread([this] { run(); });
    if (sideCheckpoints_) checkpointThread_ = std::thread([this] { checkpointLoop(); });
  }

  /// Main thread, at the end of every frame: queues `frame` if it holds writes (giving back an
  /// empty vector with capacity in its place), then waits until every earlier frame is done.
  void endFrame(std::vector<Write>& frame) {
    std::unique_lock lock(mutex_);
    const bool handing = !frame.empty();
    if (handing) {
      queue_.push_back(std::move(frame));
      ++handed_;
      frame.clear();
      if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    const uint64_t need = handing ? handed_ - 1 : handed_;
    const auto now = std::chrono::steady_clock::now();
    const bool paced = now - lastEndFrame_ >= kPacedFrame;
    lastEndFrame_ = now;
    if (done_ >= need) {
      // A paced frame leaves the writer time to commit it before the next one ends.
      lock.unlock();
      if (handing && paced) wakeCv_.notify_one();
      return;
    }
    // Never a checkpoint here: those stay off this thread.
    if (!connectionBusy_) {
      commitQueued(lock, false);
      return;
    }
    // Unlocked first: on one CPU the woken writer runs at once, and would wait for the lock.
    lock.unlock();
    wakeCv_.notify_one();
    lock.lock();
    doneCv_.wait(lock, [&] { return done_ >= need; });
  }

  void waitDone() {
    std::unique_lock lock(mutex_);
    wakeCv_.notify_one();
    doneCv_.wait(lock, [&] { return done_ == handed_; });
  }

  /// Commits what is queued, retries unsaved writes once more, ends the threads and closes the
  /// file (folded back when it can be). What is still not saved comes back.
  SaveLoss stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wakeCv_.notify_one();
    checkpointCv_.notify_one();
    passDoneCv_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    // Shared again, the last connection to close folds the WAL in and removes it.
    if (held_) held_ = !shareFile();
    closeConnection(c_);
    if (readersFd_ >= 0) ::close(std::exchange(readersFd_, -1));
    if (unsaved_.empty()) return {};
    return {std::max(unsavedFrames_, 1), lastFailure_};
  }

  bool hasMessages() const { return hasMessages_.load(std::memory_order_acquire); }
  std::vector<std::pair<Log::Level, std::string>> takeMessages() {
    std::lock_guard lock(mutex_);
    hasMessages_.store(false, std::memory_order_relaxed);
    return std::exchange(messages_, {});
  }

  ~Writer() { (void)stop(); }

 private:
  static int onWalCommit(void* self, sqlite3*, const char*, int pages) {
    static_cast<Writer*>(self)->walPages_ = pages;
    return SQLITE_OK;
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wakeCv_.wait(lock, [&] {
        return !connectionBusy_ &&
               (stop_ || walFull_ || !queue_.empty() || (wantShared_ && held_) || (passReady_ && !held_));
      });
      if (!queue_.empty()) {
        commitQueued(lock, true);
      } else if (walFull_) {
        checkpointHere(lock);
      } else if (passReady_ && !held_ && !stop_) {
        checkpointBeside(lock);
      } else if (wantShared_ && held_ && !stop_) {
        // Nothing to commit: let go now rather than at the next commit.
        connectionBusy_ = true;
        lock.unlock();
        const bool released = shareFile();
        lock.lock();
        if (released) held_ = false;
        connectionBusy_ = false;
        connectionFreed();
      } else {
        break;
      }
    }
    lock.unlock();
    if (!unsaved_.empty()) {
      std::vector<Write> none;
      const bool heldAfter = commitFrames(none, 0, held_, false);
      lock.lock();
      held_ = heldAfter;
    }
  }

  /// Commits every frame queued so far, whole, in one transaction; called with `lock` held and the
  /// connection free, and returns so. `onWriter`: on the writer thread, which then makes the
  /// checkpoint the WAL's size asks for; elsewhere the writer is woken for it.
  void commitQueued(std::unique_lock<std::mutex>& lock, bool onWriter) {
    connectionBusy_ = true;
    const bool wasHeld = held_;
    const bool hold = !wantShared_;
    const auto frames = static_cast<int>(queue_.size());
    for (auto& frame : queue_) {
      batch_.insert(batch_.end(), std::make_move_iterator(frame.begin()), std::make_move_iterator(frame.end()));
      frame.clear();
      if (spare_.size() < 4) spare_.push_back(std::move(frame));
    }
    queue_.clear();
    lock.unlock();
    const bool heldAfter = commitFrames(batch_, frames, wasHeld, hold);
    batch_.clear();
    lock.lock();
    held_ = heldAfter;
    connectionBusy_ = false;
    connectionFreed();
    done_ += static_cast<uint64_t>(frames);
    lastCommit_ = std::chrono::steady_clock::now();
    ++commitsSincePass_;
    if (walPages_ < pagesAtRequest_) pagesAtRequest_ = 0;  // the WAL started over
    if (sideCheckpoints_ && walPages_ - pagesAtRequest_ >= checkpointPages_) {
      pagesAtRequest_ = walPages_;
      passDue_ = true;
      checkpointCv_.notify_one();
    }
    walFull_ = walPages_ >= (sideCheckpoints_ ? walLimitPages_ : checkpointPages_);
    // Unlocked first: on one CPU the woken thread runs at once, and would wait for the lock.
    lock.unlock();
    if (onWriter) doneCv_.notify_all();
    else if (walFull_) wakeCv_.notify_one();
    // The frames just committed are done: only the next ones wait for this.
    lock.lock();
    if (onWriter && walFull_) checkpointHere(lock);
  }

  /// `lock` held, the connection just freed: shared now, a checkpoint that waited for that can run.
  void connectionFreed() {
    if (passReady_ && !held_) wakeCv_.notify_one();
  }

  /// True when another process waits to read the save (holds prefs.readers shared).
  bool readerWaiting() const {
    if (readersFd_ < 0) return false;
    if (::flock(readersFd_, LOCK_EX | LOCK_NB) == 0) {
      ::flock(readersFd_, LOCK_UN);
      return false;
    }
    return errno == EWOULDBLOCK;
  }

  /// Checkpoint thread: finds when the WAL is to be folded back (enough of it piled up, or the
  /// writer idle) and whether another process waits to read the save; either way the writer
  /// shares the file.
  void checkpointLoop() {
    // On one CPU its syncs barely slow the frames, yet finish on a busy machine too (an idle-only
    // thread may never run there).
    if (oneCpu_) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    std::unique_lock lock(mutex_);
    for (;;) {
      checkpointCv_.wait_for(lock, kReaderPoll, [&] { return stop_ || passDue_; });
      if (stop_) return;
      lock.unlock();
      const bool reader = readerWaiting();
      lock.lock();
      if (stop_) return;
      readerWaiting_ = reader;
      const bool idle = commitsSincePass_ > 0 && std::chrono::steady_clock::now() - lastCommit_ >= kIdle;
      const bool pass = passDue_ || idle;
      if (!pass && !reader) {
        wantShared_ = false;  // a reader is done: the next commit holds the file again
        continue;
      }
      if (pass) {
        passDue_ = false;
        commitsSincePass_ = 0;
        // The WAL's pages to disk first, with the file still held and at this thread's priority:
        // the checkpoint's own sync then finds little to write, and the commits beside it pay
        // for sharing the file only briefly.
        lock.unlock();
        syncWal();
        lock.lock();
        if (stop_) return;
        passReady_ = true;
      }
      wantShared_ = true;
      // An idle writer lets go at once, a busy one with its next commit.
      wakeCv_.notify_one();
      passDoneCv_.wait(lock, [&] { return stop_ || !passReady_; });
    }
  }

  /// Writer thread, `lock` held, the file shared and the connection free: the checkpoint on a
  /// connection of its own. Frames ending meanwhile commit on the main thread, beside it; here
  /// rather than on the checkpoint thread, whose low priority on one CPU would stretch the few
  /// hundred microseconds it takes over tens of milliseconds of shared commits.
  void checkpointBeside(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    // Passive: never waits for the commits, and they never wait for it.
    if (DbPtr side = openCheckpointer(file_))
      sqlite3_wal_checkpoint_v2(side.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    passReady_ = false;
    if (!readerWaiting_) wantShared_ = false;
    passDoneCv_.notify_all();
  }

  void syncWal() const {
    const std::string wal = file_.string() + "-wal";
    const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fdatasync(fd);
    ::close(fd);
  }

  /// Writer thread, `lock` held and the connection free: a checkpoint with nothing committed
  /// beside it, so the next commit starts the WAL over.
  void checkpointHere(std::unique_lock<std::mutex>& lock) {
    connectionBusy_ = true;
    walFull_ = false;
    lock.unlock();
    int log = 0, folded = 0;
    const bool caughtUp =
        sqlite3_wal_checkpoint_v2(c_.db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded) == SQLITE_OK &&
        log == folded;
    lock.lock();
    if (caughtUp) walPages_ = 0;
    connectionBusy_ = false;
    connectionFreed();
    // The main thread may have queued frames meanwhile: this thread commits them next.
  }

  /// Takes the file for this connection alone, if nobody else has it open now (never waits);
  /// true when held. The connection's thread.
  bool takeFile() {
    sqlite3* db = c_.db.get();
    sqlite3_busy_timeout(db, 0);
    runToEnd(c_.exclusive.get());
    // The locks are taken by the next transaction, and kept.
    int rc = runToEnd(c_.begin.get());
    if (rc == SQLITE_DONE) rc = runToEnd(c_.commit.get());
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (rc == SQLITE_DONE) return true;
    if (!sqlite3_get_autocommit(db)) runToEnd(c_.rollback.get());
    (void)shareFile();
    return false;
  }

  /// Shares the file again: true once the connection's locks are down to those of any reader.
  bool shareFile() {
    runToEnd(c_.normal.get());
    // The locks go at the end of the next read.
    return runToEnd(c_.touch.get()) == SQLITE_DONE;
  }

  /// Keeps the last write per key, in place.
  void keepLastPerKey(std::vector<Write>& writes) {
    if (writes.size() < 2) return;
    keep_.assign(writes.size(), 1);
    if (writes.size() <= 16) {
      // A frame or two of a few keys, every frame: no set to build.
      for (std::size_t i = 0; i < writes.size(); ++i)
        for (std::size_t j = i + 1; j < writes.size() && keep_[i]; ++j) keep_[i] = writes[i].key != writes[j].key;
    } else {
      std::unordered_set<std::string_view> seen;
      for (std::size_t i = writes.size(); i-- > 0;) keep_[i] = seen.insert(writes[i].key).second;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < writes.size(); ++i)
      if (keep_[i]) {
        if (out != i) writes[out] = std::move(writes[i]);
        ++out;
      }
    writes.resize(out);
  }

  int apply(const Write& w) {
    const auto run = [&](sqlite3_stmt* s) {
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
    };
    if (!w.value) return run(c_.erase.get());
    // Most writes change a saved key (the fuel, every frame): an update costs a fifth less than
    // the upsert, which only a new key needs.
    const int rc = run(c_.update.get());
    return rc == SQLITE_DONE && sqlite3_changes(c_.db.get()) == 0 ? run(c_.upsert.get()) : rc;
  }

  /// One transaction: the writes that failed before, then these `frames` frames' writes. On
  /// failure they are kept for next time. `held`: the connection holds the file now; `hold`: it is
  /// to hold it after (else share it). Returns whether it does.
  bool commitFrames(std::vector<Write>& writes, int frames, bool held, bool hold) {
    if (!unsaved_.empty()) {
      unsaved_.insert(unsaved_.end(), std::make_move_iterator(writes.begin()), std::make_move_iterator(writes.end()));
      writes.clear();
      std::swap(writes, unsaved_);
    }
    keepLastPerKey(writes);
    if (hold && !held) held = takeFile();
    const bool release = held && !hold;  // shared once this transaction is done
    errno = 0;  // SQLite says "disk I/O error" for a write the system refused; the system says why
    // One write, the usual frame's, is a transaction of its own.
    const bool single = writes.size() == 1;
    int rc = single ? SQLITE_DONE : runToEnd(c_.begin.get());
    for (std::size_t i = 0; rc == SQLITE_DONE && i < writes.size(); ++i) rc = apply(writes[i]);
    if (rc == SQLITE_DONE && !single) rc = runToEnd(c_.commit.get());
    if (rc == SQLITE_DONE) {
      if (failures_ > 0)
        post(Log::Level::Info, "prefs: saving to " + inQuotes(file_) + " works again after " +
                                   std::to_string(failures_) + " failed commit(s)");
      failures_ = 0;
      unsavedFrames_ = 0;
      return release ? !shareFile() : held;
    }
    lastFailure_ = errorText(c_.db.get(), rc);
    // SQLite says "disk I/O error" for a file that may not grow: the system's word is clearer.
    if (const int err = errno; err != 0 && (rc & 0xff) != SQLITE_BUSY)
      lastFailure_ += std::string(": ") + std::strerror(err);
    if (!sqlite3_get_autocommit(c_.db.get())) runToEnd(c_.rollback.get());
    unsaved_ = std::move(writes);
    writes = {};
    unsavedFrames_ += frames;
    if (failures_++ == 0)
      post(Log::Level::Error, "prefs: could not save to " + inQuotes(file_) + " (" + lastFailure_ + "); " +
                                  std::to_string(unsaved_.size()) +
                                  " change(s) kept in memory, retried with each frame");
    return release ? !shareFile() : held;
  }

  void post(Log::Level level, std::string text) {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(level, std::move(text));
    hasMessages_.store(true, std::memory_order_release);
  }

  // Whichever thread holds the connection (connectionBusy_): the writer, or on one CPU the main thread.
  Connection c_;
  std::vector<Write> batch_;
  std::vector<char> keep_;  // keepLastPerKey()'s
  const fs::path file_;
  std::vector<Write> unsaved_;
  int unsavedFrames_ = 0;  // frames whose writes are in unsaved_
  std::string lastFailure_;
  int failures_ = 0;
  int walPages_ = 0;  // in the WAL after the last commit; read under mutex_
  const int pageSize_ = pageSize(c_.db.get());
  const int checkpointPages_ = static_cast<int>(kCheckpointBytes / pageSize_);
  const int walLimitPages_ = static_cast<int>(kWalLimitBytes / pageSize_);

  const bool oneCpu_;
  const bool sideCheckpoints_;  // false: checkpoints run on the writer, when the WAL asks
  int readersFd_ = -1;          // prefs.readers; -1 if it cannot be opened (readers then wait in vain)
  // Shared, under mutex_.
  std::mutex mutex_;
  std::condition_variable wakeCv_, doneCv_, checkpointCv_, passDoneCv_;
  std::deque<std::vector<Write>> queue_;   // one entry per frame
  std::vector<std::vector<Write>> spare_;  // emptied frame vectors, so the main thread rarely allocates
  uint64_t handed_ = 0, done_ = 0;         // frames
  std::chrono::steady_clock::time_point lastEndFrame_;
  bool connectionBusy_ = false;  // a commit or checkpoint is using c_
  bool walFull_ = false;         // the writer is to checkpoint before the next commit
  bool stop_ = false;
  bool passDue_ = false;
  bool passReady_ = false;      // the WAL is synced: the writer checkpoints once the file is shared
  bool held_ = false;           // the connection holds the file (written by its user, under mutex_)
  bool wantShared_ = false;     // the checkpoint thread asks for the file to be shared
  bool readerWaiting_ = false;  // another process, when the checkpoint thread last looked
  int commitsSincePass_ = 0;
  int pagesAtRequest_ = 0;  // WAL pages when the last checkpoint was asked for
  std::chrono::steady_clock::time_point lastCommit_;
  std::vector<std::pair<Log::Level, std::string>> messages_;
  std::atomic<bool> hasMessages_{false};

  std::thread thread_, checkpointThread_;  // started once everything above exists
};

PrefsStore::PrefsStore(Passkey, ValueMap values, std::unique_ptr<Writer> writer, Log* log)
    : values_(std::move(values)), writer_(std::move(writer)), log_(log) {}

PrefsStore::~PrefsStore() { (void)close(); }

SaveLoss PrefsStore::close() {
  if (closed_) return *closed_;
  SaveLoss loss;
  if (writer_) {
    endFrame();
    flush();
    loss = writer_->stop();
    for (auto& [level, text] : writer_->takeMessages()) log_->write(level, text);
    writer_.reset();
  } else {
    endFrame();
    if (framesNotSaved_ > 0) loss = {framesNotSaved_, notSavedWhy_};
  }
  if (loss.frames > 0 && log_)
    log_->error("prefs: progress could not be saved to " + inQuotes(file_) + ": the changes of " +
                std::to_string(loss.frames) + " frame(s) are lost (" + loss.why + ")");
  if (lockFd_ >= 0) ::close(std::exchange(lockFd_, -1));
  closed_ = loss;
  return loss;
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory(Log* log) {
  return std::make_unique<PrefsStore>(Passkey{}, ValueMap{}, nullptr, log);
}

namespace {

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

namespace {

constexpr const char* kLockName = "prefs.lock";
constexpr auto kLockPatience = std::chrono::seconds(1);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

/// The folder's lock: held (fd), held by another process (heldBy), or not to be had (error).
struct FolderLock {
  int fd = -1;
  std::string heldBy;
  std::string error;
};

/// An OS lock on dir/prefs.lock, so one game at a time writes the folder. It goes with the
/// process however that ends, so a crash never leaves the folder locked. It holds our process
/// id, for the other game's message.
FolderLock lockFolder(const fs::path& dir) {
  const fs::path path = dir / kLockName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a folder we may not write: locks still work
  if (fd < 0) return {-1, {}, "its lock file " + inQuotes(path) + " cannot be made (" + std::strerror(errno) + ")"};
  // `snowhaul prefs` holds it for a moment only: a game that starts meanwhile waits that out.
  int rc = ::flock(fd, LOCK_EX | LOCK_NB);
  int err = rc == 0 ? 0 : errno;
  for (auto waited = std::chrono::milliseconds(0); err == EWOULDBLOCK && waited < kLockPatience; waited += kLockPoll) {
    std::this_thread::sleep_for(kLockPoll);
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
    err = rc == 0 ? 0 : errno;
  }
  if (rc == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)noted;  // the lock holds without it; the other game's message then names no process
    return {fd, {}, {}};
  }
  FolderLock out;
  if (err == EWOULDBLOCK) {
    char text[24] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    const bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
    out.heldBy = digits ? "another game (process " + pid + ")" : std::string("another game");
  } else {
    out.error = "its lock file " + inQuotes(path) + " cannot be locked (" + std::strerror(err) + ")";
  }
  ::close(fd);
  return out;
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
  FolderLock lock = lockFolder(dir);
  ValueMap values;
  Mended<decltype(wideInts_)> mended;
  // Every store made below goes out through here: it keeps the lock, and says what it mended.
  const auto made = [&](std::unique_ptr<PrefsStore> store, std::string notSavedWhy) {
    store->lockFd_ = std::exchange(lock.fd, -1);
    store->file_ = file;
    store->notSavedWhy_ = std::move(notSavedWhy);
    store->heldBy_ = lock.heldBy;
    for (auto& [key, v] : mended.wide)
      if (store->values_.count(key)) store->wideInts_.insert_or_assign(key, v);
    if (mended.count > 0)
      log.error("prefs: " + std::to_string(mended.count) + " saved value(s) in " + inQuotes(file) +
                " read otherwise than stored, the first: " + mended.first +
                "; each is saved again when the game sets it");
    if (store->writer_)
      // A row without a value goes with the first commit: it read as absent, and now is.
      for (std::string& key : mended.nullKeys)
        if (!store->values_.count(key)) store->frame_.push_back({std::move(key), std::nullopt});
    return store;
  };

  if (!lock.heldBy.empty()) {
    // Another game writes this folder: show what it has saved so far, and touch nothing.
    if (existed) {
      // Its writer shares the file while this lock says a reader waits.
      const int readersFd = openReadersFile(dir);
      if (readersFd >= 0) (void)::flock(readersFd, LOCK_SH);
      Probe read{Verdict::CannotWrite, "it could not be opened for reading"};
      if (DbPtr db = openForReading(file, true)) read = load(db.get(), file, values, mended, false);
      if (readersFd >= 0) ::close(readersFd);
      if (read.verdict == Verdict::CannotWrite) {
        values.clear();
        log.error("prefs: could not read " + inQuotes(file) + ", in use by " + lock.heldBy + ": " + read.reason);
      }
    }
    return made(std::make_unique<PrefsStore>(Passkey{}, std::move(values), nullptr, &log),
                "the save is in use by " + lock.heldBy);
  }

  Probe probe;
  Connection c;
  {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    c.db.reset(raw);
    if (rc != SQLITE_OK) {
      probe = failed(raw, rc, file);
    } else {
      probe = load(raw, file, values, mended, true);
      // SQLite quietly opens read-only what it may not write (known once the header is read): find out why.
      const bool readOnly = sqlite3_db_readonly(raw, "main") == 1;
      if (probe.verdict == Verdict::Ok && readOnly) {
        const std::string why = cannotWriteReason(file, {});
        probe = why.empty() ? Probe{Verdict::Damaged, "its header forbids writing" + headerVersions(file)}
                            : Probe{Verdict::CannotWrite, why};
      }
    }
  }
  // Unlocked, another game could be writing it too: read it, never write or move it.
  if (lock.fd < 0 && probe.verdict != Verdict::CannotWrite) probe = {Verdict::CannotWrite, lock.error};
  if (probe.verdict == Verdict::Ok) {
    const std::string why = prepareForWriting(c, file, log);
    if (why.empty())
      return made(std::make_unique<PrefsStore>(Passkey{}, std::move(values),
                                               std::make_unique<Writer>(std::move(c), file), &log),
                  {});
    probe = {Verdict::CannotWrite, cannotWriteReason(file, why)};
  }
  closeConnection(c);

  bool readAlready = probe.verdict == Verdict::Damaged || !values.empty();
  if (probe.verdict == Verdict::Damaged && existed) {
    if (!probe.readable) values.clear();
    const std::string target = setAside(file, probe.reason, log);
    if (target.empty()) {
      probe = {Verdict::CannotWrite, "it is damaged (" + probe.reason + ") and could not be moved aside"};
    } else if (std::string why = openFresh(file, c, log); !why.empty()) {
      closeConnection(c);
      probe = {Verdict::CannotWrite,
               "a fresh store cannot be made in its place (" + cannotWriteReason(file, why) + ")"};
      log.error("prefs: " + inQuotes(file) + " was damaged (" + probe.reason + "); moved it to " + inQuotes(target));
    } else {
      const std::size_t carried = values.size();
      mended.nullKeys.clear();  // nothing to delete in a fresh file
      auto store = made(std::make_unique<PrefsStore>(Passkey{}, std::move(values),
                                                     std::make_unique<Writer>(std::move(c), file), &log),
                        {});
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
      const Probe read = load(db.get(), file, values, mended, false);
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
  return made(std::make_unique<PrefsStore>(Passkey{}, std::move(values), nullptr, &log),
              "it cannot be written: " + probe.reason);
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

std::optional<int64_t> PrefsStore::outOfRangeInt(std::string_view key) const {
  if (wideInts_.empty()) return std::nullopt;
  const auto it = wideInts_.find(key);
  return it == wideInts_.end() ? std::nullopt : std::optional<int64_t>(it->second);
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
  changed(key);
  if (writer_) frame_.push_back({it->first, std::move(v)});
}

void PrefsStore::changed(std::string_view key) {
  frameChanged_ = true;
  if (wideInts_.empty()) return;
  if (const auto it = wideInts_.find(key); it != wideInts_.end()) wideInts_.erase(it);
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  auto node = values_.extract(it);
  changed(node.key());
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
  if (!writer_) {
    if (frameChanged_ && !notSavedWhy_.empty() && !closed_) ++framesNotSaved_;
    frameChanged_ = false;
    return;
  }
  frameChanged_ = false;
  writer_->endFrame(frame_);
  if (writer_->hasMessages())
    for (auto& [level, text] : writer_->takeMessages()) log_->write(level, text);
}

void PrefsStore::flush() {
  if (writer_) writer_->waitDone();
}

}  // namespace snow

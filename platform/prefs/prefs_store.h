#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace snow {

class Log;

/// Changes that never reached the disk: how many frames' worth, and why (empty when none).
struct SaveLoss {
  int frames = 0;
  std::string why;
};

/// The game's one persistent key-value store: everything the game remembers lives here.
/// Values live in memory; each frame's writes are saved whole, at most two frames to a
/// transaction, and the file's checkpoints run on threads of their own. Between checkpoints the
/// store keeps the file to itself; another process reading it (open() of a folder held
/// elsewhere) is let in within moments.
/// Main thread only, except where noted.
class PrefsStore {
 public:
  enum class Kind { Int, Float, String };

  /// Opens or creates `dir/prefs.sqlite` (creating dir). What it finds decides what happens:
  /// - a damaged file (bad header, rows or pages) whose values can still be read: they are carried
  ///   into a fresh store and the file is renamed aside to prefs.sqlite.corrupt-YYYYMMDD-HHMMSS
  ///   (with its -wal/-shm); a file that cannot be read at all is renamed aside the same way;
  /// - a good file that cannot be written (read-only file or folder, a companion that is not a
  ///   file, locked): its values are read, nothing is saved (saving() is false) and the log says
  ///   why, once; the file is never moved;
  /// - a folder another game holds (its lock on prefs.lock): its values are read, nothing is saved
  ///   or moved, and heldElsewhere() says by whom; the caller decides what to tell the player.
  /// The folder stays locked for this store's lifetime, so one game at a time writes it.
  /// nullptr only if the folder cannot be made (logged). `log` must outlive the store.
  [[nodiscard]] static std::unique_ptr<PrefsStore> open(const std::filesystem::path& dir, Log& log);
  /// A store that lives only in memory (tests, tools): same behaviour, nothing saved. `log`, if
  /// given, takes reportOnce() lines and must outlive the store.
  static std::unique_ptr<PrefsStore> inMemory(Log* log = nullptr);

  /// False when changes stay in memory (inMemory(), or a file that cannot be written).
  bool saving() const { return writer_ != nullptr; }
  /// "another game (process 1234)" when another process holds the folder, else empty.
  const std::string& heldElsewhere() const { return heldBy_; }

  /// 0, 0.0f or "" when the key is absent or holds another kind.
  int getInt(std::string_view key) const;
  /// The saved number when the file held an int past 32 bits under `key` (getInt() gives the
  /// nearer end) and nothing has set the key since; the key table's rules read it.
  std::optional<int64_t> outOfRangeInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  std::string getString(std::string_view key) const;

  /// Setting a key that holds another kind replaces it.
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  std::optional<Kind> kindOf(std::string_view key) const;
  /// Every key in byte order (for the `prefs list` command).
  std::vector<std::string> keys() const;

  /// Logs `text` as an error the first time `key` is reported to the log (Log::errorOnce);
  /// later reports of that key are counted, not logged (checked values are read every frame).
  void reportOnce(std::string_view key, std::string_view text) const;

  /// End of a frame: returns once every earlier frame is committed, so a crash loses at most
  /// this frame at any frame rate. A frame whose predecessor is still queued commits both, in one
  /// transaction (whole frames only); no checkpoint ever runs here. Also writes queued
  /// writer-thread failures to the log.
  void endFrame();
  /// Blocks until everything handed over is committed (or failed). A commit survives a crash of
  /// the game; after a power cut the file may fall back to an earlier frame, never to part of one.
  void flush();
  /// endFrame() + flush(), a last try at what failed, then closes the file fully checkpointed.
  /// What could still not be saved is logged (one line: frames and why) and returned. Later
  /// calls return the same; changes after it are not saved.
  [[nodiscard]] SaveLoss close();
  /// close(), its result dropped (the log has it).
  ~PrefsStore();

  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

 private:
  using Value = std::variant<int, float, std::string>;
  /// Transparent hash so string_view lookups don't build a std::string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
  /// One key's new value; no value means deleted.
  struct Write {
    std::string key;
    std::optional<Value> value;
  };
  class Writer;
  class Passkey {
    Passkey() = default;
    friend class PrefsStore;
  };

 public:
  /// Use open() or inMemory().
  PrefsStore(Passkey, ValueMap values, std::unique_ptr<Writer> writer, Log* log);

 private:
  void set(std::string_view key, Value v);
  void changed(std::string_view key);

  ValueMap values_;
  std::unordered_map<std::string, int64_t, KeyHash, std::equal_to<>> wideInts_;  // see outOfRangeInt()
  std::vector<Write> frame_;                                                     // this frame's writes, in order
  std::unique_ptr<Writer> writer_;                                               // null when nothing is saved
  Log* log_ = nullptr;                                                           // may be null for inMemory()
  std::filesystem::path file_;                                                   // empty for inMemory()
  int lockFd_ = -1;  // holds the folder for this store; -1 when not held
  std::string heldBy_;
  // A store on disk that cannot save: why, and the frames whose changes stay in memory.
  std::string notSavedWhy_;
  bool frameChanged_ = false;
  int framesNotSaved_ = 0;
  std::optional<SaveLoss> closed_;
};

}  // namespace snow

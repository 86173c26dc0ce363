#pragma once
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

/// The game's one persistent key-value store: everything the game remembers lives here.
/// Values live in memory; each frame's writes are saved as one transaction by a writer thread.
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
  ///   why, once; the file is never moved.
  /// nullptr only if the folder cannot be made (logged). `log` must outlive the store.
  [[nodiscard]] static std::unique_ptr<PrefsStore> open(const std::filesystem::path& dir, Log& log);
  /// A store that lives only in memory (tests, tools): same behaviour, nothing saved. `log`, if
  /// given, takes reportOnce() lines and must outlive the store.
  static std::unique_ptr<PrefsStore> inMemory(Log* log = nullptr);

  /// False when changes stay in memory (inMemory(), or a file that cannot be written).
  bool saving() const { return writer_ != nullptr; }

  /// 0, 0.0f or "" when the key is absent or holds another kind.
  int getInt(std::string_view key) const;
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

  /// End of a frame: hands the frame's writes to the writer thread as one transaction, then
  /// waits while the writer is more than one frame behind, so a crash loses at most this frame
  /// at any frame rate. A paced frame finds the writer idle and never waits. Also writes queued
  /// writer-thread failures to the log.
  void endFrame();
  /// Blocks until everything handed over is committed. A commit survives a crash of the game;
  /// after a power cut the file may fall back to an earlier frame, never to part of one.
  void flush();
  /// endFrame() + flush(), then closes the file fully checkpointed.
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

  ValueMap values_;
  std::vector<Write> frame_;        // this frame's writes, in order
  std::unique_ptr<Writer> writer_;  // null when nothing is saved
  Log* log_ = nullptr;              // may be null for inMemory()
};

}  // namespace snow

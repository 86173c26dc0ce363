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

  /// Opens or creates `dir/prefs.sqlite` (creating dir). A corrupt or unreadable file is renamed
  /// aside to prefs.sqlite.corrupt-YYYYMMDD-HHMMSS (with its -wal/-shm), logged, and a fresh
  /// store is made. nullptr only if even a fresh store cannot be made (logged). `log` must
  /// outlive the store.
  [[nodiscard]] static std::unique_ptr<PrefsStore> open(const std::filesystem::path& dir, Log& log);
  /// A store that lives only in memory (tests, tools): same behaviour, nothing saved.
  static std::unique_ptr<PrefsStore> inMemory();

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

  /// End of a frame: hands the frame's writes to the writer thread as one transaction.
  /// Cheap; never waits for the disk. Also writes queued writer-thread failures to the log.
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
  std::unique_ptr<Writer> writer_;  // null for inMemory()
  Log* log_ = nullptr;              // null for inMemory()
};

}  // namespace snow

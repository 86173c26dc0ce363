#include "platform/content/content_cache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/asset_type.h"
#include "platform/component_type.h"
#include "platform/content/json_source.h"

namespace snow::content {

namespace {

// Bump when what the check accepts changes without the program's file changing.
constexpr const char* kCheckFormat = "snowhaul content check 2";

// Two multiply-and-rotate streams over 8-byte words (bytes only at a piece's end), with
// different constants: 128 bits, enough against accidental collisions, and fast enough that
// hashing the whole content folder at each start costs little beside reading it.
struct Hasher {
  std::uint64_t a = 14695981039346656037ull, b = 0x84222325cbf29ce4ull;
  void word(std::uint64_t w) {
    a = std::rotl((a ^ w) * 0x100000001b3ull, 29);
    b = std::rotl((b ^ w) * 0x9e3779b97f4a7c15ull, 31) + 0x632be59bd9b4e019ull;
  }
  void add(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      word(w);
    }
    for (; i < s.size(); ++i) word(static_cast<unsigned char>(s[i]) | 0x100ull);
    // Ends each piece with its length, so "ab"+"c" and "a"+"bc" differ.
    word(~static_cast<std::uint64_t>(s.size()));
  }
  std::string hex() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint64_t v : {a, b})
      for (int shift = 60; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xf];
    return out;
  }
};

void addField(Hasher& h, const FieldInfo& f) {
  h.add(f.name);
  h.add(std::to_string(static_cast<int>(f.kind)));
  h.add(f.refTypeName);
  for (const auto& n : f.enumNames) h.add(n);
  h.add(std::to_string(f.rules.required) + std::to_string(f.rules.nonEmpty));
  if (f.rules.minimum) h.add(formatFloat(*f.rules.minimum));
  if (f.rules.maximum) h.add(formatFloat(*f.rules.maximum));
  for (const auto& o : f.rules.oneOf) h.add(o);
  if (f.element) addField(h, *f.element);
  if (f.record)
    for (const FieldInfo& rf : f.record->fields) addField(h, rf);
}

std::filesystem::path versionFile(const std::filesystem::path& cacheDir, const std::string& label) {
  return cacheDir / (label + ".checked");
}

}  // namespace

ContentVersion contentVersion(const std::filesystem::path& packDir, const ComponentRegistry& registry) {
  namespace fs = std::filesystem;
  Hasher h;
  h.add(kCheckFormat);
  std::error_code ec;
  // The program: a rebuilt one may check differently.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    h.add(exe.string());
    h.add(std::to_string(fs::file_size(exe, ec)));
    h.add(std::to_string(fs::last_write_time(exe, ec).time_since_epoch().count()));
  }
  // The asset kinds too: a game folder's kind may change what its assets files must hold.
  for (const auto& t : registry.assets().all()) {
    h.add(t->name);
    h.add(t->group);
    for (const FieldInfo& f : t->fields()) addField(h, f);
  }
  for (const ComponentType* t : registry.all()) {
    h.add(t->name);
    for (const FieldInfo& f : t->fields) addField(h, f);
    for (const OperationInfo& o : t->operations) {
      h.add(o.name);
      for (FieldKind k : o.params) h.add(std::to_string(static_cast<int>(k)));
    }
  }

  ContentVersion out;
  const fs::path pack =
      packDir.lexically_normal().has_filename() ? packDir.lexically_normal() : packDir.lexically_normal().parent_path();
  const fs::path root = pack.parent_path().empty() ? fs::path(".") : pack.parent_path();
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  if (ec) h.add("unlistable: " + ec.message());
  std::sort(entries.begin(), entries.end());
  bool linked = false;
  for (const fs::path& p : entries) {
    const std::string rel = p.lexically_relative(root).generic_string();
    std::error_code linkEc;
    // What a link points to may change unseen: content with links is checked whole every time.
    linked = linked || fs::is_symlink(p, linkEc);
    h.add(rel);
    std::error_code fileEc;
    // Symlinks are followed, as the loader follows them; anything but a file is hashed by name only.
    if (!fs::is_regular_file(p, fileEc)) {
      h.add(fs::is_directory(p, fileEc) ? "folder" : "not a file");
      continue;
    }
    std::string error;
    auto text = readBoundedFile(p, kMaxContentFileBytes, error);
    if (!text) {
      h.add("unreadable: " + error);
      continue;
    }
    h.add(*text);
    const std::string inPack = p.lexically_relative(pack).generic_string();
    if (!inPack.empty() && inPack.rfind("..", 0) != 0) out.texts.emplace(inPack, std::move(*text));
  }
  out.hash = linked ? std::string() : h.hex();
  return out;
}

std::optional<std::string> recordedVersion(const std::filesystem::path& cacheDir, const std::string& label) {
  if (cacheDir.empty()) return std::nullopt;
  std::string error;
  auto text = readBoundedFile(versionFile(cacheDir, label), 64, error);
  if (!text) return std::nullopt;
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  return *text;
}

void recordVersion(const std::filesystem::path& cacheDir, const std::string& label, const std::string& hash) {
  if (cacheDir.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(cacheDir, ec);
  // Written aside and renamed, so a crash mid-write leaves the old record or none, never half.
  const fs::path file = versionFile(cacheDir, label);
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!(out << hash << '\n')) return;
  }
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
}

}  // namespace snow::content

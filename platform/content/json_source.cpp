#include "platform/content/json_source.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <unordered_set>

namespace snow::content {

void ErrorList::add(const Site& at, std::string message) {
  out_.push_back(ContentError{at.file, at.objectPath, at.field, std::move(message)});
}

// Looks only at entries from start_ on, so errors the caller's list held earlier stay even if
// repeated. Two errors are the same when their full text matches; the first is kept and the order
// of the rest does not change.
void ErrorList::removeDuplicates() {
  std::unordered_set<std::string> seen;
  auto first = out_.begin() + static_cast<std::ptrdiff_t>(start_);
  // The set is captured by reference because remove_if may copy its predicate, and the copies must
  // share one record of what was seen.
  auto kept = std::remove_if(first, out_.end(), [&](const ContentError& e) { return !seen.insert(e.text()).second; });
  out_.erase(kept, out_.end());
}

namespace {

// nlohmann reports the byte it stopped at (counted from 1); we turn that into what an editor shows.
std::string lineColumn(std::string_view text, std::size_t byte) {
  std::size_t pos = std::min(byte == 0 ? 0 : byte - 1, text.size());
  std::string_view before = text.substr(0, pos);
  auto line = 1 + std::count(before.begin(), before.end(), '\n');
  std::size_t newline = before.rfind('\n');
  std::size_t column = newline == std::string_view::npos ? pos + 1 : pos - newline;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." -> "syntax error ..."
std::string parserReason(std::string_view what) {
  if (auto c = what.find("column "); c != std::string_view::npos)
    if (auto colon = what.find(": ", c); colon != std::string_view::npos) return std::string(what.substr(colon + 2));
  // Messages that carry no position still start with the bracketed exception id, which is cut off
  // here.
  if (auto b = what.find("] "); b != std::string_view::npos) return std::string(what.substr(b + 2));
  return std::string(what);
}

}  // namespace

std::optional<std::string> readBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  std::string text;
  char chunk[1 << 16];
  // Stops after the chunk that passes the limit, so memory use is bounded by maxBytes plus one 64
  // KiB chunk even when the input never ends. Reading past the limit is what lets the size test
  // below tell too large from exactly full.
  while (in && text.size() <= maxBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end of the file also makes the stream false, so only bad(), a real read error,
  // counts as a failure.
  if (in.bad()) {
    error = "cannot read the file";
    return std::nullopt;
  }
  if (text.size() > maxBytes) {
    error = "larger than " + std::to_string(maxBytes >> 20) + " MiB, too large for a content file";
    return std::nullopt;
  }
  return text;
}

namespace {

// The byte offset (from 0) where nesting first passes `limit`, if it does; strings are skipped.
std::optional<std::size_t> tooDeep(std::string_view text, int limit) {
  // Only depth is tracked here, not whether brackets match; malformed text is left for the parser
  // to report.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets after it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

namespace {

// The parser tells where it is only when it fails; this iterator keeps where it has read to, so
// a duplicate key can say where it is too. It slows parsing by half, so only a file found to
// hold a duplicate is parsed with it.
struct TrackedChars {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* at;
  const char** readTo;
  reference operator*() const { return *at; }
  TrackedChars& operator++() {
    *readTo = ++at;
    return *this;
  }
  TrackedChars operator++(int) {
    TrackedChars before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedChars& o) const { return at == o.at; }
};

// The byte offset of the opening quote of the string whose closing quote ends just before `end`.
std::size_t openingQuote(std::string_view text, std::size_t end) {
  for (std::size_t i = end - 1; i-- > 0;) {
    if (text[i] != '"') continue;
    std::size_t slashes = 0;
    while (slashes < i && text[i - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) return i;
  }
  return 0;
}

// Builds the document straight from the parser's events: the library's own callback parser
// builds every value twice and calls through std::function, half the cost of a start-up.
// An object's key that is already there is a duplicate (the later value wins, as before).
class DomBuilder {
 public:
  /// `readTo` (when given) follows the parser, so duplicates say where they are.
  DomBuilder(std::vector<std::string>& duplicates, std::string_view text, const char* const* readTo)
      : duplicates_(duplicates), text_(text), readTo_(readTo) {}

  bool null() { return place(Json(nullptr)); }
  bool boolean(bool v) { return place(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return place(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return place(Json(v)); }
  bool string(std::string& v) { return place(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return place(Json(Json::binary_t(std::move(v)))); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    Open& o = stack_.back();
    auto [it, fresh] = o.value->emplace(std::move(k), nullptr);
    if (!fresh) {
      std::string where;
      if (readTo_)
        where = lineColumn(text_, openingQuote(text_, static_cast<std::size_t>(*readTo_ - text_.data())) + 1);
      duplicates_.push_back(where + (where.empty() ? "" : ": ") + "duplicate key " + inQuotes(it.key()) +
                            (o.name ? " in " + inQuotes(*o.name) : ""));
    }
    member_ = &it.value();
    memberName_ = &it.key();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t byte, const std::string& token, const Exception& e) {
    failure_ = e.what();
    // A syntax error is where the parser stopped; a number too large for a double is where
    // the number starts, which is what the author has to find.
    failureByte_ =
        std::is_same_v<Exception, Json::parse_error> || token.size() >= byte ? byte : byte - token.size() + 1;
    return false;
  }

  Json root;
  std::string failure_;
  std::optional<std::size_t> failureByte_;

 private:
  struct Open {
    // Points into the document being built. Adding to a container can move its members, but a
    // parent gets no new ones while a child is open, so pointers on the stack stay valid.
    Json* value;
    const std::string* name;  // the key this container is the value of (inherited through arrays)
  };
  // Where the next value goes, and the key it is the value of.
  std::pair<Json*, const std::string*> slot() {
    if (stack_.empty()) return {&root, nullptr};
    Open& o = stack_.back();
    if (o.value->is_object()) return {member_, memberName_};
    o.value->push_back(Json());
    // An array element takes the array's own name, so a key repeated in an object inside the
    // "scenes" array is reported as in "scenes".
    return {&o.value->back(), o.name};
  }
  bool place(Json&& v) {
    *slot().first = std::move(v);
    return true;
  }
  bool open(Json::value_t kind) {
    // The slot is found before the new container is pushed, because slot() looks at the top of the
    // stack, which must still be the parent.
    auto [at, name] = slot();
    *at = Json(kind);
    stack_.push_back({at, name});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<std::string>& duplicates_;
  std::string_view text_;
  const char* const* readTo_;
  std::vector<Open> stack_;
  Json* member_ = nullptr;
  const std::string* memberName_ = nullptr;
};

// True when `document` parsed; `readTo` (when given) follows the parser.
bool runParser(DomBuilder& builder, std::string_view document, const char** readTo) {
  try {
    if (readTo)
      return Json::sax_parse(TrackedChars{document.data(), readTo},
                             TrackedChars{document.data() + document.size(), readTo}, &builder);
    return Json::sax_parse(document.begin(), document.end(), &builder);
  } catch (const Json::exception& e) {
    builder.failure_ = e.what();
    return false;
  }
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string& error, std::vector<std::string>& duplicates) {
  if (auto at = tooDeep(text, kMaxJsonDepth)) {
    error = lineColumn(text, *at + 1) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  // The parser takes a NUL byte for the end of its input, so "123\0garbage" would pass. JSON
  // never holds one (a text writes it \u0000): the document ends before the first, and a NUL
  // is an error wherever it is.
  const std::size_t nul = text.find('\0');
  const std::string_view document = text.substr(0, nul);
  std::vector<std::string> found;
  DomBuilder builder(found, text, nullptr);
  const bool parsed = runParser(builder, document, nullptr);
  if (!found.empty()) {
    found.clear();
    const char* readTo = document.data();
    DomBuilder placing(found, text, &readTo);
    runParser(placing, document, &readTo);
  }
  duplicates.insert(duplicates.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  if (parsed) {
    if (nul == std::string_view::npos) return std::move(builder.root);
    error = lineColumn(text, nul + 1) + ": a NUL byte after the document (only whitespace may follow it)";
    return std::nullopt;
  }
  if (builder.failureByte_ && nul != std::string_view::npos && *builder.failureByte_ > nul) {
    error = lineColumn(text, nul + 1) + ": a NUL byte, which JSON does not allow (a text writes it \\u0000)";
    return std::nullopt;
  }
  error = builder.failureByte_ ? lineColumn(text, *builder.failureByte_) + ": " + parserReason(builder.failure_)
                               : parserReason(builder.failure_);
  return std::nullopt;
}

SourceFiles::SourceFiles(std::filesystem::path packDir, std::string label, ErrorList& errors)
    : dir_(std::move(packDir)), label_(std::move(label)), errors_(errors) {}

std::string SourceFiles::label(std::string_view rel) const { return label_ + "/" + std::string(rel); }

std::optional<std::string> SourceFiles::normalize(std::string_view rel) {
  if (rel.empty()) return std::nullopt;
  std::filesystem::path p(rel);
  // A root name is tested separately because on Windows "C:x" has one without being absolute.
  if (p.is_absolute() || p.has_root_name()) return std::nullopt;
  p = p.lexically_normal();
  std::string s = p.generic_string();
  // After normalizing, a relative path can keep ".." only at its front, so these tests catch every
  // path that climbs out: "a/../../b" becomes "../b". A name like "..b" is still accepted.
  if (s.empty() || s == "." || s == ".." || s.rfind("../", 0) == 0) return std::nullopt;
  return s;
}

const Json* SourceFiles::load(std::string_view relIn, const Site& namedAt, std::string_view what) {
  auto norm = normalize(relIn);
  if (!norm) {
    errors_.add(namedAt, (what.empty() ? std::string("path") : std::string(what)) + " " + inQuotes(relIn) +
                             " is not a path inside the pack folder");
    return nullptr;
  }
  auto it = files_.find(*norm);
  // Missing and broken files get an entry too, so they are not read again, yet the checks after
  // this block report them at each use.
  if (it == files_.end()) {
    Entry entry;
    std::error_code ec;
    const std::filesystem::path path = dir_ / *norm;
    auto held = fromTexts_ ? texts_.find(*norm) : texts_.end();
    // The error_code overloads do not throw; a path that cannot be examined counts as not found,
    // and so does a folder.
    if (fromTexts_ ? held != texts_.end()
                   : std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
      entry.found = true;
      std::string error;
      std::vector<std::string> duplicates;
      std::optional<std::string> text;
      // The text can be moved out because the entry made here keeps this path from being read from
      // texts_ again.
      if (fromTexts_) text = std::move(held->second);
      else text = readBoundedFile(path, kMaxContentFileBytes, error);
      auto json = text ? parseJson(*text, error, duplicates) : std::nullopt;
      if (!json) entry.problems.push_back(std::move(error));
      for (auto& d : duplicates) entry.problems.push_back(std::move(d));
      // Duplicate keys alone do not drop the document: the caller gets a usable pointer although
      // errors were added.
      if (json) entry.json = std::make_unique<Json>(std::move(*json));
    }
    it = files_.emplace(*norm, std::move(entry)).first;
  }
  // Every use reports the file's own problems, so what one scene reports does not depend on
  // which scene read the file first; a whole load drops the repeats.
  if (!it->second.problems.empty()) {
    const Site here{label(*norm), "", ""};
    for (const std::string& p : it->second.problems) errors_.add(here, p);
  }
  if (!it->second.found)
    errors_.add(namedAt, what.empty() ? std::string("file not found")
                                      : std::string(what) + " " + inQuotes(*norm) + " not found");
  // Null when the file is missing or did not parse. Otherwise the document belongs to this
  // SourceFiles and must not be used after it is gone.
  return it->second.json.get();
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Long text is cut to 37 bytes plus three dots, 40 in all, to keep messages short.
      return inQuotes(s.size() > 40 ? s.substr(0, 37) + "..." : s);
    }
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: {
      std::string d = v.dump();
      return d.size() <= 40 ? d : "an array of " + std::to_string(v.size());
    }
    default: return v.dump();
  }
}

namespace {
// Counts the single-character inserts, deletes and replacements that turn a into b, ignoring case.
// One row of the table is kept: before each update row[j] is the value from the row above, and
// diag holds the one above and to the left.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t up = row[j];
      bool same =
          std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}
}  // namespace

std::string closestName(std::string_view name, const std::vector<std::string>& names) {
  std::string best;
  // The allowed distance grows with the name: up to 5 letters permit 1 edit, 9 letters permit 3.
  // The + 1 is there because the comparison below is strict, which also makes the first of equally
  // close names win.
  std::size_t bestDistance = std::max<std::size_t>(1, name.size() / 3) + 1;
  for (const auto& n : names) {
    std::size_t d = editDistance(name, n);
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

void checkKeys(const Json& object, const std::vector<std::string_view>& allowed, ErrorList& errors, Site site,
               std::string_view prefix) {
  std::vector<std::string> names(allowed.begin(), allowed.end());
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    // site is a copy, so replacing its field for each key leaves the caller's Site as it was.
    site.field = std::string(prefix) + key;
    std::string close = closestName(key, names);
    errors.add(site, close.empty() ? "unknown key" : "unknown key (did you mean " + inQuotes(close) + "?)");
  }
}

}  // namespace snow::content

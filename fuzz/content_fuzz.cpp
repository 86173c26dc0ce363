// The content loader (reader and compiler) on a pack made from the input: any bytes load or are
// refused with errors, never a crash. The input is one or more files: text before any
// "#file PATH" line is scenes/Fuzz.json; each "#file PATH" line starts the file at PATH. A
// pack.json naming scenes/Fuzz.json is added unless the input gives one. The files stay in
// memory, so a run touches no disk.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "platform/content/content_pack.h"
#include "platform/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<snow::Engine> engine = snow::makeGameEngine(snow::EngineConfig{});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string, std::less<>> files;
  std::string name = "scenes/Fuzz.json";
  std::size_t start = 0;
  for (std::size_t pos = 0; pos <= text.size();) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    if (line.starts_with("#file ") || end == text.size()) {
      const std::size_t stop = line.starts_with("#file ") ? pos : text.size();
      if (!name.empty()) files[name] = std::string(text.substr(start, stop - start));
      if (!line.starts_with("#file ")) break;
      name = std::string(line.substr(6));
      start = std::min(end + 1, text.size());
    }
    pos = end + 1;
  }
  files.try_emplace("pack.json", R"({"name": "garage", "scenes": {"Fuzz": "scenes/Fuzz.json"}, "assets": []})");

  std::vector<snow::ContentError> errors;
  auto pack = snow::loadContentPackFromTexts(std::move(files), engine->registry(), nullptr, errors);
  if (!pack && errors.empty()) std::abort();  // a refusal always says why
  return 0;
}

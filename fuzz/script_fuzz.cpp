// The input-script parser: any text parses to steps or to errors naming lines, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/game.h"
#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const snow::ScriptStepRegistry steps = snow::gameScriptSteps();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const snow::ScriptParse parse = snow::parseScript(text, "fuzz.script", steps);
  for (const std::string& e : parse.errors)
    if (e.rfind("fuzz.script:", 0) != 0) std::abort();  // every error names the file
  return 0;
}

// Ordered JSON as the engine parses it (bundle manifests, assets, prefs, profiles, web answers).
#include "FuzzSupport.h"
#include "engine/files/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::JsonParse parsed = engine::ParseJson(fuzz::Text(data, size));
  if (!parsed.ok()) return 0;
  // What parses writes back and parses to the same value.
  std::string text = parsed.value.dump();
  engine::JsonParse again = engine::ParseJson(text);
  if (!again.ok() || again.value != parsed.value) __builtin_trap();
  return 0;
}

// Composite format strings ("{0,-8:F2}") as scripts and texts hand them to String.Format.
#include "FuzzSupport.h"
#include "engine/text/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::string_view itemFormat = in.Part();
  std::string_view format = in.Take();
  const engine::FormatArg args[] = {engine::FormatArg(std::string(itemFormat)), engine::FormatArg(int64_t{-1234567}),
                                    engine::FormatArg(uint64_t{18446744073709551615ull}), engine::FormatArg(3.25),
                                    engine::FormatArg(-0.5f), engine::FormatArg(true)};
  engine::FormatWith(format, args);
  // Every argument kind under the fuzzed format part.
  try {
    for (const engine::FormatArg& a : args) a.ToText(itemFormat);
    engine::FormatStrict(format, args);
  } catch (const engine::FormatError&) {
  }
  return 0;
}

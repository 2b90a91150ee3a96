// The scripts' "struct" module on formats and byte strings from the network.
#include "FuzzSupport.h"
#include "LuaFuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::LuaSession lua;
  lua.SetGlobal("fmt", in.Part());
  lua.SetGlobal("bytes", in.Take());
  lua.Run(R"(
    local ok, n = pcall(struct.size, fmt)
    local results = { pcall(struct.unpack, fmt, bytes) }
    if results[1] then
      pcall(struct.pack, fmt, unpack(results, 2, #results - 1))
    end
    pcall(struct.unpack, fmt, bytes, 2)
    pcall(struct.pack, fmt, 1, -2, 3.5, 'text', 2^40)
  )");
  return 0;
}

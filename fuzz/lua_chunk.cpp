// Script chunks from the package and from downloaded patch folders, compiled (not run) the way
// the host loads them: text only.
#include "FuzzSupport.h"
#include "LuaFuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua::State& s = fuzz::LuaState();
  fuzz::SetGlobal(s, "bytes", fuzz::Text(data, size));
  // The loader hands the chunk over as the host's chunk loader does; compiling it is the job,
  // running it is not (scripts are code).
  s.SetLoader([](const std::string&) -> std::optional<lua::Chunk> {
    lua_State* L = fuzz::LuaState().L();
    lua_getglobal(L, "bytes");
    size_t n = 0;
    const char* p = lua_tolstring(L, -1, &n);
    lua::Chunk chunk(std::string(p, n));
    lua_pop(L, 1);
    return chunk;
  });
  fuzz::Run(s, R"(
    local loader = package.loaders[2]
    local ok, f = pcall(loader, "fuzzed")
    if ok and type(f) == "function" then string.dump(f) end
  )");
  return 0;
}

// Script chunks from the package and from downloaded patch folders, compiled (not run) the way
// the host loads them: text only.
#include "FuzzSupport.h"
#include "LuaFuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LuaSession lua;
  // The loader hands the chunk over as the host's chunk loader does; compiling it is the job,
  // running it is not (scripts are code).
  lua.state().SetLoader([text = std::string(fuzz::Text(data, size))](const std::string&) -> std::optional<lua::Chunk> {
    return lua::Chunk(text);
  });
  lua.Run(R"(
    local loader = package.loaders[2]
    local ok, f = pcall(loader, "fuzzed")
    if ok and type(f) == "function" then string.dump(f) end
  )");
  return 0;
}

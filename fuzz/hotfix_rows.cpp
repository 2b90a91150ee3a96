// Hot-fix rows as a patched table hands them to LuaTool.HotFixLuaConfig: a table name, the title
// line, the type line and the rows (one a line), turned into Lua source and run in a state.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "LuaFuzzState.h"
#include "core/LuaTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const std::string config(in.Part()), title(in.Part()), type(in.Part());
  std::vector<std::string> rows;
  std::string_view rest = in.Take();
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find('\n', at);
    if (end == std::string_view::npos) end = rest.size();
    rows.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }
  const std::string source = LuaTool::BuildHotFixSource(config, title, type, rows);
  if (source.empty()) return 0;
  fuzz::LuaSession lua;
  lua.Run(config + "Config_fix = {}");
  try {
    lua.state().DoString(source, "hotfix");
  } catch (const lua::LuaError&) {
  }
  return 0;
}

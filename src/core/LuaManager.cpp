/*
 * Feeds chunks and source text to the main Lua state and forwards log lines to LogManager. The
 * chunk runners fetch the state through GetMainState on each call and keep nothing of their own.
 * File paths are lower-cased and lose their folder prefix before DoFile sees them.
 * ReflectLuaManager registers the static helpers under their own names.
 */
#include "core/LuaManager.h"

#include "core/CoreModule.h"
#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Reflect.h"

namespace {

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The search resumes where the last cut was made, so later matches go too, but text joined by a
// cut is not matched across it: removing "ab" from "aabb" leaves "ab". The part must not be empty,
// since find would then match the same place forever.
std::string RemoveAll(std::string s, std::string_view part) {
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at)) s.erase(at, part.size());
  return s;
}

}  // namespace

void LuaManager::OnLoadFinished() {
  LuaClient::OnLoadFinished();
  // The scripts' require finds module instances made after "Main" ran.
  luaState->OpenCJson();
}

void LuaManager::DoStringByFolder(const std::string& sPath) {
  lua::State& state = GetMainState();
  const bool boundGarbage = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
  for (const std::string& file : CorePorts::FolderList().GetFolderAllFiles(Lower(sPath))) {
    // Lower-casing comes first so that the lower-case prefix can match: "uLua/Lua/Game/A.lua" runs
    // as "game/a.lua".
    state.DoFile(RemoveAll(Lower(file), "ulua/lua/"));
    if (boundGarbage && lua::State::BufferLength > kFolderGcBytes) {
      // Zeroing the counter keeps the next file from collecting again for the same bytes.
      lua::State::BufferLength = 0;
      state.Collect();
      engine::GC::Collect();
    }
  }
}

void LuaManager::DoStringByFolderMulityConfig(const std::string&) {}

void LuaManager::DoString(const std::string& sText) { GetMainState().DoString(sText); }

void LuaManager::DoFileMulityConfig(const std::string& path) {
  GetMainState().DoFile(RemoveAll(Lower(path), "ulua/mulityconfig/"));
}

void LuaManager::Log(const std::string& str) { LogManager::Log(str); }

void LuaManager::LogWarning(const std::string& str) { LogManager::LogWarning(str); }

void LuaManager::LogError(const std::string& str) { LogManager::LogError(str); }

void LuaManager::LogMemory() {
  GetMainState().DoString("log(string.format(\"BeginGC count = %s kb\", collectgarbage(\"count\")));");
}

void ReflectLuaManager() {
  engine::Reflect<LuaManager>()
      .Static("DoStringByFolder", &LuaManager::DoStringByFolder)
      .Static("DoStringByFolderMulityConfig", &LuaManager::DoStringByFolderMulityConfig)
      .Static("DoString", &LuaManager::DoString)
      .Static("DoFileMulityConfig", &LuaManager::DoFileMulityConfig)
      .Static("Log", &LuaManager::Log)
      .Static("LogWarning", &LuaManager::LogWarning)
      .Static("LogError", &LuaManager::LogError)
      .Static("LogMemory", &LuaManager::LogMemory);
}

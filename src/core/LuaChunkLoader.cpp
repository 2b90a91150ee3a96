/*
 * Turns a chunk name into a resource path and reads its bytes, trying the folders in order, so an
 * earlier folder overrides a later one.
 */
#include "core/LuaChunkLoader.h"

#include "core/CorePorts.h"

std::string LuaChunkLoader::ChunkFileName(std::string_view chunkName) {
  std::string name;
  name.reserve(chunkName.size() + 6);
  for (std::size_t i = 0; i < chunkName.size();) {
    // Tested before the dot is converted, or "ui.main.lua" would become "ui/main/lua.bytes"
    // instead of "ui/main.bytes".
    if (chunkName.compare(i, 4, ".lua") == 0) {
      i += 4;
      continue;
    }
    name += chunkName[i] == '.' ? '/' : chunkName[i];
    ++i;
  }
  name += ".bytes";
  return name;
}

std::optional<lua::Chunk> LuaChunkLoader::ReadFile(const std::string& chunkName) const {
  const std::string file = ChunkFileName(chunkName);
  IResourceTextSource& source = CorePorts::TextSource();
  for (const char* folder : kFolders) {
    const std::string path = folder + file;
    if (auto text = source.LoadNow(path)) {
      source.Release(path);
      // Both conditions must hold.
      bool precompiled = CorePorts::GameVersions().PackageAllowsPrecompiledScripts() && source.FromPackage(path);
      return lua::Chunk(std::move(*text), precompiled);
    }
  }
  return std::nullopt;
}

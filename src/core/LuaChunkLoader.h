#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lua/Core.h"

// Finds script chunks among the resources: "a.b" and "a/b.lua" are both read as a/b.bytes from
// the first of the three script folders that holds it. The text asset is released as soon as its
// bytes are taken.
class LuaChunkLoader {
 public:
  static constexpr const char* kFolders[] = {"ulua/mulityconfig/", "ulua/lua/", "ulua/lua/luasupport/"};

  // Every ".lua" removed, every '.' turned into '/', ".bytes" appended.
  static std::string ChunkFileName(std::string_view chunkName);

  // The chunk's bytes, or nothing when no folder holds it. They load as text only, unless the
  // package allows precompiled scripts and the chunk comes from the package's own folder.
  std::optional<lua::Chunk> ReadFile(const std::string& chunkName) const;
};

#pragma once

#include <string>
#include <vector>

// A shader name and its asset inside the shader bundle.
struct ShaderNameRow {
  std::string shader;
  std::string asset;
};

// A shader name and the texture properties whose textures the dependency counts include.
struct ShaderTextureRow {
  std::string shader;
  std::vector<std::string> textures;
};

// The built-in rows of the two shader tables.
class ShaderTables {
 public:
  static const std::vector<ShaderNameRow>& Names();
  static const std::vector<ShaderTextureRow>& TextureNames();
};

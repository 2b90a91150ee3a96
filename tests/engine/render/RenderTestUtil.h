#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/assets/AssetLoaders.h"
#include "engine/math/Color32.h"

namespace render_test {

// A PNG of `pixels`, top row first, as the file stores it.
inline std::vector<uint8_t> EncodePng(int w, int h, const std::vector<engine::Color32>& pixels) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, 4, pixels.data(), w * 4);
  return out;
}

inline std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Loads one asset through a loader with other assets resolvable by name.
struct Loader {
  std::map<std::string, engine::Object*> assets;
  std::string error;

  engine::Object* Load(engine::AssetLoader loader, const std::string& name, const std::vector<uint8_t>& bytes) {
    engine::AssetLoadContext ctx;
    ctx.name = name;
    ctx.bytes = bytes;
    ctx.resolve = [this](std::string_view n) -> engine::Object* {
      auto it = assets.find(std::string(n));
      return it == assets.end() ? nullptr : it->second;
    };
    error.clear();
    engine::Object* o = loader(ctx, error);
    if (o) assets[name] = o;
    return o;
  }
};

}  // namespace render_test

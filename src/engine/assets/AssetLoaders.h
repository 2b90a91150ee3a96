#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Object;

// What a loader gets for one asset read from a bundle.
struct AssetLoadContext {
  std::string name;                 // the asset's full lower-case name ("assets/ui/a.mat")
  std::span<const uint8_t> bytes;   // the stored bytes
  // Finds another asset by its name: the same bundle first, then loaded dependency bundles.
  // Null when missing (the caller warns).
  std::function<Object*(std::string_view name)> resolve;
};

// Turns stored bytes into an engine asset, or returns null and sets `error`.
using AssetLoader = Object* (*)(const AssetLoadContext& ctx, std::string& error);

// One loader per extension (".mat", ".png", ...), registered by the module that owns the kind.
void RegisterAssetLoader(std::string_view extension, AssetLoader loader);
AssetLoader FindAssetLoader(std::string_view extension);

}  // namespace engine

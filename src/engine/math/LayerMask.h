#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 object layers as bits of an int.
struct LayerMask {
  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }

  static constexpr int kLayerCount = 32;

  // Whether layer 0..31 is in the mask; false for other numbers.
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(value) >> layer) & 1u;
  }

  // Layer names are a project setting: built-in layers 0 "Default",
  // 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the rest are
  // set at start-up. Thread-safe.
  // -1 for an unknown or empty name.
  static int NameToLayer(std::string_view name);
  // Empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // False (and nothing changes) for a layer outside 0..31.
  static bool SetLayerName(int layer, std::string_view name);
  // Unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine

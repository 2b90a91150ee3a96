/*
 * Keeps one process-wide table of layer names and turns names into layer numbers and bit masks.
 * Lookups and changes take the table's mutex; GetMask goes through NameToLayer and so locks once
 * per non-empty name, not once for the whole list.
 */
#include "engine/math/LayerMask.h"

#include <array>
#include <mutex>

namespace engine {

namespace {

struct LayerNames {
  std::mutex mutex;
  std::array<std::string, LayerMask::kLayerCount> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water",
                                                        "UI"};
};

LayerNames& Table() {
  // Built on first use, which lets static initialisers elsewhere call in.
  static LayerNames table;
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would match one of them.
  if (name.empty()) return -1;
  LayerNames& t = Table();
  std::lock_guard lock(t.mutex);
  // With duplicate names the lowest layer wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (t.names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  LayerNames& t = Table();
  std::lock_guard lock(t.mutex);
  // The copy is made while the lock is held.
  return t.names[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) return false;
  LayerNames& t = Table();
  std::lock_guard lock(t.mutex);
  t.names[static_cast<size_t>(layer)] = std::string(name);
  return true;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace engine

#include "gameplay/FishingData.h"

#include <string>

#include "core/LogManager.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "gameplay/GameplayModule.h"

namespace {

uint32_t Word(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Beyond this a float's truncation does not fit an int32 (and no map is that large).
constexpr float kLargestCoordinate = 2147483520.0f;

}  // namespace

bool FishingData::LoadData(std::span<const uint8_t> bytes) {
  loaded_ = false;
  Datas.clear();
  if (bytes.size() < 4) {
    LogManager::LogError("FishingData.LoadData: a fishing cell map of " + std::to_string(bytes.size()) +
                         " bytes has no header");
    return false;
  }
  const uint16_t blocks = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  const uint16_t rows = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  const uint64_t words = uint64_t{blocks} * rows;
  // The counts come from the file: nothing is allocated before the file shows it holds the words.
  if (bytes.size() - 4 < words * 4) {
    LogManager::LogError("FishingData.LoadData: the fishing cell map announces " + std::to_string(blocks) + " x " +
                         std::to_string(rows) + " words but holds " + std::to_string(bytes.size()) + " bytes");
    return false;
  }
  Datas.resize(static_cast<std::size_t>(words));
  for (std::size_t w = 0; w < Datas.size(); ++w) Datas[w] = Word(bytes, 4 + 4 * w);
  blocks_ = blocks;
  rows_ = rows;
  loaded_ = true;
  return true;
}

bool FishingData::GetPosFishing(engine::Vector2 pos) const {
  if (!loaded_) return false;
  // West or south of the map is off the grid: truncation toward zero would take x in (-32, 0) to
  // block 0 and wrap its bit into a cell across the map.
  if (!(pos.x >= 0 && pos.x < kLargestCoordinate) || !(pos.y >= 0 && pos.y < kLargestCoordinate)) return false;
  // For x >= 0, x * 0.03125 truncated is the whole cell number shifted by five.
  const uint32_t x = static_cast<uint32_t>(pos.x), j = static_cast<uint32_t>(pos.y);
  const uint32_t i = x >> 5;
  if (i >= blocks_ || j >= rows_) return false;
  return (Datas[static_cast<std::size_t>(i) * rows_ + j] >> (x & 31u) & 1u) != 0;
}

void ReflectFishingData() {
  using F = FishingData;
  engine::Reflect<F>()
      .Constructor<>()
      .Method("LoadData", [](F& f, engine::Bytes bytes) { return f.LoadData(bytes); })
      .Method("GetPosFishing", &F::GetPosFishing);
}

#include "gameplay/FishingData.h"

#include <cmath>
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
  if (!(std::fabs(pos.x) < kLargestCoordinate) || !(std::fabs(pos.y) < kLargestCoordinate)) return false;
  const int32_t j = static_cast<int32_t>(pos.y);
  const int32_t i = static_cast<int32_t>(pos.x * 0.03125f);
  if (i < 0 || j < 0 || i >= blocks_ || j >= rows_) return false;
  const int32_t k = static_cast<int32_t>(pos.x) & 31;
  return (Datas[static_cast<std::size_t>(i) * rows_ + static_cast<std::size_t>(j)] >> k & 1u) != 0;
}

void ReflectFishingData() {
  using F = FishingData;
  engine::Reflect<F>()
      .Constructor<>()
      .Method("LoadData", [](F& f, engine::Bytes bytes) { return f.LoadData(bytes); })
      .Method("GetPosFishing", &F::GetPosFishing);
}

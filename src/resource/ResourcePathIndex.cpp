#include "resource/ResourcePathIndex.h"

#include <cstring>

#include "core/ConfigBase.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourcePath.h"
#include "resource/ResourceConfig.h"

namespace {

// The string hash (h * 31 + unit) of ASCII text, eight characters a step so the multiplies do
// not wait on each other.
uint32_t AsciiStringHash(const unsigned char* s, std::size_t n) {
  constexpr uint32_t p1 = 31, p2 = p1 * 31, p3 = p2 * 31, p4 = p3 * 31, p5 = p4 * 31, p6 = p5 * 31,
                     p7 = p6 * 31, p8 = p7 * 31;
  uint32_t h = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    h = h * p8 + s[i] * p7 + s[i + 1] * p6 + s[i + 2] * p5 + s[i + 3] * p4 + s[i + 4] * p3 + s[i + 5] * p2 +
        s[i + 6] * p1 + s[i + 7];
  for (; i < n; ++i) h = h * 31u + s[i];
  return h;
}

std::size_t SlotOf(uint32_t hash, std::size_t mask) {
  return static_cast<std::size_t>((uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void ResourcePathIndex::clear() {
  slots_.clear();
  rows_.clear();
  stems_.clear();
  reportedMismatch_ = false;
}

void ResourcePathIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.tab) continue;
    std::size_t at = SlotOf(s.hash, mask);
    while (slots_[at].tab) at = (at + 1) & mask;
    slots_[at] = s;
  }
}

void ResourcePathIndex::Put(std::string_view stem, int32_t hash, std::shared_ptr<ResourceTab> row) {
  if ((rows_.size() + 1) * 2 > slots_.size()) Grow();
  const auto h = static_cast<uint32_t>(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = SlotOf(h, mask);
  while (slots_[at].tab && slots_[at].hash != h) at = (at + 1) & mask;
  Slot& slot = slots_[at];
  if (slot.tab) {
    rows_[slot.row] = std::move(row);
  } else {
    slot.hash = h;
    slot.row = static_cast<uint32_t>(rows_.size());
    rows_.push_back(std::move(row));
  }
  slot.tab = rows_[slot.row].get();
  slot.stemOffset = stems_.size();
  slot.stemLength = static_cast<uint32_t>(stem.size());
  stems_.append(stem);
}

const ResourcePathIndex::Slot* ResourcePathIndex::Probe(uint32_t hash) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(hash, mask);; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if (!s.tab) return nullptr;
    if (s.hash == hash) return &s;
  }
}

const std::shared_ptr<ResourceTab>* ResourcePathIndex::Match(const Slot* slot, std::string_view lowerStem,
                                                             std::string_view path) const {
  if (!slot) return nullptr;
  if (slot->stemLength == lowerStem.size() &&
      std::memcmp(stems_.data() + slot->stemOffset, lowerStem.data(), lowerStem.size()) == 0)
    return &rows_[slot->row];
  if (!reportedMismatch_) {
    reportedMismatch_ = true;
    engine::LogWarning("Config/Resource.txt: \"" + std::string(path) + "\" is not in the index (it shares its key with \"" +
                       stems_.substr(slot->stemOffset, slot->stemLength) + "\")");
  }
  return nullptr;
}

const std::shared_ptr<ResourceTab>* ResourcePathIndex::Find(std::string_view path) const {
  if (path.empty() || rows_.empty()) return nullptr;
  const std::string_view stem = resource_path::WithoutExtension(path);
  // Lower-case ASCII into a buffer on the stack; anything else takes the general case fold.
  unsigned char buffer[256];
  if (stem.size() <= sizeof buffer) {
    unsigned char high = 0;
    for (std::size_t i = 0; i < stem.size(); ++i) {
      const auto c = static_cast<unsigned char>(stem[i]);
      high |= c;
      buffer[i] = static_cast<unsigned char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
    }
    if (high < 0x80) {
      const std::string_view lower(reinterpret_cast<const char*>(buffer), stem.size());
      return Match(Probe(AsciiStringHash(buffer, stem.size())), lower, path);
    }
  }
  const std::string lower = engine::ToLowerInvariant(stem);
  return Match(Probe(static_cast<uint32_t>(ConfigBase::GetStringHash(lower))), lower, path);
}

#include "resource/ResourcePathIndex.h"

#include <cstring>

#include "core/ConfigBase.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourcePath.h"
#include "resource/ResourceConfig.h"

namespace {

constexpr std::size_t kShortStem = 256;

// kPowers[i] = 31^(kShortStem - 1 - i): the string hash (h * 31 + unit) of n units is their dot
// product with the last n powers, which has no chain of multiplies and vectorises.
struct Powers {
  uint32_t p[kShortStem];
  constexpr Powers() : p() {
    uint32_t x = 1;
    for (std::size_t i = kShortStem; i-- > 0;) {
      p[i] = x;
      x *= 31u;
    }
  }
};
constexpr Powers kPowers;

uint32_t AsciiStringHash(const unsigned char* s, std::size_t n) {
  const uint32_t* powers = kPowers.p + (kShortStem - n);
  uint32_t h = 0;
  for (std::size_t i = 0; i < n; ++i) h += s[i] * powers[i];
  return h;
}

std::size_t SlotOf(uint32_t hash, std::size_t mask) {
  return static_cast<std::size_t>((uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void ResourcePathIndex::clear() {
  slots_.clear();
  rows_.clear();
  entries_.clear();
  reportedMismatch_ = false;
}

void ResourcePathIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.entry) continue;
    std::size_t at = SlotOf(s.hash, mask);
    while (slots_[at].entry) at = (at + 1) & mask;
    slots_[at] = s;
  }
}

ResourcePathIndex::Slot* ResourcePathIndex::SlotFor(uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = SlotOf(hash, mask);
  while (slots_[at].entry && slots_[at].hash != hash) at = (at + 1) & mask;
  return &slots_[at];
}

void ResourcePathIndex::Put(std::string_view stem, int32_t hash, std::shared_ptr<ResourceTab> row) {
  if ((rows_.size() + 1) * 2 > slots_.size()) Grow();
  if (entries_.empty()) entries_.push_back(0);
  const auto h = static_cast<uint32_t>(hash);
  Slot* slot = SlotFor(h);
  Entry entry{};
  if (slot->entry) {
    std::memcpy(&entry, entries_.data() + slot->entry, sizeof entry);
    *entry.row = std::move(row);
  } else {
    rows_.push_back(std::move(row));
    entry.row = &rows_.back();
  }
  entry.tab = entry.row->get();
  entry.stemLength = stem.size();
  const std::size_t at = entries_.size();
  entries_.resize(at + kEntryWords + (stem.size() + 7) / 8, 0);
  std::memcpy(entries_.data() + at, &entry, sizeof entry);
  std::memcpy(entries_.data() + at + kEntryWords, stem.data(), stem.size());
  slot->hash = h;
  slot->entry = static_cast<uint32_t>(at);
}

const ResourcePathIndex::Entry* ResourcePathIndex::Match(uint32_t at, std::string_view lowerStem, std::string_view path,
                                                        Entry& entry) const {
  if (!at) return nullptr;
  std::memcpy(&entry, entries_.data() + at, sizeof entry);
  const char* stored = reinterpret_cast<const char*>(entries_.data() + at + kEntryWords);
  if (entry.stemLength == lowerStem.size() && std::memcmp(stored, lowerStem.data(), lowerStem.size()) == 0)
    return &entry;
  if (!reportedMismatch_) {
    reportedMismatch_ = true;
    engine::LogWarning("Config/Resource.txt: \"" + std::string(path) + "\" is not in the index (it shares its key with \"" +
                       std::string(stored, entry.stemLength) + "\")");
  }
  return nullptr;
}

const std::shared_ptr<ResourceTab>* ResourcePathIndex::Find(std::string_view path) const {
  Entry scratch;
  const Entry* entry = Lookup(path, scratch);
  return entry ? entry->row : nullptr;
}

const ResourceTab* ResourcePathIndex::FindRow(std::string_view path) const {
  Entry scratch;
  const Entry* entry = Lookup(path, scratch);
  return entry ? entry->tab : nullptr;
}

const ResourcePathIndex::Entry* ResourcePathIndex::Lookup(std::string_view path, Entry& scratch) const {
  if (path.empty() || rows_.empty()) return nullptr;
  const std::string_view stem = resource_path::WithoutExtension(path);
  auto probe = [this](uint32_t hash) -> uint32_t {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = SlotOf(hash, mask);; at = (at + 1) & mask) {
      const Slot& s = slots_[at];
      if (!s.entry || s.hash == hash) return s.entry;
    }
  };
  // Lower-case ASCII into a buffer on the stack; anything else takes the general case fold.
  unsigned char buffer[kShortStem];
  if (stem.size() <= sizeof buffer) {
    unsigned char high = 0;
    for (std::size_t i = 0; i < stem.size(); ++i) {
      const auto c = static_cast<unsigned char>(stem[i]);
      high |= c;
      buffer[i] = static_cast<unsigned char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
    }
    if (high < 0x80) {
      const std::string_view lower(reinterpret_cast<const char*>(buffer), stem.size());
      return Match(probe(AsciiStringHash(buffer, stem.size())), lower, path, scratch);
    }
  }
  const std::string lower = engine::ToLowerInvariant(stem);
  return Match(probe(static_cast<uint32_t>(ConfigBase::GetStringHash(lower))), lower, path, scratch);
}

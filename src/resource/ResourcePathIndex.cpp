/*
 * Finds resource rows by path through a hash table whose slots point into one block of words. Put
 * appends an entry with the row's address and its stem, then aims the slot for that hash at it.
 * Lookup cuts the extension, lower-cases and hashes the stem, probes for the hash and lets Match
 * compare the stored text. The hash computed here must equal the one handed to Put, whichever of
 * the two routes produces it. Entries refer to rows by address, so rows_ must never move its
 * elements.
 */
#include "resource/ResourcePathIndex.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ConfigBase.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourcePath.h"
#include "resource/ResourceConfig.h"

namespace {

constexpr std::size_t kShortStem = 256;
constexpr std::size_t kBlock = 16;

// kPowers[i] = 31^(kShortStem - 1 - i): the string hash (h * 31 + unit) of n units is their dot
// product with the last n powers, which has no chain of multiplies. Split into 16-bit halves for
// the 16-bit multiply-adds: p = lo + 65536 * hi with lo read as signed, so hi takes lo's borrow;
// the tail past kShortStem is zero and meets only the zero padding of a query's last block.
struct Powers {
  uint32_t p[kShortStem];
  int16_t lo[kShortStem + kBlock];
  int16_t hi[kShortStem + kBlock];
  constexpr Powers() : p(), lo(), hi() {
    uint32_t x = 1;
    for (std::size_t i = kShortStem; i-- > 0;) {
      p[i] = x;
      // A low half of 0x8000 or more turns negative as int16_t, so the high half gets one more to
      // make up for it. For 31^5 = 28629151 the halves are 436 and 55455; they are stored as 437
      // and -10081, and 437 * 65536 - 10081 gives the power back.
      const uint32_t l = x & 0xFFFFu, h = ((x >> 16) + (l >= 0x8000u ? 1u : 0u)) & 0xFFFFu;
      lo[i] = static_cast<int16_t>(l >= 0x8000u ? static_cast<int32_t>(l) - 0x10000 : static_cast<int32_t>(l));
      hi[i] = static_cast<int16_t>(h >= 0x8000u ? static_cast<int32_t>(h) - 0x10000 : static_cast<int32_t>(h));
      x *= 31u;
    }
  }
};
constexpr Powers kPowers;

// Lower-cases the ASCII letters of s[0, n) into out (which has room for n rounded up to a whole
// block) and returns their string hash; false when a byte is not ASCII (out is then unspecified).
bool LowerAsciiAndHash(const char* s, std::size_t n, unsigned char* out, uint32_t& hash) {
#if defined(__SSE2__)
  // Lines the stem up with the end of the table, so its last character meets 31^0. For n = 3 the
  // base is 253 and the powers are 961, 31 and 1. The subtraction needs n <= kShortStem, which
  // Lookup checks before the call.
  const std::size_t base = kShortStem - n;
  __m128i sumLo = _mm_setzero_si128(), sumHi = _mm_setzero_si128(), high = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128(), beforeA = _mm_set1_epi8('A' - 1), afterZ = _mm_set1_epi8('Z' + 1),
                caseBit = _mm_set1_epi8(0x20);
  auto add = [&](__m128i v, std::size_t at) {
    // Bytes are widened to 16 bits with zeros, then each multiply-add sums two neighbouring
    // products into a 32-bit lane. The low and high halves of the powers are summed apart and
    // joined at the end.
    const __m128i a = _mm_unpacklo_epi8(v, zero), b = _mm_unpackhi_epi8(v, zero);
    const int16_t* lo = kPowers.lo + base + at;
    const int16_t* hi = kPowers.hi + base + at;
    sumLo = _mm_add_epi32(sumLo, _mm_madd_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))));
    sumLo = _mm_add_epi32(sumLo, _mm_madd_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + 8))));
    sumHi = _mm_add_epi32(sumHi, _mm_madd_epi16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi))));
    sumHi = _mm_add_epi32(sumHi, _mm_madd_epi16(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + 8))));
  };
  auto lower = [&](__m128i v) {
    // Gathers the top bit of each byte, so a single test at the end finds non-ASCII input. Such
    // bytes are negative in the signed compares below and are not taken for capitals.
    high = _mm_or_si128(high, v);
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmpgt_epi8(afterZ, v));
    return _mm_add_epi8(v, _mm_and_si128(upper, caseBit));
  };
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const __m128i v = lower(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    add(v, i);
  }
  if (i < n && n >= kBlock) {
    // The last whole block of the stem, ending at its end; the bytes the loop has counted are
    // masked off for the hash.
    static constexpr unsigned char kKeep[2 * kBlock] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::size_t at = n - kBlock;
    const __m128i v = lower(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
    // For n = 20 the loop has counted bytes 0 to 15 and this block covers 4 to 19. The mask is
    // read from kKeep + 4: twelve zero bytes, then four of 0xFF, so only bytes 16 to 19 are added.
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + (kBlock - (i - at))));
    add(_mm_and_si128(v, keep), at);
  } else if (i < n) {
    // A stem shorter than a block is copied first, since loading 16 bytes from s could read past
    // its end. The zero padding adds nothing to the sums.
    alignas(16) unsigned char tail[kBlock] = {};
    std::memcpy(tail, s, n);
    const __m128i v = lower(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    add(v, 0);
  }
  if (_mm_movemask_epi8(high) != 0) return false;
  alignas(16) uint32_t l[4], h[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(l), sumLo);
  _mm_store_si128(reinterpret_cast<__m128i*>(h), sumHi);
  // Overflow here wraps modulo 2^32, just as it does in the step-by-step hash, so both give the
  // same value.
  hash = (l[0] + l[1] + l[2] + l[3]) + ((h[0] + h[1] + h[2] + h[3]) << 16);
  return true;
#else
  unsigned char seen = 0;
  const uint32_t* powers = kPowers.p + (kShortStem - n);
  uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    seen |= c;
    // The unsigned difference is below 26 only for capitals: 'Q' gives 16 and gains 32 to become
    // 'q', while 'q' gives 48 and stays.
    out[i] = static_cast<unsigned char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
    sum += out[i] * powers[i];
  }
  hash = sum;
  return seen < 0x80;
#endif
}

std::size_t SlotOf(uint32_t hash, std::size_t mask) {
  // The multiply spreads the hash over the upper bits before the mask cuts it to a slot number.
  // The mask works only because the table size is a power of two.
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
  // Only the slots are placed anew, because their positions depend on the mask. Entries keep their
  // offsets and rows stay where they are.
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
  // Gives the slot holding this hash or the empty one where it belongs. The table must have an
  // empty slot, or the probe would not end; Put sees to that by growing first.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = SlotOf(hash, mask);
  while (slots_[at].entry && slots_[at].hash != hash) at = (at + 1) & mask;
  return &slots_[at];
}

void ResourcePathIndex::Put(std::string_view stem, int32_t hash, std::shared_ptr<ResourceTab> row) {
  // Keeps the table at most half full: with 64 slots, the 33rd row doubles it to 128.
  if ((rows_.size() + 1) * 2 > slots_.size()) Grow();
  // Uses up word 0, so that offset 0 can mark an empty slot.
  if (entries_.empty()) entries_.push_back(0);
  const auto h = static_cast<uint32_t>(hash);
  Slot* slot = SlotFor(h);
  Entry entry{};
  if (slot->entry) {
    // A row with a known hash takes over the old row's place in rows_, so size() does not rise.
    // Its stem goes into a new entry, and the old entry's words stay in the block until clear().
    std::memcpy(&entry, entries_.data() + slot->entry, sizeof entry);
    *entry.row = std::move(row);
  } else {
    rows_.push_back(std::move(row));
    entry.row = &rows_.back();
  }
  entry.tab = entry.row->get();
  entry.stemLength = stem.size();
  const std::size_t at = entries_.size();
  // The stem is rounded up to whole words: 9 bytes take 2. The resize can move the block, so
  // entries are reached by offset and copied with memcpy.
  entries_.resize(at + kEntryWords + (stem.size() + 7) / 8, 0);
  std::memcpy(entries_.data() + at, &entry, sizeof entry);
  if (!stem.empty()) std::memcpy(entries_.data() + at + kEntryWords, stem.data(), stem.size());
  slot->hash = h;
  slot->entry = static_cast<uint32_t>(at);
}

const ResourcePathIndex::Entry* ResourcePathIndex::Match(uint32_t at, std::string_view lowerStem, std::string_view path,
                                                        Entry& entry) const {
  // Offset 0 is what the probe returns for a hash that no row has.
  if (!at) return nullptr;
  std::memcpy(&entry, entries_.data() + at, sizeof entry);
  const char* stored = reinterpret_cast<const char*>(entries_.data() + at + kEntryWords);
  if (entry.stemLength == lowerStem.size() &&
      (lowerStem.empty() || std::memcmp(stored, lowerStem.data(), lowerStem.size()) == 0))
    return &entry;
  // One warning is given until clear() resets the flag, so repeated lookups of a missing path
  // don't flood the log.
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
  // The address points into rows_, not into the scratch entry, so it outlives this call; clear()
  // ends its validity.
  return entry ? entry->row : nullptr;
}

const ResourceTab* ResourcePathIndex::FindRow(std::string_view path) const {
  Entry scratch;
  const Entry* entry = Lookup(path, scratch);
  return entry ? entry->tab : nullptr;
}

const ResourcePathIndex::Entry* ResourcePathIndex::Lookup(std::string_view path, Entry& scratch) const {
  // Without rows there may be no slots either, and the probe's mask would then be computed from a
  // size of zero.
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
  alignas(16) unsigned char buffer[kShortStem];
  uint32_t hash = 0;
  // The length test must come first, as it protects both the buffer and the table of powers.
  if (stem.size() <= sizeof buffer && LowerAsciiAndHash(stem.data(), stem.size(), buffer, hash)) {
    const std::string_view lower(reinterpret_cast<const char*>(buffer), stem.size());
    return Match(probe(hash), lower, path, scratch);
  }
  const std::string lower = engine::ToLowerInvariant(stem);
  return Match(probe(static_cast<uint32_t>(ConfigBase::GetStringHash(lower))), lower, path, scratch);
}

#include "engine/text/Compare.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/text/Utf.h"

namespace engine {
namespace {

// Sort key of a code point in UTF-16 unit order: supplementary code points have a
// lead surrogate (D800-DBFF), which sorts between U+D7FF and U+E000.
char32_t Utf16OrderKey(char32_t cp) { return cp >= 0xE000 && cp <= 0xFFFF ? cp + 0x200000 : cp; }

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

template <class Map>
int CompareCodePoints(std::string_view a, std::string_view b, std::size_t from, Map map) {
  std::size_t i = from, j = from;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = Utf16OrderKey(map(DecodeUtf8(a, i)));
    const char32_t cb = Utf16OrderKey(map(DecodeUtf8(b, j)));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return Sign(static_cast<long long>(a.size() - i) - static_cast<long long>(b.size() - j));
}

char32_t Identity(char32_t cp) { return cp; }
char32_t UpperCase(char32_t cp) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))); }

const icu::Collator* RootCollator() {
  // Made once (thread-safe static initialisation); comparing through a const collator is safe.
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !c) {
      LogError(std::string("CompareCulture: the root collator did not open (") + u_errorName(status) +
               "); comparing ordinally");
      return std::unique_ptr<icu::Collator>();
    }
    return c;
  }();
  return collator.get();
}

}  // namespace

int CompareOrdinal(std::string_view a, std::string_view b) {
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (diff.first == a.end() && diff.second == b.end()) return 0;
  if (diff.first == a.end()) return -1;  // a byte prefix is a prefix in code units too
  if (diff.second == b.end()) return 1;
  // Back up to the start of the code point holding the first difference; both texts
  // agree on every byte before it.
  std::size_t from = static_cast<std::size_t>(diff.first - a.begin());
  for (int n = 0; n < 3 && from > 0 && (static_cast<unsigned char>(a[from]) & 0xC0) == 0x80; ++n) --from;
  return CompareCodePoints(a, b, from, Identity);
}

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  return CompareCodePoints(a, b, 0, UpperCase);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() && a == b) return true;
  return CompareOrdinalIgnoreCase(a, b) == 0;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int CompareCulture(std::string_view a, std::string_view b) {
  const icu::Collator* collator = RootCollator();
  if (!collator) return CompareOrdinal(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                   icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) return CompareOrdinal(a, b);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace engine

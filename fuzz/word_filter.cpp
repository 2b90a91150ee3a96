// The banned-word and name-fragment lists (patchable text assets) and the texts checked
// against them.
#include "FuzzSupport.h"
#include "core/wordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::string_view words = in.Part();
  std::string_view names = in.Part();
  std::string_view text = in.Take();
  wordFilter filter;
  filter.LoadWorldFilterText(words);
  filter.LoadNameFilterText(names);
  bool found = false;
  try {
    filter.ReplaceBadWord(text, found);
    filter.ReplaceCNBadWord(text, found);
    filter.ReplaceENBadWord(text, found);
  } catch (const WordFilterError&) {
  }
  filter.CheckName(text);
  return 0;
}

// The pack list the packing tool reads (sample/pack.txt), and its patterns matched against paths.
#include "FuzzSupport.h"
#include "engine/pack/PackList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::pack::PackList list = engine::pack::ParsePackList(fuzz::Text(data, size));
  for (const engine::pack::PackRule& rule : list.rules)
    for (const std::string& item : rule.items) {
      engine::pack::IsSafeRelativePath(item);
      for (const char* path : {"ui/a.prefab", "config/deep/x/y.txt", "a", ""})
        engine::pack::MatchesPattern(path, item);
      engine::pack::MatchesPattern(item, item);
    }
  return 0;
}

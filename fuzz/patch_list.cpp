// The patch list fetched from the patch server and the patched-file table "fileversion.txt".
#include "FuzzSupport.h"
#include "resource/FileVersionTable.h"
#include "resource/FixList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  std::string_view text = fuzz::Text(data, size);
  FixList::Lines lines = FixList::SplitLines(text);
  for (const FixList::Edge& e : FixList::ParseEdges(lines.edges)) {
    if (!FixList::IsWellFormedPackage(e.package)) __builtin_trap();
    FixList::PlatformOf(e.package);
    FixList::Md5Of(e.package);
    PatchVersion::Parse(e.from);
  }
  FixList::ParseFastFix(lines.fastFix);
  FileVersionTable table;
  table.MergeText(text);
  // What the table writes it reads back.
  FileVersionTable again;
  again.MergeText(table.ToText());
  return 0;
}

// Way-line text (the way-line editor's table), cut at its CR LF line ends, and the table's edits.
#include <cstdlib>

#include "FuzzSupport.h"
#include "tools/editors/WayConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  editors::WayConfig config;
  config.LoadText(fuzz::Text(data, size));

  // The table's text is read back to the same text.
  const std::string text = config.Save();
  editors::WayConfig again;
  again.LoadText(text);
  if (again.Save() != text) std::abort();

  if (!config.Tabs.empty()) {
    const int map = config.Tabs.begin()->second.MapId;
    std::vector<editors::WayTab> ways = config.GetTabsByMap(map);
    if (!ways.empty()) ways.pop_back();
    config.SetTabsByMap(map, ways);
    config.Save();
  }
  return 0;
}

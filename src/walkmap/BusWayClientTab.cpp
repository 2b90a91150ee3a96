/*
 * Fills a route row from its text columns, splitting the way cell into points and starting with
 * looping off.
 */
#include "walkmap/BusWayClientTab.h"

#include <string>

#include "engine/text/NumberParse.h"

void BusWayClientTab::LoadText() {
  Points.clear();
  const std::string_view way = ReadView("way");
  std::vector<float> xyz;
  config_text::ForEachPiece(way, "|", [&](std::string_view point) {
    if (point.empty()) return;
    xyz.clear();
    bool numbers = true;
    config_text::ForEachPiece(point, ";", [&](std::string_view item) {
      float v = 0;
      // After one bad item numbers stays false and later items push 0 unparsed, so the count alone
      // cannot pass the point.
      numbers = numbers && engine::TryParseFloat(item, v);
      xyz.push_back(v);
    });
    if (!numbers || xyz.size() != 3)
      throw ConfigTableError("column \"way\": point \"" + std::string(point) + "\" is not three numbers x;y;z");
    Points.emplace_back(xyz[0], xyz[1], xyz[2]);
  });
  TargetMapId = ReadInt("TargetMapId");
  m_iLoopStartIndex = ReadInt("loop_start_index");
  m_iLoopEndIndex = ReadInt("loop_end_index");
  m_bFlyLoop = false;
}

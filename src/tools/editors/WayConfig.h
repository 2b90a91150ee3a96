#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"

// Way lines: polylines of ground points (x = world x, y = world z), each with an id and the map it
// belongs to, kept as text of one line per way ended by CR LF:
//   <id> TAB <map id> TAB x;y|x;y|...
// with an empty third column for a way without points.
namespace editors {

struct WayTab {
  int Id = 0;
  int MapId = 0;
  std::vector<engine::Vector2> Positions;

  // The way's line, without its line end.
  std::string Save() const;
  // Replaces the way by the line's. A line whose id, map id or a coordinate is not a number (or
  // whose columns are missing) leaves the way as it was and gives false with the reason in `why`.
  bool Load(std::string_view text, std::string* why = nullptr);
};

struct WayConfig {
  std::map<int, WayTab> Tabs;  // by way id

  // Every way's line followed by CR LF, in id order; the empty text for no ways.
  std::string Save() const;
  // Replaces the table by the lines' ways; a later id replaces an earlier one. A line that cannot
  // be read is skipped with a warning naming its number.
  void Load(std::span<const std::string> lines);
  // Load of a whole text cut at its CR LF line ends (the empty piece after the last one is no way).
  void LoadText(std::string_view text);

  std::vector<WayTab> GetTabsByMap(int map) const;
  // Replaces the map's ways by `tabs`, stored by their ids.
  void SetTabsByMap(int map, std::span<const WayTab> tabs);
};

}  // namespace editors

/*
 * Converts way lines between their text form and a table keyed by way id. Reading splits a text
 * into lines, a line into tab columns, and the third column into points and coordinates; writing
 * joins the same pieces back together. A single way is read all or nothing, while the table skips
 * bad lines and keeps the rest. The per-map calls work on copies, so an editor can change one
 * map's ways and store them back afterwards.
 */
#include "tools/editors/WayConfig.h"

#include <charconv>
#include <cmath>

#include "engine/log/Log.h"

namespace editors {
namespace {

// The whole cell must be the number: "12a" stops at 'a' and fails, as do an empty cell, a leading
// space and a value out of T's range.
template <class T>
bool ParseNumber(std::string_view cell, T& value) {
  const char* end = cell.data() + cell.size();
  const auto [ptr, ec] = std::from_chars(cell.data(), end, value);
  if (ec != std::errc{} || ptr != end) return false;
  // from_chars also accepts "inf" and "nan", which are no use as coordinates.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
  return true;
}

// The pieces of `text` between the separators (an empty text is one empty piece).
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // The pieces are views into `text`, so they must not outlive it. "a|b|" gives "a", "b" and an
  // empty last piece.
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    pieces.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) return pieces;
    at = next + 1;
  }
}

void AppendNumber(std::string& out, float value) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so
  // saving and loading does not shift a point.
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc{} ? ptr : buffer);
}

}  // namespace

std::string WayTab::Save() const {
  std::string line = std::to_string(Id) + "\t" + std::to_string(MapId) + "\t";
  for (std::size_t k = 0; k < Positions.size(); ++k) {
    if (k) line += '|';
    AppendNumber(line, Positions[k].x);
    line += ';';
    AppendNumber(line, Positions[k].y);
  }
  return line;
}

bool WayTab::Load(std::string_view text, std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  const std::vector<std::string_view> columns = Split(text, '\t');
  if (columns.size() < 2) return fail("no map id column");
  // Filled aside and moved into place only at the end, so any early return leaves the current way
  // untouched.
  WayTab read;
  if (!ParseNumber(columns[0], read.Id)) return fail("the id '" + std::string(columns[0]) + "' is not a number");
  if (!ParseNumber(columns[1], read.MapId))
    return fail("the map id '" + std::string(columns[1]) + "' is not a number");
  // An empty column must be skipped here, because Split would turn it into one empty piece and
  // that would fail as a point. Columns after the third are ignored.
  if (columns.size() > 2 && !columns[2].empty()) {
    for (std::string_view piece : Split(columns[2], '|')) {
      const std::vector<std::string_view> xy = Split(piece, ';');
      engine::Vector2 p;
      if (xy.size() != 2 || !ParseNumber(xy[0], p.x) || !ParseNumber(xy[1], p.y))
        return fail("the point '" + std::string(piece) + "' is not x;y");
      read.Positions.push_back(p);
    }
  }
  *this = std::move(read);
  return true;
}

std::string WayConfig::Save() const {
  std::string text;
  for (const auto& [id, tab] : Tabs) text += tab.Save() + "\r\n";
  return text;
}

void WayConfig::Load(std::span<const std::string> lines) {
  Tabs.clear();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    WayTab tab;
    std::string why;
    if (!tab.Load(lines[k], &why)) {
      engine::LogWarning("way lines: line " + std::to_string(k + 1) + " skipped: " + why);
      continue;
    }
    // std::move is only a cast, so tab.Id is still intact when the key is looked up.
    Tabs[tab.Id] = std::move(tab);
  }
}

void WayConfig::LoadText(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // Only the CR LF pair cuts. A lone LF stays inside its line and makes the number parsing fail
    // there.
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(at));
      break;
    }
    lines.emplace_back(text.substr(at, end - at));
    at = end + 2;
  }
  Load(lines);
}

std::vector<WayTab> WayConfig::GetTabsByMap(int map) const {
  std::vector<WayTab> tabs;
  for (const auto& [id, tab] : Tabs)
    if (tab.MapId == map) tabs.push_back(tab);
  return tabs;
}

void WayConfig::SetTabsByMap(int map, std::span<const WayTab> tabs) {
  // The map's ways are cleared first, so one missing from `tabs` is deleted. Ids are shared by all
  // maps: a tab with id 7 also replaces another map's way 7.
  std::erase_if(Tabs, [map](const auto& entry) { return entry.second.MapId == map; });
  for (const WayTab& tab : tabs) Tabs[tab.Id] = tab;
}

}  // namespace editors

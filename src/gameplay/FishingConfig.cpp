/*
 * Loads two position tables, picks fishing spots by map, and writes NPC positions back into a
 * tab-separated text file. The save works on the file's own text: it splits it into lines and
 * cells, replaces three cells in the lines whose id has a loaded row, and joins the rest
 * unchanged. All edits happen in memory, so a refused line ends the save before anything reaches
 * the disk. The last function registers the types and their members for reflection.
 */
#include "gameplay/FishingConfig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/LogManager.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"
#include "gameplay/GameplayModule.h"

namespace fs = std::filesystem;

// The column titles differ from the field names here: "radius" fills Range and "map_id" fills
// MapId. Renaming a field therefore does not touch the file format.
void FishingTab::LoadText() {
  MapId = ReadInt("map_id");
  Range = ReadFloat("radius");
  PosX = ReadFloat("position_x");
  PosY = ReadFloat("position_y");
}

// Scans the whole table on each call. The list is new but its entries are the table's own rows, so
// changing one changes the table.
std::vector<std::shared_ptr<FishingTab>> FishingConfig::GetMapTab(int32_t map) const {
  std::vector<std::shared_ptr<FishingTab>> spots;
  for (const auto& [id, row] : allTabs)
    if (auto spot = std::dynamic_pointer_cast<FishingTab>(row); spot && spot->MapId == map) spots.push_back(std::move(spot));
  return spots;
}

void FunctionNpcTab::LoadText() {
  Surface = ReadString("Surface");
  name = ReadString("name");
  MapId = ReadInt("MapId");
  PosX = ReadFloat("PosX");
  PosY = ReadFloat("PosY");
}

namespace {

// A file's lines with their own ends ("\r\n", "\n" or none for the last), so that lines the save
// does not change are written back byte for byte.
struct Line {
  std::string text;
  std::string end;
};

// "a\r\nb" gives {"a", "\r\n"} and {"b", ""}. A newline at the very end adds no empty last line,
// and empty content gives no lines, which SaveConfig refuses.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t nl = content.find('\n', at);
    const std::size_t stop = nl == std::string::npos ? content.size() : nl;
    Line line;
    line.text = content.substr(at, stop - at);
    if (nl != std::string::npos) line.end = "\n";
    // The carriage return moves from the text to the end; left in the text, it would become part
    // of the last cell and spoil the match of the last title.
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end = "\r" + line.end;
    }
    lines.push_back(std::move(line));
    at = nl == std::string::npos ? content.size() : nl + 1;
  }
  return lines;
}

// Keeps empty cells, so column numbers stay true: "a\t\tb" gives "a", "" and "b". Even an empty
// text gives one cell, which is why SaveConfig may read cells[0] unchecked. JoinTabs is the exact
// inverse.
std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', at);
    cells.push_back(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return cells;
    at = tab + 1;
  }
}

std::string JoinTabs(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
  return out;
}

// Returns false so that a caller can log and leave in one statement.
bool Fail(const std::string& path, const std::string& why) {
  LogManager::LogError("FunctionNpcConfig.SaveConfig: " + path + ": " + why + "; the file is left as it was");
  return false;
}

}  // namespace

bool FunctionNpcConfig::SaveConfig(const std::string& path) const {
  // Binary mode here and in the write keeps the line ends from being translated.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "it cannot be read");
  std::ostringstream read;
  read << in.rdbuf();
  in.close();
  std::vector<Line> lines = SplitLines(read.str());
  if (lines.empty()) return Fail(path, "it has no title line");

  // A repeated title: its last column counts.
  std::map<std::string, std::size_t, std::less<>> columns;
  const std::vector<std::string> titles = SplitTabs(lines[0].text);
  for (std::size_t i = 0; i < titles.size(); ++i) columns[titles[i]] = i;
  const auto column = [&](std::string_view title) -> std::optional<std::size_t> {
    const auto it = columns.find(title);
    return it == columns.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  };
  const std::optional<std::size_t> mapColumn = column("MapId"), xColumn = column("PosX"), yColumn = column("PosY");

  // Starts at 1 to skip the title line; messages add 1 to n because readers count lines from 1.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    Line& line = lines[n];
    if (line.text.empty()) continue;
    std::vector<std::string> cells = SplitTabs(line.text);
    // The id is taken from the first cell, whatever its title says.
    int32_t id = 0;
    if (!engine::TryParseInt32(cells[0], id))
      return Fail(path, "line " + std::to_string(n + 1) + " has no integer id (\"" + cells[0] + "\")");
    const std::shared_ptr<FunctionNpcTab> row = GetTab(id);
    if (!row) continue;
    // Checked only once a known row turns up, so a file without any known id passes even when
    // these titles are absent.
    if (!mapColumn || !xColumn || !yColumn) return Fail(path, "the title line lacks MapId, PosX or PosY");
    // With the three columns at 2, 3 and 4 the largest index is 4, so a line of 4 cells is refused
    // and one of 5 passes.
    if (cells.size() <= std::max({*mapColumn, *xColumn, *yColumn}))
      return Fail(path, "line " + std::to_string(n + 1) + " is too short for MapId, PosX and PosY");
    cells[*mapColumn] = engine::IntToString(row->MapId);
    cells[*xColumn] = engine::FormatGeneral(row->PosX);
    cells[*yColumn] = engine::FormatGeneral(row->PosY);
    line.text = JoinTabs(cells);
  }

  // Written beside the file and renamed over it: a failed write leaves the old file.
  const fs::path target(path);
  fs::path temporary = target;
  // Appended to the full name, so "npc.txt" becomes "npc.txt.saving" in the same folder and the
  // rename need not cross file systems.
  temporary += ".saving";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const Line& line : lines) out << line.text << line.end;
    // Closing flushes the buffered text, so a write error may show only now; the stream is tested
    // after it for that reason. A failed open ends in the same branch.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return Fail(path, "the new text could not be written");
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return Fail(path, "the new text could not replace it");
  }
  return true;
}

// The quoted names are what reflection exposes, separate from the C++ names. Instance is read at
// each access, not at registration, and is given a getter only.
void ReflectFishingConfig() {
  using engine::Reflect;
  Reflect<FishingTab>()
      .Field("MapId", &FishingTab::MapId)
      .Field("Range", &FishingTab::Range)
      .Field("PosX", &FishingTab::PosX)
      .Field("PosY", &FishingTab::PosY);
  Reflect<FishingConfig>()
      .StaticProp("Instance", [] { return FishingConfig::Instance.value(); })
      .Method("GetTab", [](FishingConfig& c, int32_t id) { return c.GetTab(id); })
      .Method("GetMapTab", &FishingConfig::GetMapTab);
  Reflect<FunctionNpcTab>()
      .Field("Surface", &FunctionNpcTab::Surface)
      .Field("name", &FunctionNpcTab::name)
      .Field("MapId", &FunctionNpcTab::MapId)
      .Field("PosX", &FunctionNpcTab::PosX)
      .Field("PosY", &FunctionNpcTab::PosY);
  Reflect<FunctionNpcConfig>()
      .StaticProp("Instance", [] { return FunctionNpcConfig::Instance.value(); })
      .Method("GetTab", [](FunctionNpcConfig& c, int32_t id) { return c.GetTab(id); })
      .Method("SaveConfig", &FunctionNpcConfig::SaveConfig);
}

/*
 * Turns the scene-change table from text into rows and back. A row line is cut at tabs into an id
 * and four event columns, a column at commas into events, an event at bars into fields, and the
 * fourth field at semicolons into states; saving joins them with the same signs. `order` keeps the
 * ids in the sequence in which rows are written. Saving rewrites the whole file from the rows in
 * memory, so the file must be loaded before a single row is saved into it.
 */
#include "scene/SceneChangeConfig.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"

namespace {

// The pieces are views into `text`, not copies, so the text must outlive the returned vector.
std::vector<std::string_view> Pieces(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  config_text::ForEachPiece(text, std::string_view(&sep, 1), [&](std::string_view p) { out.push_back(p); });
  return out;
}

void ReadEvents(std::string_view column, SceneChangeEventList& list, int32_t rowId, const char* what) {
  const std::vector<std::string_view> events = Pieces(column, ',');
  // An empty column means no events and is not logged as a broken one; the size is tested first
  // because front() needs an element.
  if (events.empty() || events.front().empty()) return;
  for (std::string_view text : events) {
    SceneChangeEventTab tab;
    if (tab.LoadFormString(text)) {
      list.Put(std::move(tab));
      continue;
    }
    LogManager::LogError("SceneChange.txt: row " + std::to_string(rowId) + ", " + what + " event \"" +
                         std::string(text) + "\" is not id|type|path|states; left out");
  }
}

std::string ListText(const SceneChangeEventList& list) {
  std::string out;
  for (const SceneChangeEventTab& tab : list) {
    if (!out.empty()) out += ',';
    out += tab.SaveToString();
  }
  return out;
}

// Order does not matter. Put keeps ids unique within a list, so equal sizes plus a match in `b`
// for each event of `a` prove that neither list has an extra one.
bool SameList(const SceneChangeEventList& a, const SceneChangeEventList& b) {
  if (a.size() != b.size()) return false;
  for (const SceneChangeEventTab& tab : a) {
    const SceneChangeEventTab* other = b.Find(tab.Id);
    if (!other || !tab.Same(*other)) return false;
  }
  return true;
}

bool StartsWithInteger(std::string_view line) {
  // Without a tab, find gives npos and substr then takes the whole line, so a line holding just an
  // id still counts.
  const std::size_t tab = line.find('\t');
  int32_t id = 0;
  return engine::TryParseInt32(line.substr(0, tab), id);
}

}  // namespace

// For example, "7|3|Root/Bell|on;off" gives id 7, type Music, and the states "on" at 0 and "off"
// at 1. Fields after the fourth are ignored.
bool SceneChangeEventTab::LoadFormString(std::string_view s) {
  const std::vector<std::string_view> fields = Pieces(s, '|');
  int32_t id = 0, type = 0;
  // Both numbers are parsed into locals before any member is written, which is what leaves the
  // event unchanged on failure.
  if (fields.size() < 4 || !engine::TryParseInt32(fields[0], id) || !engine::TryParseInt32(fields[1], type)) return false;
  Id = id;
  // The type is not checked against the enum's values; an unlisted number is kept and written back
  // as it was.
  EventType = static_cast<SceneChangeEventType>(type);
  ObjPath = std::string(fields[2]);
  StateName.clear();
  const std::vector<std::string_view> states = Pieces(fields[3], ';');
  if (!states.empty() && !states.front().empty())
    for (std::string_view state : states) StateName.emplace_back(state);
  return true;
}

std::string SceneChangeEventTab::SaveToString() const {
  std::string out = std::to_string(Id) + "|" + std::to_string(static_cast<int32_t>(EventType)) + "|" + ObjPath + "|";
  for (std::size_t i = 0; i < StateName.size(); ++i) {
    if (i) out += ';';
    out += StateName[i];
  }
  return out;
}

bool SceneChangeEventTab::Same(const SceneChangeEventTab& tab) const {
  return EventType == tab.EventType && ObjPath == tab.ObjPath && StateName == tab.StateName;
}

const SceneChangeEventTab* SceneChangeEventList::Find(int32_t id) const {
  for (const SceneChangeEventTab& tab : items_)
    if (tab.Id == id) return &tab;
  return nullptr;
}

void SceneChangeEventList::Put(SceneChangeEventTab tab) {
  // A linear search, so a replaced event keeps its position and the saved column keeps its
  // sequence.
  for (SceneChangeEventTab& old : items_)
    if (old.Id == tab.Id) {
      old = std::move(tab);
      return;
    }
  items_.push_back(std::move(tab));
}

// An empty line succeeds and leaves the row as it was. The lists are not cleared, so events merge
// into those already held; the callers here pass a new row.
bool SceneChangeTab::LoadFromTextSceneChange(std::string_view s) {
  if (s.empty()) return true;
  const std::vector<std::string_view> columns = Pieces(s, '\t');
  int32_t id = 0;
  if (!engine::TryParseInt32(columns[0], id)) {
    LogManager::LogError("SceneChange.txt: row id \"" + std::string(columns[0]) + "\" is not an integer; row left out");
    return false;
  }
  Id = id;
  SceneChangeEventList* lists[] = {&SceneTabs, &DoorTabs, &GearTabs, &PreloadTabs};
  const char* names[] = {"scene", "door", "gear", "preload"};
  // Columns are matched by position and may be missing at the end: "5", a tab and one event column
  // fill SceneTabs and leave the other three lists alone.
  for (std::size_t i = 0; i < 4 && i + 1 < columns.size(); ++i) ReadEvents(columns[i + 1], *lists[i], Id, names[i]);
  return true;
}

std::string SceneChangeTab::SaveToString() const {
  return std::to_string(Id) + "\t" + ListText(SceneTabs) + "\t" + ListText(DoorTabs) + "\t" + ListText(GearTabs) +
         "\t" + ListText(PreloadTabs);
}

bool SceneChangeTab::Same(const SceneChangeTab& tab) const {
  return Id == tab.Id && SameList(SceneTabs, tab.SceneTabs) && SameList(DoorTabs, tab.DoorTabs) &&
         SameList(GearTabs, tab.GearTabs) && SameList(PreloadTabs, tab.PreloadTabs);
}

// The lists are copied by value, so editing the copy does not touch this row.
std::shared_ptr<SceneChangeTab> SceneChangeTab::Clone() const {
  auto copy = std::make_shared<SceneChangeTab>();
  copy->Id = Id;
  copy->SceneTabs = SceneTabs;
  copy->DoorTabs = DoorTabs;
  copy->GearTabs = GearTabs;
  copy->PreloadTabs = PreloadTabs;
  return copy;
}

std::string SceneChangeTab::SaveGear() const {
  std::string out;
  for (const SceneChangeEventTab& gear : GearTabs) {
    engine::GameObject* go = engine::GameObject::Find(gear.ObjPath);
    if (!go) continue;
    const engine::Vector3 p = go->transform()->position();
    out += std::to_string(gear.Id) + "," + engine::FormatGeneral(p.x) + "," + engine::FormatGeneral(p.z) + "\r\n";
  }
  return out;
}

std::shared_ptr<TabBase> SceneChangeConfig::LoadTab(std::string_view line, const ConfigTitleMap& titles) {
  (void)titles;
  auto tab = std::make_shared<SceneChangeTab>();
  if (!tab->LoadFromTextSceneChange(line)) return nullptr;
  // The row is returned without being put into `allTabs` here, so `order` itself is searched to
  // keep a repeated id from being listed, and later written, twice.
  if (std::find(order.begin(), order.end(), tab->Id) == order.end()) order.push_back(tab->Id);
  return tab;
}

void SceneChangeConfig::Store(std::shared_ptr<SceneChangeTab> tab) {
  // Must come before the assignment below, which creates the entry; afterwards the id would always
  // be found and never listed. A row that replaces another keeps its place in `order`.
  if (!allTabs.count(tab->Id)) order.push_back(tab->Id);
  // std::move is only a cast here, so `tab->Id` is still readable as the key; the pointer is
  // emptied by the assignment itself.
  allTabs[tab->Id] = std::move(tab);
}

void SceneChangeConfig::LoadSceneChangeConfig(std::string_view text) {
  for (std::string_view line : CutLines(text)) {
    auto tab = std::make_shared<SceneChangeTab>();
    if (tab->LoadFromTextSceneChange(line)) Store(std::move(tab));
  }
}

// Rows already in memory stay unless the file has the same id. A refused row is skipped and does
// not make the load fail, and an empty file loads no rows and returns true.
bool SceneChangeConfig::LoadAllTab() {
  std::ifstream in(configPath, std::ios::binary);
  if (!in) {
    LogManager::LogError("SceneChangeConfig.LoadAllTab: cannot read " + configPath);
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // The file is read in binary, so the CR of a CR LF ending is still there; left in, it would
    // become part of the last state name.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool last = end == text.size();
    // The text after the final line end is no line.
    if (!(last && line.empty())) {
      // Only the first line can be taken for a title, and only when its first column is not an
      // integer. A file that starts directly with a row therefore loses nothing.
      if (!(first && !line.empty() && !StartsWithInteger(line))) {
        auto tab = std::make_shared<SceneChangeTab>();
        if (tab->LoadFromTextSceneChange(line)) Store(std::move(tab));
      }
    }
    first = false;
    if (last) break;
    start = end + 1;
  }
  return true;
}

bool SceneChangeConfig::SaveTab(const std::shared_ptr<SceneChangeTab>& tab) {
  if (!tab) return false;
  // The caller's object is stored, not a copy, so later changes to it appear in the next save.
  Store(tab);
  return SaveAllTab();
}

bool SceneChangeConfig::SaveAllTab() const {
  std::string text = std::string(kTitleLine) + "\r\n";
  for (int32_t id : order)
    if (auto tab = GetTab(id)) text += tab->SaveToString() + "\r\n";
  std::ofstream out(configPath, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  // This also catches a failed open, since the write above is skipped then.
  if (!out) {
    LogManager::LogError("SceneChangeConfig.SaveAllTab: cannot write " + configPath);
    return false;
  }
  return true;
}

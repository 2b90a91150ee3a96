/*
 * Turns rows of the generic bus-way table into parsed way lines and caches them by id. GetTab
 * prefers rows put in by hand, then compares the table's current row with the one it parsed
 * before, and parses again only if they differ. BusWays and SetBusWays reach the service through a
 * slot of the current engine.
 */
#include "walkmap/WalkMapPending.h"

#include "core/GenericConfig.h"
#include "core/LogManager.h"
#include "engine/core/Component.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/text/NumberParse.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector3;

namespace {

struct Slots {
  engine::ServiceSlot<IBusWayLines> busWays;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

// The cell as a whole number; 0 when it is empty or no number.
int32_t IntCell(const GenericTab& row, std::string_view title) {
  int32_t v = 0;
  return engine::TryParseInt32(row.Cell(title), v) ? v : 0;
}

// "x;y;z|x;y;z|...": a point that does not read is left out and reported.
std::vector<Vector3> WayPoints(int32_t id, const std::string& cell) {
  std::vector<Vector3> points;
  std::size_t at = 0;
  while (at <= cell.size() && !cell.empty()) {
    // Without a further bar this is the cell's end, so `at` goes one past it and the loop stops.
    // "1;2;3|" gives one point; the empty piece after the bar is skipped.
    const std::size_t bar = std::min(cell.find('|', at), cell.size());
    const std::string item = cell.substr(at, bar - at);
    at = bar + 1;
    if (item.empty()) continue;
    float v[3] = {0, 0, 0};
    std::size_t from = 0;
    int n = 0;
    bool ok = true;
    // "1;2" ends with n = 2 and is reported; in "1;2;3;4" the fourth part is not read.
    for (; n < 3 && from <= item.size(); ++n) {
      const std::size_t semi = std::min(item.find(';', from), item.size());
      ok = ok && engine::TryParseFloat(std::string_view(item).substr(from, semi - from), v[n]);
      from = semi + 1;
    }
    if (!ok || n < 3) {
      LogManager::LogError("Config/bus_way_client.txt row " + std::to_string(id) + ": way point \"" + item +
                           "\" is not x;y;z");
      continue;
    }
    points.emplace_back(v[0], v[1], v[2]);
  }
  return points;
}

}  // namespace

std::shared_ptr<PendingBusWayClientTab> IBusWayLines::GetTab(int32_t id) {
  auto known = rows.find(id);
  // Rows put in by hand win over the table, which is not even looked up.
  if (known != rows.end() && !known->second.fromTable) return known->second.tab;
  const std::shared_ptr<GenericConfig> table = GenericConfig::Find("BusWayClientConfig");
  const std::shared_ptr<GenericTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return nullptr;
  // Read once per table row, so that the loop switch stays with it until the table is reloaded.
  if (known != rows.end() && known->second.source.lock() == row) return known->second.tab;
  auto tab = std::make_shared<PendingBusWayClientTab>();
  tab->Id = id;
  tab->Points = WayPoints(id, row->Cell("way"));
  tab->TargetMapId = IntCell(*row, "TargetMapId");
  tab->LoopStartIndex = IntCell(*row, "loop_start_index");
  tab->LoopEndIndex = IntCell(*row, "loop_end_index");
  // Replaces an outdated entry. Holders of the old tab keep it, while the new one starts with
  // FlyLoop off.
  rows[id] = Entry{row, tab, true};
  return tab;
}

IBusWayLines& WalkMapPending::BusWays() { return Pending().busWays.get(); }

void WalkMapPending::SetBusWays(IBusWayLines* s) { Pending().busWays.set(s); }

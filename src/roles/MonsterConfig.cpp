/*
 * Looks up monster rows by id or by kind and binds both lookups for the scripts. `GetTab` asks the
 * script function while a Lua host exists, whereas `GetNPCByType` walks only the own store, so a
 * row found by id need not appear in the listing by kind.
 */
#include "roles/MonsterConfig.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "lua/Function.h"
#include "roles/RolesModule.h"

namespace {

// The kind whose rows are never listed by kind.
constexpr int32_t kUnlistedType = 5;

}  // namespace

std::shared_ptr<MonsterTab> MonsterConfig::GetTab(int32_t id) const {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return GetRow<MonsterTab>(id);
  std::optional<lua::Results> results;
  try {
    const std::shared_ptr<lua::Function> fn = host->GetFunction("GetMonsterTab");
    // A host without this function gives null with no log entry, and the own store is not tried
    // instead.
    if (!fn) return nullptr;
    results = fn->Call(id);
  } catch (const std::exception& e) {
    LogManager::LogError("GetMonsterTab(" + std::to_string(id) + ") failed: " + e.what());
    return nullptr;
  }
  if (!results || results->empty() || (*results)[0].IsNil()) return nullptr;
  try {
    return engine::FromVariantArg<std::shared_ptr<MonsterTab>>((*results)[0]);
  } catch (const std::exception&) {
    // `insert` reports true only the first time an id enters the set, so repeated lookups do not
    // flood the log.
    if (reportedForeign_.insert(id).second)
      LogManager::LogError("GetMonsterTab(" + std::to_string(id) + ") answered a " +
                           engine::VariantKindName((*results)[0].kind()) + " that is no MonsterTab");
    return nullptr;
  }
}

std::optional<MonsterConfig::Rows> MonsterConfig::GetNPCByType(int32_t type) const {
  // No value differs from an empty map: scripts get nil for kind 5, but an empty table for another
  // kind without rows.
  if (type == kUnlistedType) return std::nullopt;
  Rows rows;
  for (const auto& [id, tab] : allTabs)
    if (auto row = std::dynamic_pointer_cast<MonsterTab>(tab); row && row->type == type) rows.emplace(id, row);
  return rows;
}

void ReflectMonsterConfig() {
  using C = MonsterConfig;
  engine::Reflect<C>()
      .StaticProp("Instance", [] { return C::Instance.value(); })
      .Method("GetTab", [](C& c, int32_t id) { return c.GetTab(id); })
      // A table of rows keyed by row id, or nil.
      .Method("GetNPCByType", [](C& c, int32_t type) -> engine::Variant {
        const std::optional<C::Rows> rows = c.GetNPCByType(type);
        if (!rows) return {};
        engine::VariantPairs out;
        out.reserve(rows->size());
        for (const auto& [id, row] : *rows) out.emplace_back(engine::Variant(id), engine::ToVariantResult(row));
        return engine::Variant(std::move(out));
      });
}

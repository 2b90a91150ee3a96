/*
 * Serves skill rows by id from the Lua host when one exists and from the loaded table otherwise,
 * while the random pick reads the loaded table alone.
 */
#include "skills/SkillConfig.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "engine/sys/Random.h"
#include "lua/Function.h"

std::shared_ptr<SkillTab> SkillConfig::GetTab(int32_t id) const {
  if (LuaClient* host = LuaClient::Instance.get()) {
    const std::optional<lua::Results> results = host->CallFunction("GetSkillTab", id);
    if (!results || results->empty() || (*results)[0].IsNil()) return nullptr;
    const engine::Variant& answer = (*results)[0];
    std::shared_ptr<SkillTab> row;
    // A conversion that throws leaves `row` null, so it ends in the same descriptive error as one
    // that yields null.
    try {
      row = engine::FromVariantArg<std::shared_ptr<SkillTab>>(answer);
    } catch (const std::exception&) {
    }
    if (!row)
      throw std::runtime_error("GetSkillTab(" + std::to_string(id) + ") answered a " +
                               engine::VariantKindName(answer.kind()) + " that is no SkillTab");
    return row;
  }
  return GetRow<SkillTab>(id);
}

int32_t SkillConfig::RandomSkillByPro(int32_t nPro) const {
  std::vector<int32_t> ids;
  for (const auto& [id, tab] : allTabs) {
    const auto* row = dynamic_cast<const SkillTab*>(tab.get());
    if (row && row->IsShowSkill && row->Profession == nPro) ids.push_back(id);
  }
  // This exit must come first: with no candidates the line below would index an empty vector.
  if (ids.empty()) return -1;
  return ids[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(ids.size())))];
}

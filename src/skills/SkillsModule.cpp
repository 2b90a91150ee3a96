#include "skills/SkillsModule.h"

#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "presentation/PresentationModule.h"
#include "roles/RolesPorts.h"
#include "skills/SkillActionConfig.h"

namespace {

void RegisterTypes() {
  ConfigTableFactory::SetTable("SkillActionConfig", [] { return NewConfigInstance<SkillActionConfig>(); });
}

// The skill presentation as the roles reach it: the rows of the skill action table.
class RoleSkillActions final : public IRoleSkillActions {
 public:
  std::shared_ptr<const RoleActionRow> GetActionTab(int32_t action) override { return Row(action); }
  bool HasActionRow(int32_t action) override { return Row(action) != nullptr; }
  std::optional<BlinkEvent> FindBlink(int32_t action) override {
    std::shared_ptr<SkillActionTab> row = Row(action);
    if (!row) return std::nullopt;
    for (const SkillActionEventTab& e : row->EventTabs) {
      if (e.EventType != SkillActionEventType::Blink) continue;
      BlinkEvent blink;
      if (const SkillActionEventArgumentTab* speed = e.EventArgumentTabs.Find("speed")) blink.speed = speed->GetFloat();
      if (const SkillActionEventArgumentTab* time = e.EventArgumentTabs.Find("time")) blink.time = time->GetFloat();
      return blink;
    }
    return std::nullopt;
  }

 private:
  static std::shared_ptr<SkillActionTab> Row(int32_t action) {
    const std::shared_ptr<SkillActionConfig>& table = SkillActionConfig::Instance.value();
    return table ? table->GetTab(action) : nullptr;
  }
};

void InstallServices(engine::Engine& engine) {
  RolesPorts::SetSkillActions(&engine.services.Get<RoleSkillActions>());
}

}  // namespace

const engine::Module& SkillsModule() {
  static const engine::Module m{"skills", {&PresentationModule()}, &RegisterTypes, &InstallServices};
  return m;
}

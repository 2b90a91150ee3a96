// The scene role's animation hooks beside its state machine: battle and normal stances, walk or
// run moves, monster states with their begin, loop and end clips and animation script, one-shot
// clips loaded on demand, extra models on bones, and clones of the role for display.

#include <string>
#include <vector>

#include "animation/AnimationControllerBase.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationScriptBase.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "walkmap/MainPlayerFindPathController.h"

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr int32_t kAnim = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
// Skill timings of a monster state's action (`SkillActionEventTime`).
constexpr int32_t kStateBegin = 13;
constexpr int32_t kStateEnd = 14;
// The clone's copies of the main player's controllers go this long after the clone is made.
constexpr float kCloneControllerLife = 0.1f;

std::shared_ptr<MonsterAnimationStateTab> StateRow(int32_t id) {
  const std::shared_ptr<MonsterAnimationStateConfig>& table = MonsterAnimationStateConfig::Instance.value();
  return table ? table->GetTab(id) : nullptr;
}

}  // namespace

void RoleObject::ChangeBattle(bool battle) {
  InBattle = battle;
  if (!battle) InBattleWithMainPlayer = false;
  if (!IsPlayer) return;
  if (AnimationControllerBase* controller = AnimController()) {
    if (battle) controller->ChangeBattle();
    else controller->ChangeNormal();
  }
  if (!IsMainPlayer)
    if (AnimationEx* player = AnimationPlayer()) player->IsBoneMaskActive = battle;
}

void RoleObject::ChangeWalkAnim(bool normal) {
  IsWalkAnim = !normal;
  if (AnimationControllerBase* controller = AnimController()) {
    if (normal) controller->ChangeNormalMove();
    else controller->ChangeWalkMove();
  }
}

void RoleObject::OnStateAnim(int32_t anim, bool create) {
  if (MonsterAnimStateId > 0) {
    if (std::shared_ptr<MonsterAnimationStateTab> row = StateRow(MonsterAnimStateId)) {
      if (ActionPlayer && row->Action > 0) {
        ActionPlayer->StopAction(row->Action, kStateBegin);
        ActionPlayer->PlayAction(row->Action, kStateEnd);
      }
      if (!row->LoopAnim.empty()) {
        MonsterAnimStateAnimName.clear();
        MonsterAnimClamp = false;
        RaiseAnimation(&AnimationControllerBase::OnStand);
      }
      if (!row->EndAnim.empty()) BaseObject::PlayAnim(row->EndAnim, 1, kStand, engine::WrapMode::Once);
      if (row->Script > 0) EndAnimationScript();
    }
    MonsterAnimStateId = 0;
  }
  if (anim > 0 && anim != MonsterAnimStateId) {
    MonsterAnimStateId = anim;
    BeginStateAnim(create);
  }
}

void RoleObject::BeginStateAnim(bool create) {
  std::shared_ptr<MonsterAnimationStateTab> row = StateRow(MonsterAnimStateId);
  if (!row) return;
  if (ActionPlayer && row->Action > 0) {
    ActionPlayer->StopAction(row->Action, kStateBegin);
    ActionPlayer->PlayAction(row->Action, kStateBegin);
  }
  if (!row->LoopAnim.empty()) {
    MonsterAnimStateAnimName = row->LoopAnim;
    MonsterAnimClamp = row->ClampAnim;
    RaiseAnimation(&AnimationControllerBase::OnStand);
  }
  if (!row->BeginAnim.empty() && !create) BaseObject::PlayAnim(row->BeginAnim, 1, kStand, engine::WrapMode::Once);
  if (row->Script > 0) AddAnimationScript(row->Script, create);
}

// --- Animation scripts -----------------------------------------------------------------------

void RoleObject::AddAnimationScript(int32_t id, bool create) {
  AnimationScriptBase* script = AnimationScriptBase::GetScript(id, gameObject());
  AnimationScript = script;
  if (!script) return;
  script->set_roleObject(this);
  script->OnStart(create);
}

void RoleObject::EndAnimationScript() {
  if (auto* script = dynamic_cast<AnimationScriptBase*>(AnimationScript.get())) script->OnEnd();
}

void RoleObject::DestroyAnimationScript() {
  if (auto* script = dynamic_cast<AnimationScriptBase*>(AnimationScript.get())) script->OnDestroyRes();
}

void RoleObject::RemoveAnimationScript() {
  engine::Component* script = AnimationScript.get();
  if (!script) return;
  engine::Object::DestroyImmediate(script);
  AnimationScript = nullptr;
  RaiseAnimation(&AnimationControllerBase::OnStand);
}

void RoleObject::PlayStandAnimation() { RaiseAnimation(&AnimationControllerBase::OnStand); }

void RoleObject::RecoverPlayAnimation() {
  if (IsLoading == LoadingType::Finish) RaiseAnimation(&AnimationControllerBase::OnLoadFinish);
}

void RoleObject::PlayAnim(const std::string& name) {
  engine::Ref<RoleObject> self(this);
  LoadAnim(name, kStand, [self, name] {
    if (RoleObject* role = self.get()) role->PlayAnimWithoutLoad(name, 1, kStand, engine::WrapMode::Once, true, 0.2f);
  });
}

// --- Extra models on bones -------------------------------------------------------------------

void RoleObject::AddExRole(std::shared_ptr<BaseObjectTab> tab, const std::string& bone) {
  if (!tab) return;
  engine::GameObject* go = engine::GameObject::Create("exrole_" + tab->Name.value_or(""));
  auto* model = go->AddComponent<BaseObject>();
  model->IsLoadNow = true;
  model->IsCountLimitResObj = false;
  model->LoadSurface(tab);
  if (!ShowRole) go->SetActive(false);
  ExRoleList.emplace_back(model);
  engine::Transform* t = go->transform();
  t->SetParent(FindBone(bone), false);
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
}

// Only the model made from this very description object goes; an equal description is another.
void RoleObject::RemoveExRole(std::shared_ptr<BaseObjectTab> tab) {
  for (auto it = ExRoleList.begin(); it != ExRoleList.end(); ++it) {
    BaseObject* model = it->get();
    if (!model || model->RoleTab != tab || !tab) continue;
    engine::Object::DestroyImmediate(model->gameObject());
    ExRoleList.erase(it);
    return;
  }
}

void RoleObject::ExRolePlayAnim(const std::string& name) {
  for (const engine::Ref<BaseObject>& model : ExRoleList)
    if (BaseObject* m = model.get()) m->PlayAnim(name, 1, kAnim, engine::WrapMode::Loop);
}

// --- Clones for display ----------------------------------------------------------------------

engine::GameObject* RoleObject::InstantiateGameObject() {
  engine::GameObject* clone = engine::Instantiate(gameObject());
  if (!clone) return nullptr;
  // The clone carries copies of the main player's controllers: they must not act for it, and go
  // shortly after, once their own creation steps have run.
  for (PendingRolePart* part : clone->GetComponents<PendingRolePart>())
    if (part->Kind == "MainPlayerController") {
      part->set_enabled(false);
      engine::Object::Destroy(part, kCloneControllerLife);
    }
  // The copied auto-move made itself the instance as it was created: it goes at once and the
  // main player's own takes its place again.
  for (MainPlayerFindPathController* copy : clone->GetComponents<MainPlayerFindPathController>())
    engine::Object::DestroyImmediate(copy);
  if (auto* own = GetComponent<MainPlayerFindPathController>()) MainPlayerFindPathController::Instance = own;
  return clone;
}

void RoleObject::PlayInstantiateObjectAnimation(engine::GameObject* go, const std::string& name, engine::WrapMode mode) {
  if (!go || go->transform()->childCount() == 0) return;
  engine::GameObject* child = go->transform()->GetChild(0)->gameObject();
  if (engine::Animation* clips = child->GetComponent<engine::Animation>()) {
    clips->wrapMode = mode;
    clips->Play(name);
  }
}

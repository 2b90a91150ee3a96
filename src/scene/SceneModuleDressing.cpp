// The scripts' members of the scene manager for the map objects of the scene-change table and
// the presentation commands.

#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "scene/SceneBindings.h"
#include "scene/SceneManager.h"

// Adds to the same reflected class as the other Register functions of the scene manager, so a name
// used here shares one table with theirs. LogMem and ChangeAllPlayerShowHide have empty bodies:
// scripts may go on calling them with the listed arguments, and nothing happens.
void RegisterSceneManagerDressing() {
  using S = SceneManager;
  // DuelArea is a property with a getter alone, so this binding gives scripts the object but no
  // way to replace it; the getter hands out the raw pointer and the manager keeps the holder.
  // DuelAreaRes, manualCtrl and m_QuestBlurRoleId are bound as fields, straight to the data
  // members, so no method of the manager sees a script's write to them.
  engine::Reflect<S>()
      .Method("InitMapChange", &S::InitMapChange)
      .Method("MapChange", &S::MapChange)
      .Method("MapChangeOnce", &S::MapChangeOnce)
      .Method("OnMapChange", &S::OnMapChange)
      .Method("OnDoorChange", &S::OnDoorChange)
      .Method("GetDoorState", &S::GetDoorState)
      .Method("OnGearChange", &S::OnGearChange)
      .Method("OnGearClick", &S::OnGearClick)
      .Method("OnMapAction", &S::OnMapAction)
      .Method("SetObjHpShowState", &S::SetObjHpShowState)
      .Method("SetObjectRelation", &S::SetObjectRelation)
      .Method("SetPlayerTeamer", &S::SetPlayerTeamer)
      .Method("SetPlayerGuildMember", &S::SetPlayerGuildMember)
      .Method("SetPlayerCamp", &S::SetPlayerCamp)
      .Method("SetComboPoint", &S::SetComboPoint)
      .Method("SetMainPlayerDkEnergyPoint", &S::SetMainPlayerDkEnergyPoint)
      .Method("ShowAllPlayerHeadName", &S::ShowAllPlayerHeadName)
      .Method("RefresAllRoleHeadAndModel", &S::RefresAllRoleHeadAndModel)
      .Method("SubmitGuardB", &S::SubmitGuardB)
      .Method("SetRoleModelShowDis", &S::SetRoleModelShowDis)
      .Method("SetPetModelShowDis", &S::SetPetModelShowDis)
      .Method("CanSelectRole", &S::CanSelectRole)
      .Method("SetRoleCanClick", &S::SetRoleCanClick)
      .Method("GetMouseHit", &S::GetMouseHit)
      .Method("LogMem", [](S&) {})
      .Method("ChangeAllPlayerShowHide", [](S&, bool) {})
      .Method("BeginBlur", &S::BeginBlur)
      .Method("EndBlur", &S::EndBlur)
      .Method("AddCameraGray", &S::AddCameraGray)
      .Method("DeleteCameraGray", &S::DeleteCameraGray)
      .Method("ShowTouchPrompt", &S::ShowTouchPrompt)
      .Method("PlayEffectOnRole", &S::PlayEffectOnRole)
      .Method("PlayEffectInScene", &S::PlayEffectInScene)
      .Method("PlayEffectInUIScreen", &S::PlayEffectInUIScreen)
      .Method("CreateDuelArea", &S::CreateDuelArea)
      .Method("DestroyDuelArea", &S::DestroyDuelArea)
      .Method("OnPlayerManualOpt", &S::OnPlayerManualOpt)
      .Prop("DuelArea", [](S& s) { return s.DuelArea.get(); })
      .Field("DuelAreaRes", &S::DuelAreaRes)
      .Field("manualCtrl", &S::manualCtrl)
      .Field("m_QuestBlurRoleId", &S::m_QuestBlurRoleId);
}

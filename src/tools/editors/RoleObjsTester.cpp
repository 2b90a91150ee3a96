/*
 * Fills the scene with test roles at the press of a button and clears them away again.
 * CreateManyRoleTest first empties the previous batch, then has CreateRole build each role from
 * the description list. Every role made is recorded in oldRoleObjs, which DeleteManyRoleTest walks
 * to find what to destroy. The second component only adds two other components to its own object.
 */
#include "tools/editors/RoleObjsTester.h"

#include "core/ConfigLoader.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/Gui.h"
#include "engine/sys/Random.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"

namespace editors {

namespace {

constexpr float kShowAnywhere = 10000;

}  // namespace

const std::vector<std::string>& RoleObjsTester::Descriptions() {
  // Built once, on the first call, so the returned reference stays valid for the rest of the run.
  static const std::vector<std::string> list = {
      "Surface/Config/RoleConfig/Role_saman/Role_saman.txt",
      "Surface/Config/RoleConfig/Role_zhanshi/Role_zhanshi.txt",
      "Surface/Config/RoleConfig/Role_fashi/Role_fashi.txt",
      "Surface/Config/RoleConfig/Role_mushi/Role_mushi.txt",
      "Surface/Config/RoleConfig/Role_lieren/Role_lieren.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_aidehua/Role_aidehua.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_aoli/N_aoli.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_baerbasi/N_baerbasi.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_diaoer/N_diaoer.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_jiaba/N_jiaba.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_liede/N_liede.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_pake/N_pake.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_sula/N_sula.txt",
      "Surface/Config/RoleConfig/Role_Npc/N_sula/N_sula.txt"};
  return list;
}

void RoleObjsTester::Start() { SystemSetting::InitGame(); }

void RoleObjsTester::OnGUI() {
  const float h = static_cast<float>(engine::Screen::height() / 4);
  if (engine::GUI::Button(engine::Rect(0, h, 150, 60), "CreateManyRoleTest")) CreateManyRoleTest();
  if (engine::GUI::Button(engine::Rect(225, h, 150, 60), "DeleteRole")) DeleteManyRoleTest();
  if (engine::GUI::Button(engine::Rect(0, h + 90, 150, 60), "UnloadUnusedAssets")) engine::Resources::UnloadUnusedAssets();
}

RoleObject* RoleObjsTester::CreateRole(const std::string& name, engine::Vector3 pos, int index) {
  // The path alone picks the kind, as find matches anywhere in it: the path of N_pake gives an
  // NPC, that of Role_fashi a player.
  RoleObject* role = name.find("Role_Npc") != std::string::npos
                         ? RoleObject::CreateMonster(name, std::nullopt, 0, nullptr, ConstDefine::NpcType::Npc, 1, 1)
                         : RoleObject::CreatePlayer(name, 0, std::make_shared<const std::vector<std::string>>(), false);
  // A failed load is logged and leaves oldRoleObjs untouched, so the batch just comes out one role
  // smaller.
  if (!role) {
    LogManager::LogError("RoleObjsTester: no role for " + name);
    return nullptr;
  }
  role->UserId = static_cast<uint32_t>(index);
  role->HeadNameShowDis = kShowAnywhere;
  role->ModelShowDis = kShowAnywhere;
  role->transform()->set_position(pos);
  oldRoleObjs.emplace_back(role);
  return role;
}

void RoleObjsTester::CreateManyRoleTest() {
  // Without this a second press would put 30 more roles on top of the first batch.
  DeleteManyRoleTest();
  const std::vector<std::string>& names = Descriptions();
  for (int index = 0; index < kRoles; ++index) {
    const int x = engine::Random::Range(-5, 5), z = engine::Random::Range(-5, 5);
    // The list has 14 paths, so index 14 wraps to the first one and the last index, 29, takes the
    // second: 29 % 14 = 1.
    CreateRole(names[static_cast<size_t>(index) % names.size()],
               engine::Vector3(static_cast<float>(x), 0, static_cast<float>(z)), index);
  }
}

void RoleObjsTester::DeleteManyRoleTest() {
  // A role that has already gone reads as null and is skipped; for the others the whole game
  // object goes, not just the role component.
  for (const engine::Ref<RoleObject>& old : oldRoleObjs)
    if (RoleObject* role = old.get()) engine::Object::DestroyImmediate(role->gameObject());
  oldRoleObjs.clear();
}

void SkillEditorInit::Awake() {
  gameObject()->AddComponent<ResourceManager>();
  gameObject()->AddComponent<ConfigLoader>();
}

}  // namespace editors

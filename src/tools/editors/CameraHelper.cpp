/*
 * Switches the screen to a given height and crowds a patch of the walk map with player roles for
 * load tests. CreateManyRoleTest destroys the earlier batch, then draws a description and an
 * offset for each new role and passes them to CreateRole, which sets the role on the ground and
 * records it in oldRoleObjs. That list is what lets the next batch find this one.
 */
#include "tools/editors/CameraHelper.h"

#include <array>

#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "roles/RoleObject.h"
#include "walkmap/BattleMapSupport.h"

namespace editors {

namespace {

// The sixth entry repeats the first and is never drawn: the draw takes indexes 0 to 4.
constexpr std::array<const char*, 6> kRoleDescriptions = {
    "Surface/Config/RoleConfig/Role_zhanshi/Role_zhanshi.txt", "Surface/Config/RoleConfig/Role_saman/Role_saman.txt",
    "Surface/Config/RoleConfig/Role_fashi/Role_fashi.txt",     "Surface/Config/RoleConfig/Role_mushi/Role_mushi.txt",
    "Surface/Config/RoleConfig/Role_lieren/Role_lieren.txt",   "Surface/Config/RoleConfig/Role_zhanshi/Role_zhanshi.txt"};
constexpr int kDrawnDescriptions = 5;

}  // namespace

void CameraHelper::ChangeScreen(int height) {
  const int width = engine::Screen::width(), current = engine::Screen::height();
  if (current <= 0 || height <= 0) {
    LogManager::LogError("CameraHelper.ChangeScreen: no screen height to keep the aspect of");
    return;
  }
  // Multiplying before dividing loses a fraction only once: from 1920 x 1080, height 720 gives 720
  // * 1920 / 1080 = 1280.
  engine::Screen::SetResolution(height * width / current, height, true);
}

RoleObject* CameraHelper::CreateRole(const std::string& name, engine::Vector3 pos) {
  RoleObject* role = RoleObject::CreatePlayer(name, 0, nullptr, false);
  if (!role) {
    LogManager::LogError("CameraHelper.CreateRole: no role for " + name);
    return nullptr;
  }
  if (const auto& map = BattleMapSupport::Instance()) pos = map->GetHeight(pos);
  role->transform()->set_position(pos);
  oldRoleObjs.emplace_back(role);
  return role;
}

void CameraHelper::CreateManyRoleTest() {
  // The null test passes over entries whose role is already gone.
  for (const engine::Ref<RoleObject>& old : oldRoleObjs)
    if (RoleObject* role = old.get()) engine::Object::Destroy(role->gameObject());
  for (int n = 0; n < kManyRoles; ++n) {
    const char* name = kRoleDescriptions[engine::Random::Range(0, kDrawnDescriptions)];
    // The upper bound is left out, so offsets run from -5 to 4 and x falls between 131 and 140.
    const int i = engine::Random::Range(-5, 5), j = engine::Random::Range(-5, 5);
    CreateRole(name, engine::Vector3(kCentreX + static_cast<float>(i), 0, kCentreZ + static_cast<float>(j)));
  }
}

}  // namespace editors

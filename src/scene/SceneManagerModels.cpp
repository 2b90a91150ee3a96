// Display-only models (role previews, copies of the main player, props, cache warm-ups) and
// horses under registered roles. The models live in `allShowPlayer` until the next scene clearing.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr const char* kCreationShaderFrom = "Vendrake/NormalSpecular";
constexpr const char* kCreationShaderTo = "Vendrake/NormalSpecular_Create";

// The creation panel's look: every material of the model on the plain shader takes its variant.
void UseCreationShader(GameObject& model) {
  engine::Shader* to = nullptr;
  for (engine::Renderer* r : model.GetComponentsInChildren<engine::Renderer>(true)) {
    for (engine::Material* m : r->sharedMaterials()) {
      // The name must match exactly, so materials that already use the variant or another shader
      // are left alone.
      if (!m || !m->shader() || m->shader()->name() != kCreationShaderFrom) continue;
      // The variant is looked up at the first match and reused. If it cannot be found, the
      // materials keep their shader.
      if (!to) to = ResourceManager::FindShader(kCreationShaderTo);
      // The material itself is changed, not replaced, so another renderer holding it changes as
      // well.
      if (to) m->set_shader(to);
    }
  }
}

}  // namespace

void SceneManager::RegisterShowModel(RoleObject* role) {
  // Models are keyed by instance id, not by role id. Null is ignored, which lets CreateUIModel and
  // CopyMainPlayer pass on a failed creation untested.
  if (role) allShowPlayer.Set(role->gameObject()->GetInstanceID(), role);
}

RoleObject* SceneManager::Create3DShowUI(const std::string& sSurface,
                                         const std::optional<std::vector<std::string>>& models,
                                         OnObjectLoadFinish callBack, int32_t qmode) {
  // A missing list becomes an empty one here, not a null pointer as in CreateUIModel.
  auto parts = std::make_shared<const RoleObject::StringList>(models.value_or(RoleObject::StringList{}));
  // This has to be read before the callback is moved away two lines below.
  const bool notified = static_cast<bool>(callBack);
  RoleObject* role = RoleObject::Create3DShowPlayer(sSurface, std::move(parts), std::move(callBack), qmode);
  if (!role) return nullptr;
  // A caller with a callback places the model itself; without one the model is named and reset to
  // the origin at unit scale.
  if (!notified) {
    GameObject* go = role->gameObject();
    go->set_name("3DShowUIObj");
    go->transform()->set_position(Vector3());
    go->transform()->set_localScale(Vector3(1, 1, 1));
    go->transform()->set_rotation(engine::Quaternion::identity());
  }
  RegisterShowModel(role);
  return role;
}

RoleObject* SceneManager::Create3DShowUI(const std::string& sSurface, const std::string& sHair,
                                         const std::string& sTattooing, OnObjectLoadFinish callBack) {
  // The order of the parts is hair, then tattooing.
  return Create3DShowUI(sSurface, std::vector<std::string>{sHair, sTattooing}, std::move(callBack), 0);
}

RoleObject* SceneManager::CreateUIModel(const std::string& sSurface, OnObjectLoadFinish callBack) {
  // The shader is exchanged before the caller's callback runs, so the caller receives the finished
  // look. A failed load still reaches the callback, with null.
  OnObjectLoadFinish done([callBack](GameObject* loaded) {
    if (loaded) UseCreationShader(*loaded);
    if (callBack) callBack(loaded);
  });
  RoleObject* role = RoleObject::Create3DShowPlayer(sSurface, nullptr, std::move(done), 0);
  RegisterShowModel(role);
  return role;
}

void SceneManager::PreLoadSurface(const std::string& surface) {
  if (surface.empty()) return;
  RoleObject* role = RoleObject::Create3DShowPlayer(surface, nullptr, OnObjectLoadFinish(), 0);
  if (!role) return;
  // Registration makes the warm-up model part of the next scene clearing; nothing else here keeps
  // hold of it.
  RegisterShowModel(role);
  // The model exists only to get its resources loaded, so it is put where no camera will show it.
  role->transform()->set_position(Vector3(kFarAway, kFarAway, kFarAway));
}

RoleObject* SceneManager::CopyMainPlayer(OnObjectLoadFinish callBack) {
  RoleObject* main = MainPlayer.get();
  // Without a main player nothing is created and the callback is never called.
  if (!main) return nullptr;
  // The copy is built from the player's OriSurface and OriModels, with the same Qmode.
  RoleObject* role = RoleObject::Create3DShowPlayer(main->OriSurface, main->OriModels, std::move(callBack), main->Qmode);
  RegisterShowModel(role);
  return role;
}

GameObject* SceneManager::CreateHorse(uint32_t userId, const std::string& path, float scale, float height,
                                      Vector3 offset, const std::string& anim, bool groundfly) {
  // The horse belongs to a registered role; for an unknown id the result is null.
  RoleObject* role = GetRoleObject(userId);
  if (!role) return nullptr;
  return role->CreateHorse(path, scale, height, offset, anim, groundfly);
}

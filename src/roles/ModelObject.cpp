/*
 * Loads one part of a role (bone list or template, mesh, material, textures, clips) and binds it
 * to the role's skeleton. Load fixes the number of expected steps and sends the requests; the
 * handlers store their results and call Completed, and the last step runs Bind, which builds a
 * skinned or rigid part, or drops it if the role has moved on. Failed loads count as steps too, so
 * the part still finishes. Later operations work on the material copy, the part's object and the
 * clip player, and skip what the part lacks. Destroy frees the objects and gives back the
 * requested paths.
 */
#include "roles/ModelObject.h"

#include "animation/AnimationClipEx.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/TextAsset.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr int32_t kOpaqueQueue = 2100;
constexpr int32_t kEffectQueue = 3500;

std::size_t SizeOf(const ModelObjectTab::StringList& list) { return list ? list->size() : 0; }

void ResetLocal(Transform* t) {
  t->set_localRotation(engine::Quaternion::identity());
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
}

}  // namespace

// --- Loading ---------------------------------------------------------------------------------

void ModelObject::Load(std::shared_ptr<ModelObjectTab> tab, BaseObject& bo) {
  // The model must already be held by a shared_ptr, because Request takes a weak pointer to it.
  // The role's LoadCount is copied here so that Bind can tell whether it has changed since.
  Tab = std::move(tab);
  baseObject = &bo;
  roleLoadCount = bo.LoadCount;
  lowModel = bo.IsLowModel;
  go = GameObject::Create("mesh_" + Tab->Name);
  const ModelObjectTab& t = *Tab;

  // A part without a material path is an effect: it loads only what M2B or LowM2B names, with no
  // mesh, textures or clips.
  EffectModel = t.MatResPath.empty();
  const std::size_t textures = SizeOf(t.TexResPathList) == 0 ? 0 : lowModel ? 1 : SizeOf(t.TexResPathList);
  if (EffectModel) {
    needLoadCount = 1;
  } else {
    // The total must stand before the first request, as an answer may come within the call. The 3
    // are the bone list or template, the mesh and the material. A skinned part with 2 textures, 4
    // clips and no AnimBone needs 3 + 2 + 4 = 9 steps; its low model takes one texture, so 8. A
    // new kind of request needs its own step here.
    needLoadCount = 3 + static_cast<int32_t>(textures) + static_cast<int32_t>(SizeOf(t.AnimNameList)) +
                    (t.AnimBone.empty() ? 0 : 1);
  }
  if (!t.Skine && !t.M2B.empty()) ++needLoadCount;  // the template's instancing step

  const std::string& boneList = t.Skine && lowModel && !t.LowM2B.empty() ? t.LowM2B : t.M2B;
  Request(boneList, engine::Variant(), &ModelObject::OnBoneListOrTemplate);
  if (EffectModel) return;
  Request(lowModel && !t.MeshLowResPath.empty() ? t.MeshLowResPath : t.MeshResPath, engine::Variant(),
          &ModelObject::OnMesh);
  Request(lowModel ? kLowMaterial : t.MatResPath, engine::Variant(), &ModelObject::OnMaterial);
  // The reader guarantees a key for every texture and a path for every clip name.
  if (textures == 1 && lowModel) {
    Request((*t.TexResPathList)[0], engine::Variant("_MainTex"), &ModelObject::OnTexture);
  } else {
    for (std::size_t i = 0; i < textures; ++i)
      Request((*t.TexResPathList)[i], engine::Variant((*t.MatKeyList)[i]), &ModelObject::OnTexture);
  }
  for (std::size_t i = 0; i < SizeOf(t.AnimNameList); ++i)
    Request((*t.AnimResPathList)[i], engine::Variant(static_cast<int32_t>(i)), &ModelObject::OnClip);
  if (!t.AnimBone.empty()) Request(t.AnimBone, engine::Variant(), &ModelObject::OnAnimBone);
}

void ModelObject::Request(const std::string& path, engine::Variant context,
                          void (ModelObject::*handler)(const engine::Variant&, engine::Object*)) {
  BaseObject* bo = baseObject.get();
  // One entry per request, so a path asked for twice is also released twice by Destroy.
  if (!path.empty()) requested_.push_back(path);
  // A pending load doesn't keep the model alive, and an answer that comes after its end is
  // dropped.
  std::weak_ptr<ModelObject> weak = weak_from_this();
  auto done = AsyncLoadCallBack([weak, handler](engine::Variant ctx, engine::Object* res) {
    if (auto self = weak.lock()) ((*self).*handler)(ctx, res);
  });
  if (!bo) return done(std::move(context), nullptr);
  RolesPorts::RoleRes().LoadRoleRes(bo->RoleId(), path, bo->IsLoadNow, bo->IsCountLimitResObj, bo->IsMainPlayerLoad,
                                      bo->LoadSortDistance, false, IRoleResources::LoadRequestType::Res,
                                      std::move(context), std::move(done));
}

void ModelObject::OnBoneListOrTemplate(const engine::Variant&, engine::Object* res) {
  if (Tab->Skine) {
    if (auto* text = res ? res->As<engine::TextAsset>() : nullptr) m2b = ReadBoneList(text->text());
    return Completed();
  }
  auto* templ = res ? res->As<GameObject>() : nullptr;
  if (Tab->M2B.empty()) return Completed();
  if (!templ) {
    // No instancing step can follow: count it as done so the model still finishes.
    if (!warned_) LogManager::LogWarning("Model part \"" + Tab->Name + "\": " + Tab->M2B + " is no template; bound without it");
    warned_ = true;
    Completed();
    return Completed();
  }
  // This counts the load only. The instancing step is still open, so Bind can't run before
  // OnInstance.
  Completed();
  std::weak_ptr<ModelObject> weak = weak_from_this();
  RolesPorts::RoleRes().AddEffectInitRequest(templ, [weak](GameObject* instance) {
    auto self = weak.lock();
    if (!self) {
      if (instance) engine::Object::DestroyImmediate(instance);
      return;
    }
    self->OnInstance(instance);
  });
}

void ModelObject::OnInstance(GameObject* instance) {
  if (IsDestroy) {
    if (instance) engine::Object::DestroyImmediate(instance);
    return;
  }
  if (instance && go) {
    Transform* high = nullptr;
    Transform* low = nullptr;
    for (Transform* child : instance->transform()->children()) {
      if (child->gameObject()->name() == "h") high = child;
      if (child->gameObject()->name() == "l") low = child;
    }
    // Only a template with both an "h" and an "l" child is switched by quality; with just one of
    // them, the active flags stay as they are.
    if (high && low) {
      const bool isHigh = RolesPorts::Settings().EffectQualityHigh();
      high->gameObject()->SetActive(isHigh);
      low->gameObject()->SetActive(!isHigh);
    }
    if (BaseObject* bo = baseObject.get()) Mount(instance, *bo);
  } else if (instance) {
    engine::Object::DestroyImmediate(instance);
  }
  Completed();
}

void ModelObject::Mount(GameObject* instance, BaseObject& bo) {
  templateInstance = instance;
  instance->transform()->SetParent(go->transform(), false);
  ResetLocal(instance->transform());
  // Runs before Bind, so the role is given the instance's bones ahead of the FindBone calls made
  // there.
  bo.SaveBoneDic(instance->transform());
}

void ModelObject::OnMesh(const engine::Variant&, engine::Object* res) {
  if (auto* m = res ? res->As<engine::Mesh>() : nullptr) mesh = m;
  Completed();
}

void ModelObject::OnMaterial(const engine::Variant&, engine::Object* res) {
  if (auto* loaded = res ? res->As<engine::Material>() : nullptr) {
    // Alpha, colour and shader changes act on this copy and leave the loaded asset alone. The part
    // owns the copy, and DestroyObj destroys it.
    engine::Material* copy = engine::Object::New<engine::Material>(loaded);
    // A shader name that finds nothing keeps the loaded material's shader.
    if (engine::Shader* shader = ResourceManager::FindShader(lowModel ? kLowShader : Tab->MatShaderName))
      copy->set_shader(shader);
    // Read after the switch, since ChangeMaterial builds its variant names from this base name.
    ShaderName = copy->shader()->name();
    mat = copy;
  }
  Completed();
}

void ModelObject::OnTexture(const engine::Variant& key, engine::Object* res) {
  if (auto* t = res ? res->As<engine::Texture>() : nullptr) tex[key.ToString()] = t;
  Completed();
}

void ModelObject::OnClip(const engine::Variant& index, engine::Object* res) {
  const auto i = static_cast<std::size_t>(index.ToInt32());
  if (auto* clip = res ? res->As<AnimationClipEx>() : nullptr; clip && i < SizeOf(Tab->AnimNameList))
    animDic[(*Tab->AnimNameList)[i]] = clip;
  Completed();
}

void ModelObject::OnAnimBone(const engine::Variant&, engine::Object* res) {
  auto* templ = res ? res->As<GameObject>() : nullptr;
  BaseObject* bo = baseObject.get();
  if (templ && go && bo && !IsDestroy) Mount(engine::Instantiate(templ), *bo);
  Completed();
}

void ModelObject::Completed() {
  // The test is for equality, so Bind runs once, at the last step, and not for a count beyond it.
  if (++loadedCount == needLoadCount) Bind();
}

// --- Binding ---------------------------------------------------------------------------------

void ModelObject::Bind() {
  BaseObject* bo = baseObject.get();
  // The loads may outlast the role's need for the part: one begun at LoadCount 4 and finished at 5
  // is dropped. The requested paths stay held until Destroy.
  if (IsDestroy || !go || !bo || !bo->RoleTab || bo->IsLoading == BaseObject::LoadingType::None ||
      bo->LoadCount != roleLoadCount) {
    DestroyObj();
    return;
  }
  if (Tab->Skine)
    BindSkinned(*bo);
  else
    BindRigid(*bo);
  if (templateInstance && !animDic.empty()) AddClipPlayer(*bo);
  go->SetActive(false);
}

void ModelObject::SetTextures() {
  if (!mat) return;
  for (const auto& [key, texture] : tex) mat->SetTexture(key, texture.get());
}

void ModelObject::BindSkinned(BaseObject& bo) {
  auto* r = go->AddComponent<engine::SkinnedMeshRenderer>();
  r->sharedMesh = mesh.get();
  r->bones.reserve(m2b.size());
  // The mesh's skin weights refer to bones by index, so the order of m2b must be kept.
  for (const std::string& name : m2b) r->bones.emplace_back(bo.FindBone(name));
  SetTextures();
  if (mat) r->set_sharedMaterial(mat.get());
  if (Transform* root = bo.BoneRootTransform.get()) {
    // Without AnimBone the part follows the role's own skeleton, with Bip001 as root bone if the
    // root has such a direct child. With AnimBone it hangs on HangPoint and takes the mounted
    // instance as root bone; the table's Offset and Rotation aren't applied in this case.
    if (Tab->AnimBone.empty()) {
      go->transform()->SetParent(root, false);
      Transform* bip = nullptr;
      for (Transform* child : root->children())
        if (child->gameObject()->name() == "Bip001") bip = child;
      r->rootBone = bip ? bip : root;
    } else {
      go->transform()->SetParent(bo.FindBone(Tab->HangPoint), false);
      go->transform()->set_localRotation(engine::Quaternion::identity());
      go->transform()->set_localPosition(Vector3(0, 0, 0));
      const float s = GetModelScale();
      go->transform()->set_localScale(Vector3(s, s, s));
      if (templateInstance) r->rootBone = templateInstance->transform();
    }
  } else {
    // The skeleton is missing: bind without a root bone so the model still finishes.
    LogManager::LogWarning("Model part \"" + Tab->Name + "\": the role has no skeleton root; bound without a root bone");
    if (bo.RootTransform) go->transform()->SetParent(bo.RootTransform.get(), false);
  }
  const bool hideShadow = bo.RoleTab && bo.RoleTab->HideShadow;
  r->receiveShadows = false;
  r->shadowCastingMode = hideShadow ? engine::ShadowCastingMode::Off : engine::ShadowCastingMode::On;
  SkinRender = r;
  bo.AllSkinMeshRender.push_back(shared_from_this());
}

void ModelObject::HangOn(Transform* bone) {
  go->transform()->SetParent(bone, false);
  // If the lookup gave another bone or none, this stays false and ReloadHangPoint will try again.
  isInCurrentBone = bone && bone->gameObject()->name() == Tab->HangPoint;
  go->transform()->set_localRotation(engine::Quaternion::Euler(Tab->Rotation));
  go->transform()->set_localPosition(Tab->Offset);
  const float s = GetModelScale();
  go->transform()->set_localScale(Vector3(s, s, s));
}

void ModelObject::BindRigid(BaseObject& bo) {
  // Stays null for effect parts and for a mesh that failed to load; the part is still hung on its
  // bone and listed with the role.
  engine::MeshRenderer* r = nullptr;
  if (mesh) {
    const bool hideShadow = bo.RoleTab && bo.RoleTab->HideShadow;
    r = go->AddComponent<engine::MeshRenderer>();
    r->receiveShadows = false;
    r->shadowCastingMode = hideShadow ? engine::ShadowCastingMode::Off : engine::ShadowCastingMode::On;
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh.get());
  }
  SetTextures();
  if (mat && r) r->set_sharedMaterial(mat.get());
  HangOn(bo.FindBone(Tab->HangPoint));
  if (!Tab->IsRotationState) RolesPorts::Settings().KeepRotation(*go);
  MeshRender = r;
  bo.AllMeshRender.push_back(shared_from_this());
}

void ModelObject::AddClipPlayer(BaseObject& bo) {
  auto* player = templateInstance->AddComponent<AnimationEx>();
  player->IsRenderUpdate = false;
  player->IsBoneMask = !bo.IsMainPlayerLoad;
  // Bosses animate whether or not they are in view, while other roles depend on their renderers.
  // Bind has already checked that RoleTab exists.
  player->cullingType = bo.RoleTab->IsBoss ? AnimationEx::CullingType::AlwaysAnimate
                                           : AnimationEx::CullingType::BasedOnRenderers;
  for (const auto& [name, clip] : animDic)
    if (clip) player->AddClip(clip.get(), name);
  Animation = player;
  bo.AllAnimationMeshRender.push_back(shared_from_this());
}

// --- Release ---------------------------------------------------------------------------------

engine::Material* ModelObject::getMaterial() const { return mat.get(); }

// Mesh, textures and clips aren't destroyed here: they are loaded assets, which Destroy gives back
// by path. Bind also calls this to drop a part, so it may run twice, and the null tests allow for
// that.
void ModelObject::DestroyObj() {
  if (mat) engine::Object::DestroyImmediate(mat.get());
  if (templateInstance) engine::Object::DestroyImmediate(templateInstance.get());
  if (go) engine::Object::DestroyImmediate(go.get());
  mat = nullptr;
  templateInstance = nullptr;
  Animation = nullptr;
  SkinRender = nullptr;
  MeshRender = nullptr;
  go = nullptr;
}

void ModelObject::Destroy() {
  if (IsDestroy) return;
  // Set first, so that an instance arriving later is destroyed and a late Bind drops the part. The
  // objects go before the assets they use are released.
  IsDestroy = true;
  DestroyObj();
  IRoleResources& res = RolesPorts::RoleRes();
  for (const std::string& path : requested_) res.ReleaseRes(path, 1);
  requested_.clear();
}

// --- Operations the owner drives ---------------------------------------------------------------

float ModelObject::GetModelScale() const {
  if (!Tab || !Tab->Scale || Tab->Scale->empty()) return 1;
  const std::vector<float>& scale = *Tab->Scale;
  const BaseObject* bo = baseObject.get();
  const int32_t q = bo ? bo->Qmode : 0;
  // With scales {1, 0.8}, Qmode 1 gives 0.8, while Qmode 3 or -1 falls back to the first entry, 1.
  return q >= 0 && static_cast<std::size_t>(q) < scale.size() ? scale[static_cast<std::size_t>(q)] : scale[0];
}

void ModelObject::ReloadHangPoint() {
  BaseObject* bo = baseObject.get();
  if (isInCurrentBone || !bo || !go || !Tab) return;
  HangOn(bo->FindBone(Tab->HangPoint));
  // Overrides the result HangOn has just stored, so the move is made once, whichever bone was
  // found.
  isInCurrentBone = true;
}

void ModelObject::ChangeMaterial() {
  if (!mat) return;
  BaseObject* bo = baseObject.get();
  // Suffixes are added in a fixed order: a base name "S" with both conditions met becomes
  // "SAlphaHdr". Starting from ShaderName and not from the current shader keeps suffixes from
  // piling up and lets the part return to its base shader.
  std::string name = ShaderName;
  if (bo && bo->ChangeAlphaMaterial) name += "Alpha";
  if (bo && !bo->IsShowModel && RolesPorts::ImageEffects().HdrActive()) name += "Hdr";
  if (mat->shader()->name() != name) {
    engine::Shader* shader = ResourceManager::FindShader(name);
    if (!shader || shader->IsErrorShader()) shader = ResourceManager::FindShader(ShaderName);
    if (shader) mat->set_shader(shader);
  }
  mat->set_renderQueue(Tab && Tab->IsEffectMesh ? kEffectQueue : kOpaqueQueue);
}

void ModelObject::ChangeAlpha(float alpha) {
  if (!mat || !mat->HasProperty("_Color")) return;
  // Reads the colour first to keep the tint set by ChangeColor, which in turn keeps this alpha.
  engine::Color c = mat->GetColor("_Color");
  c.a = alpha;
  mat->SetColor("_Color", c);
}

void ModelObject::ChangeColor(float r, float g, float b) {
  if (!mat || !mat->HasProperty("_Color")) return;
  engine::Color c = mat->GetColor("_Color");
  c.r = r;
  c.g = g;
  c.b = b;
  mat->SetColor("_Color", c);
}

void ModelObject::SetLayer() {
  if (templateInstance) BaseObject::SetLayer(templateInstance->transform(), ConstDefine::Layer::Effect);
}

void ModelObject::PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                           float fcrossTime) {
  AnimationEx* player = Animation.get();
  if (!player) return;
  auto state = player->Item(name);
  // A clip that is already playing goes on untouched, so a new speed, layer or wrap mode passed
  // here has no effect on it.
  if (!state || player->IsPlaying(name)) return;
  state->time = 0;
  state->speed = speed;
  state->wrapMode = wrapmode;
  state->layer = layer;
  if (cross)
    player->CrossFade(name, fcrossTime);
  else
    player->Play(name);
}

void ModelObject::StopAnim(const std::string& name) {
  if (AnimationEx* player = Animation.get(); player && player->Item(name)) player->Stop(name);
}

void ModelObject::StopAllAnim() {
  if (AnimationEx* player = Animation.get()) player->Stop();
}

void ModelObject::Pause(bool pause) {
  if (AnimationEx* player = Animation.get()) player->set_enabled(!pause);
}

void ModelObject::DePause() {
  if (AnimationEx* player = Animation.get()) player->set_enabled(true);
}

void ModelObject::SetAnimSpeed(const std::string& name, float speed) {
  // Call this after PlayAnim, which overwrites the speed when it starts a clip.
  if (AnimationEx* player = Animation.get())
    if (auto state = player->Item(name)) state->speed = speed;
}

void ModelObject::SetAnimTime(const std::string& name, float time) {
  // A time set before PlayAnim starts the clip is lost, as PlayAnim rewinds it to 0.
  if (AnimationEx* player = Animation.get())
    if (auto state = player->Item(name)) state->time = time;
}

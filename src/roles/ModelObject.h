#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/WrapMode.h"
#include "roles/ModelObjectTab.h"

class AnimationClipEx;
class AnimationEx;
class BaseObject;
namespace engine {
class Material;
class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
class Texture;
}  // namespace engine

// One part of a role's model, built from its shared description: a skinned mesh bound to the
// owner's bones by name, a rigid mesh or an effect template hung on one bone. `Load` requests
// every resource through the role resource scheduler and counts the completions; when the last
// is in, the part binds itself and joins the owner's part lists (hidden until the owner shows
// its model), or, when the owner has moved on to another load, destroys what it made.
class ModelObject : public std::enable_shared_from_this<ModelObject> {
  MM_SHARED(ModelObject)
 public:
  static constexpr const char* kLowMaterial = "Material/low.mat";
  static constexpr const char* kLowShader = "Brasko/Monster";

  engine::Ref<BaseObject> baseObject;
  engine::Ref<engine::GameObject> go;  // "mesh_<Name>"
  std::shared_ptr<ModelObjectTab> Tab;
  engine::Ref<AnimationEx> Animation;
  engine::Ref<engine::SkinnedMeshRenderer> SkinRender;
  engine::Ref<engine::MeshRenderer> MeshRender;
  std::string ShaderName;
  bool EffectModel = false;
  bool lowModel = false;
  int32_t needLoadCount = 0;
  int32_t loadedCount = 0;
  int32_t roleLoadCount = 0;
  bool isInCurrentBone = true;
  engine::Ref<engine::Mesh> mesh;
  engine::Ref<engine::GameObject> templateInstance;
  std::vector<std::string> m2b;
  engine::Ref<engine::Material> mat;
  std::unordered_map<std::string, engine::Ref<engine::Texture>> tex;
  std::unordered_map<std::string, engine::Ref<AnimationClipEx>> animDic;
  bool IsDestroy = false;

  // The part must be held by a shared_ptr (the owner's part list) while it loads.
  void Load(std::shared_ptr<ModelObjectTab> tab, BaseObject& bo);
  // Once: destroys what the part made and releases every resource `Load` requested.
  void Destroy();
  void DestroyObj();
  engine::Material* getMaterial() const;
  // The entry of `Scale` at the owner's Q mode, else the first; 1 without a list.
  float GetModelScale() const;
  void ReloadHangPoint();
  void ChangeMaterial();
  void ChangeAlpha(float alpha);
  void ChangeColor(float r, float g, float b);
  void SetLayer();
  void PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                float fcrossTime);
  void StopAnim(const std::string& name);
  void StopAllAnim();
  void Pause(bool pause);
  void DePause();
  void SetAnimSpeed(const std::string& name, float speed);
  void SetAnimTime(const std::string& name, float time);

 private:
  void Request(const std::string& path, engine::Variant context, void (ModelObject::*handler)(const engine::Variant&, engine::Object*));
  void OnBoneListOrTemplate(const engine::Variant&, engine::Object* res);
  void OnInstance(engine::GameObject* instance);
  void OnMesh(const engine::Variant&, engine::Object* res);
  void OnMaterial(const engine::Variant&, engine::Object* res);
  void OnTexture(const engine::Variant& key, engine::Object* res);
  void OnClip(const engine::Variant& index, engine::Object* res);
  void OnAnimBone(const engine::Variant&, engine::Object* res);
  void Completed();
  void Bind();
  void BindSkinned(BaseObject& bo);
  void BindRigid(BaseObject& bo);
  void AddClipPlayer(BaseObject& bo);
  void SetTextures();
  void HangOn(engine::Transform* bone);
  void Mount(engine::GameObject* instance, BaseObject& bo);

  // Every path requested, in order, each released once by `Destroy`.
  std::vector<std::string> requested_;
  bool warned_ = false;
};

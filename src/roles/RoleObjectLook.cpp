// What the role shows of itself beside its model: the click box, the render layer, the tint
// stack, the body effect over its parts, the head display's anchor and setters, the fire trail
// and the no-shadow shaders.

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/ModelObject.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Local to this file: the constant of the same name in RoleObjectLandFly.cpp is separate, so
// changing one leaves the other as it is.
constexpr float kFootDistance = 0.3f;

}  // namespace

// --- Click box -------------------------------------------------------------------------------

void RoleObject::SetCanClickState(bool canClick) { CanClick = canClick && CanSelect; }

// The box sits on a child of its own, so SetBoxColliderSize can rotate it for a dead role without
// turning the role. It gets no size here; RefreshBoxCollider or UpateBoxColliderSize has to
// follow.
void RoleObject::CreateBoxCollider() {
  engine::GameObject* holder = engine::GameObject::Create("collider");
  engine::Transform* t = holder->transform();
  t->SetParent(RootTransform ? RootTransform.get() : transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  // The layer is taken once, at creation; a later change in what GetLayer returns does not reach
  // the holder from here.
  holder->set_layer(GetLayer());
  BoxCollider = holder->AddComponent<engine::BoxCollider>();
}

void RoleObject::RefreshBoxCollider() {
  engine::BoxCollider* box = BoxCollider.get();
  if (!box) return;
  // Any one of these conditions switches the box off, whatever CanClick says.
  const bool blocked = IsMainPlayer || IsShowModel || Disappear || NpcType == ConstDefine::NpcType::Teleport ||
                       AllHide || AllHideBegin;
  const bool enabled = !blocked && CanClick;
  box->set_enabled(enabled);
  // A disabled box keeps its old size, which is brought up to date when a refresh enables it
  // again.
  if (enabled) UpateBoxColliderSize();
}

void RoleObject::UpateBoxColliderSize() {
  const float scale = RoleScale();
  // Death is tested before riding, so a dead rider gets its own dead box and not the mount's. In
  // each case a missing table row leaves the box as it was.
  if (Dead) {
    if (!RoleTab) return;
    // The last argument carries an angle in x, which is not scaled, and a distance in y, which is.
    SetBoxColliderSize(Vector3(0, 0, 0), RoleTab->BodyRadiusDead * scale,
                       Vector2(RoleTab->DeadBoxColliderDir, RoleTab->DeadBoxColliderDistance * scale));
  } else if (IsRideHorse) {
    if (!Horse || !Horse->RoleTab) return;
    const float horseScale = Horse->RoleScale();
    // A mounted role is clicked through its mount: centre, size and scale all come from the mount.
    SetBoxColliderSize(Horse->RoleTab->ColliderCenter * horseScale, Horse->RoleTab->BodyRadius * horseScale,
                       Vector2(0, 0));
  } else {
    if (!RoleTab) return;
    SetBoxColliderSize(RoleTab->ColliderCenter * scale, RoleTab->BodyRadius * scale, Vector2(0, 0));
  }
}

void RoleObject::SetBoxColliderSize(Vector3 center, Vector3 size, Vector2 dead) {
  engine::BoxCollider* box = BoxCollider.get();
  if (!box) return;
  engine::Transform* t = box->transform();
  // A non-zero vector selects the dead layout. The living cases pass (0, 0), and a dead role whose
  // table has both values at zero also takes the other branch.
  if (dead.sqrMagnitude() > 0.0001f) {
    t->set_localRotation(engine::Quaternion::AngleAxis(dead.x, Vector3(0, 1, 0)));
    // The centre is local to the rotated holder, so the distance swings round the role with the
    // angle. A height of 2 and a distance of 1.5 give (0, 1, 1.5).
    box->center = Vector3(0, size.y * 0.5f, dead.y);
  } else {
    // The given centre marks the bottom of the box, so half the height is added: centre y 0 and
    // height 2 give 1, and the box spans 0 to 2.
    box->center = center + Vector3(0, size.y * 0.5f, 0);
    t->set_localRotation(engine::Quaternion::identity());
  }
  box->size = size;
  t->set_localScale(Vector3(1, 1, 1));
}

// --- Layer -----------------------------------------------------------------------------------

int32_t RoleObject::GetLayer() const {
  // Tested first, so a role placed on the UI layer stays there whether it is a player, a mount or
  // a monster.
  if (gameObject() && gameObject()->layer() == ConstDefine::Layer::UI) return ConstDefine::Layer::UI;
  if (IsPlayer || IsHorse) return ConstDefine::Layer::Player;
  if (NpcType == ConstDefine::NpcType::Monster)
    return monsterTab && monsterTab->Quality == 4 ? ConstDefine::Layer::Player : ConstDefine::Layer::Monster;
  return ConstDefine::Layer::Npc;
}

// --- Tints -----------------------------------------------------------------------------------

void RoleObject::ApplyColor(Vector3 color) {
  for (const auto& part : AllSkinMeshRender)
    if (part) part->ChangeColor(color.x, color.y, color.z);
  for (const auto& part : AllMeshRender)
    if (part) part->ChangeColor(color.x, color.y, color.z);
}

int32_t RoleObject::AddColor(Vector3 color) {
  // Ids grow towards the top of the stack, so they are unique within it. After 1, 2, 3, removing 2
  // makes the next id 4, but removing 3 gives 3 out again; a holder should therefore remove its id
  // once and then forget it.
  const int32_t id = colorStack.empty() ? 1 : colorStack.back()->id + 1;
  auto entry = std::make_shared<IDColor>();
  entry->id = id;
  entry->color = color;
  colorStack.push_back(std::move(entry));
  ApplyColor(color);
  return id;
}

void RoleObject::RemoveColor(int32_t id) {
  for (auto it = colorStack.begin(); it != colorStack.end(); ++it)
    if (*it && (*it)->id == id) {
      colorStack.erase(it);
      break;
    }
  // Colours do not blend; the topmost one wins. Removing a lower entry repaints the same top
  // colour, and an empty stack goes back to white. An unknown id removes nothing but still
  // repaints.
  ApplyColor(colorStack.empty() || !colorStack.back() ? Vector3(1, 1, 1) : colorStack.back()->color);
}

// --- Body effect -----------------------------------------------------------------------------

void RoleObject::ShowBodyEffect(bool active) {
  // Players always pass. Other roles need a monster row that does not hide the gather effect.
  if (!IsPlayer && (!monsterTab || monsterTab->HideGatherEffect)) return;
  // Recorded before the loading check, so the wish is kept even when the model is not ready and
  // nothing is built.
  showEffect = active;
  if (IsLoading != LoadingType::Finish) return;
  for (const engine::Ref<engine::GameObject>& effect : BodyEffectList)
    if (effect) engine::Object::DestroyImmediate(effect.get());
  BodyEffectList.clear();
  // A later call supersedes a template still on its way.
  const int32_t ticket = ++bodyEffectTicket_;
  // The ticket has already moved on, so hiding also cancels a pending show: a show takes ticket 5,
  // the hide makes it 6, and the template that arrives carrying 5 is dropped.
  if (!active || Disappear) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return;
  // The load may finish after the role is gone, so the callback holds a Ref and tests it instead
  // of capturing this.
  engine::Ref<RoleObject> self(this);
  rm->Load(ConstDefine::ResourcePaht::BodyEffectPath, LoadCachType::Obj, LoadModelType::None, false, false,
           engine::Variant(), AsyncLoadCallBack([self, ticket](engine::Variant, engine::Object* asset) {
             RoleObject* ro = self.get();
             auto* templ = asset ? asset->As<engine::GameObject>() : nullptr;
             // Loading may have started again since the request, in which case the part lists are
             // not ready to be used.
             if (!ro || !templ || ro->IsLoading != LoadingType::Finish || ticket != ro->bodyEffectTicket_) return;
             auto bind = [&](const ModelList& parts, bool skinned) {
               for (const auto& part : parts) {
                 // The particles are emitted from the part's mesh, so a part without a mesh or an
                 // object gets no effect.
                 if (!part || !part->go || !part->mesh) continue;
                 engine::GameObject* effect = engine::Instantiate(templ);
                 ro->SetBodyEffectMesh(effect, part->go.get(), *part, skinned);
                 ro->BodyEffectList.emplace_back(effect);
               }
             };
             bind(ro->AllMeshRender, false);
             bind(ro->AllSkinMeshRender, true);
           }));
}

void RoleObject::SetBodyEffectMesh(engine::GameObject* effect, engine::GameObject* meshobj, ModelObject& part,
                                   bool skinned) {
  if (!effect || !meshobj) return;
  engine::Transform* t = effect->transform();
  // Parented without keeping the world placement and then zeroed, so the effect lines up exactly
  // with the part.
  t->SetParent(meshobj->transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  // The particle system is expected on the first child. Without it the effect stays attached but
  // is not bound to the mesh.
  if (t->childCount() == 0) return;
  engine::GameObject* first = t->GetChild(0)->gameObject();
  auto* particles = first->GetComponent<engine::ParticleSystem>();
  if (!particles) return;
  // Taken by reference, so the assignments below change the particle system itself and not a copy.
  engine::ParticleShapeModule& shape = particles->shape();
  // A skinned part emits from its renderer, so the particles follow the animated pose instead of
  // the mesh's rest pose.
  if (skinned && part.SkinRender) {
    shape.shapeType = engine::ParticleSystemShapeType::SkinnedMeshRenderer;
    shape.skinnedMeshRenderer = part.SkinRender.get();
  }
  shape.mesh = part.mesh.get();
  first->set_layer(ConstDefine::Layer::EffectBlend);
}

// --- Head display ----------------------------------------------------------------------------

Vector3 RoleObject::GetHeadNamePos() const {
  // Until the model is loaded the height comes from the table: HeadNameHeight 2 at scale 1.5 gives
  // 3. Without a table row the bone lookup below decides.
  if (RoleTab && IsLoading != LoadingType::Finish) return Vector3(0, 1, 0) * (RoleTab->HeadNameHeight * RoleScale());
  return ReGetHeadNamePos();
}

Vector3 RoleObject::ReGetHeadNamePos() const {
  if (IsLoading == LoadingType::None) return Vector3(0, 0, 0);
  const float scale = RoleScale();
  auto it = boneDic.find("Bip001");
  engine::Transform* bone = it == boneDic.end() ? nullptr : it->second.get();
  if (bone) {
    // Brought into the role's own space, so the result is an offset from the role like the
    // table-based heights.
    const Vector3 local = transform()->InverseTransformPoint(bone->position());
    if (Dead) return local + Vector3(0, 1, 0) * (BodyRadius() * 0.5f * scale);
    if (!RoleTab) return Vector3(0, 0, 0);
    // Half the scaled body height plus a fixed 0.5 that does not scale: bone at 1, body height 2
    // and scale 1.5 give 1 + 1.5 + 0.5 = 3.
    return local + Vector3(0, 1, 0) * (RoleTab->BodyRadius.y * 0.5f * scale + 0.5f);
  }
  if (!RoleTab) return Vector3(0, 0, 0);
  return Vector3(0, 1, 0) * (RoleTab->HeadNameHeight * scale);
}

Vector3 RoleObject::GetHeadNameObjPos() const {
  if (engine::Component* headName = HeadNameObj.get()) return RolesPorts::HeadNames().GetRootPos(*headName);
  return GetHeadNamePos();
}

void RoleObject::ShowGatherFlag(int32_t type) {
  engine::Component* headName = HeadNameObj.get();
  if (!headName) return;
  // The name shows only for a type above 0; the flag setter still gets 0 or less, so it can react
  // to that too.
  RolesPorts::HeadNames().SetShowName(*headName, type > 0);
  RolesPorts::HeadNames().SetShowGatherFlag(*headName, type);
}

void RoleObject::SetTimer(float time) {
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetTimer(*headName, time);
}

void RoleObject::SetShowName(bool show) {
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetShowName(*headName, show);
}

void RoleObject::SetShowNameText(bool show) {
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetShowNameText(*headName, show);
}

void RoleObject::ShowCamp(int32_t side) {
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetShowCampFlag(*headName, side);
}

void RoleObject::SetTitle(const std::string& path, const std::string& text, int32_t style, bool force) {
  if (engine::Component* headName = HeadNameObj.get())
    RolesPorts::HeadNames().SetTitle(*headName, path, text, style, force);
}

void RoleObject::SetTeamMark(const std::string& path) {
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetTeamMark(*headName, path);
}

void RoleObject::SetNpcQuestType(int32_t type) {
  // SetQuestState is passed only the head display, so the type is stored first. It is also kept
  // when there is no display yet.
  NpcQuestType = type;
  if (engine::Component* headName = HeadNameObj.get()) RolesPorts::HeadNames().SetQuestState(*headName);
}

// --- Fire trail and shaders ------------------------------------------------------------------

void RoleObject::DestroyFireTrail() {
  // The field and the step listeners are cleared before the trail is destroyed, so no step can be
  // sent to it meanwhile. Clear drops every listener of this event, not just the one SetFireEffect
  // added.
  engine::Component* trail = fireTrail_.get();
  fireTrail_ = nullptr;
  OnFootFireStep.Clear();
  if (trail) engine::Object::DestroyImmediate(trail);
}

void RoleObject::SetFireEffect(bool bState, const std::string& strPath) {
  if (!IsMainPlayer) return;
  // The old trail goes even when a new one is wanted, so a repeated call replaces it and a failed
  // creation leaves none.
  DestroyFireTrail();
  if (!bState) return;
  engine::Component* trail = RolesPorts::Footprints().AddFireTrail(*this, strPath, kFootDistance);
  fireTrail_ = trail;
  if (!trail) return;
  engine::Ref<engine::Component> ref(trail);
  OnFootFireStep += [ref](bool left) {
    if (engine::Component* t = ref.get()) RolesPorts::Footprints().OnAddStep(*t, left);
  };
}

void RoleObject::SetUnShadowCaster() {
  static const std::pair<const char*, const char*> kSwaps[] = {
      {"Vendrake/NormalSpecular", "Vendrake/NormalSpecular_UnShadowCaster"},
      {"Brasko/Monster", "Brasko/Monster_UnShaderCaster"},
  };
  for (const auto& part : AllModel) {
    engine::Material* mat = part ? part->getMaterial() : nullptr;
    if (!mat || !mat->shader()) continue;
    const std::string& current = mat->shader()->name();
    for (const auto& [from, to] : kSwaps) {
      // Names must match in full. A replaced shader's name is not among the sources, so calling
      // this again changes nothing.
      if (current != from) continue;
      // When the replacement cannot be found the material keeps its current shader.
      if (engine::Shader* replacement = ResourceManager::FindShader(to)) mat->set_shader(replacement);
      break;
    }
  }
}

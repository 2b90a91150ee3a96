// The flat parts of a head display (HP bar, camp flag, boss, rank and quest icons, countdown,
// combo and energy bars), its title effect, team mark and gather flag, the layout pass that
// stacks them around the text block, their per-frame updates and their release.
#include <algorithm>
#include <cmath>

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "hud/HudPorts.h"
#include "net/NetWorkManager.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using P = ConstDefine::ResourcePaht;

namespace {

constexpr const char* kHpShader = "Brasko/RoleHp";
constexpr const char* kTextureShader = "Brasko/Texture";
constexpr const char* kIconShader = "Brasko/RoleIcon";
constexpr const char* kComboShader = "Brasko/RoleEnery";
constexpr const char* kEnergyShader = "Brasko/RoleDKEnery";
constexpr const char* kTimerTexture = "GUIResource/UITexture/HeadName/timer.png";
// World-unit space added above the HP bar, before the text block. The combo and energy bars stack
// without a gap.
constexpr float kBarGap = 0.04f;
// The energy value of one full slot. UpdateDkEnergyPoint multiplies its results by 0.0001, so a
// full slot reaches the shader as 1.
constexpr float kFullEnergy = 10000;
// The digit texture holds the digits 0 to 9 in ten columns; two digits show at most 99.
constexpr int32_t kMostTimerCount = 99;
// Shader property and resource path of each combo texture. Loading, the check that all have
// arrived and the release walk this one table, so the three stay in step when an entry changes.
constexpr const char* kComboTextures[3][2] = {{"_BackTex", P::ComboPointBackTexture},
                                              {"_FrontTex", P::ComboPointFrontTexture},
                                              {"_EneryTex", P::ComboPointEneryTexture}};

// Resets the local transform after the parent is set, so a position, scale or rotation that a
// loaded object came with does not carry over. A caller that wants another position must set it
// after this call.
void Place(engine::Transform* t, engine::Transform* parent) {
  t->SetParent(parent, false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
}

// Does nothing for a quad whose object was not created, which lets LayoutParts place optional
// parts without testing each one.
void SetPosition(const HeadQuad& q, const Vector3& p) {
  if (GameObject* go = q.obj.get()) go->transform()->set_localPosition(p);
}

// Compares with the object's own flag, not with that of its parents, and skips the call when
// nothing changes. This keeps repeated layout passes from switching objects for no reason.
void SetActive(GameObject* go, bool active) {
  if (go && go->activeSelf() != active) go->SetActive(active);
}

// BuildQuad creates the mesh and the material as objects of their own, so they are destroyed here
// by hand; the game object is left to the caller. The cleared references make a second call
// harmless and make the late texture callbacks, which test the material first, do nothing.
void DestroyQuadAssets(HeadQuad& q) {
  if (q.mesh.get()) engine::Object::Destroy(q.mesh.get());
  if (q.material.get()) engine::Object::Destroy(q.material.get());
  q.mesh = nullptr;
  q.material = nullptr;
}

// Types count from 1, so type 1 reads entry 0. Zero, negative and too large types give the static
// empty string, which outlives the call and so can be returned by reference.
const std::string& GatherFlagPath(int32_t type) {
  static const std::string none;
  const std::vector<std::string>& table = P::NpcGear;
  return type >= 1 && type <= static_cast<int32_t>(table.size()) ? table[static_cast<std::size_t>(type - 1)] : none;
}

}  // namespace

// ---- quads -----------------------------------------------------------------------------------

GameObject* HeadName::BuildQuad(HeadQuad& q, const char* name, const char* shader) {
  // Common start of the flat parts: object under Root, empty mesh, own material, no shadows. The
  // caller must fill the mesh afterwards, since nothing is uploaded here.
  GameObject* go = GameObject::Create(name);
  Place(go->transform(), Root.get());
  BaseObject::SetLayer(go->transform(), GetRoleObjectLayer());
  q.obj = go;
  q.mesh = engine::Object::New<engine::Mesh>();
  q.filter = go->AddComponent<engine::MeshFilter>();
  q.filter->set_sharedMesh(q.mesh.get());
  q.material = engine::Object::New<engine::Material>(ResourceManager::FindShader(shader));
  q.render = go->AddComponent<engine::MeshRenderer>();
  q.render->set_sharedMaterial(q.material.get());
  q.render->receiveShadows = false;
  q.render->shadowCastingMode = engine::ShadowCastingMode::Off;
  // These lists are members shared by the mesh builds of the display. They are emptied here so
  // that the caller starts clean; their content is only good until the next build.
  vertex.clear();
  triangle.clear();
  uvList.clear();
  uvList2.clear();
  color.clear();
  return go;
}

// The origin lies in the middle of the bottom edge: a width of 2 gives x from -1 to 1, and y runs
// from 0 to the height. LayoutParts relies on this when it stacks parts by their lower edge.
// Vertices go bottom left, bottom right, top left, top right, and the texture coordinates follow
// the same order.
void HeadName::UploadRectangle(HeadQuad& q, float width, float height, float z, bool secondUv) {
  const float w = width / 2;
  vertex.assign({Vector3(-w, 0, z), Vector3(w, 0, z), Vector3(-w, height, z), Vector3(w, height, z)});
  uvList.assign({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
  triangle.assign({0, 2, 1, 1, 2, 3});
  q.mesh->set_vertices(vertex);
  q.mesh->set_uv(uvList);
  if (secondUv) {
    uvList2.assign(4, Vector2(0, 0));
    q.mesh->set_uv2(uvList2);
  }
  q.mesh->SetTriangles(triangle, 0);
}

// Sets only the textures that do not depend on the role. The front texture comes from SetHpTexture
// and the fill from UpdateHp, so both have to run before the bar shows real values.
GameObject* HeadName::CreateHpMesh() {
  GameObject* go = BuildQuad(HpBar, "hp", kHpShader);
  UploadRectangle(HpBar, HpAsp * HpHeightWorld, HpHeightWorld, 0, false);
  if (HeadNameManager* m = HeadNameManager::Instance.get()) {
    HpBar.material->SetTexture("_ShieldTex", m->HpSheild.get());
    HpBar.material->SetTexture("_BackTex", m->HpBack.get());
  }
  return go;
}

// The vertices sit at z -0.01, slightly off the plane of the bars, as do those of the boss and
// rank icons. The texture is set apart from this, by SetCampIcon.
GameObject* HeadName::CreateCampMesh() {
  GameObject* go = BuildQuad(Camp, "camp", kTextureShader);
  UploadRectangle(Camp, CampIconSize, CampIconSize, -0.01f, false);
  return go;
}

GameObject* HeadName::CreateBossIconMesh() {
  GameObject* go = BuildQuad(BossIcon, "boss_icon", kTextureShader);
  UploadRectangle(BossIcon, BossIconSize, BossIconSize, -0.01f, false);
  return go;
}

// The quad has no texture yet. SetMilitaryRankIcon requests it by path, and it arrives through a
// callback.
GameObject* HeadName::CreateMilitaryRankIconMesh() {
  GameObject* go = BuildQuad(MilitaryRankIcon, "MilitaryRank_icon", kTextureShader);
  UploadRectangle(MilitaryRankIcon, MilitaryRankIconSize, MilitaryRankIconSize, -0.01f, false);
  return go;
}

GameObject* HeadName::CreateQuestMesh() {
  GameObject* go = BuildQuad(Quest, "quest", kIconShader);
  UploadRectangle(Quest, IconSizeWorld, IconSizeWorld, 0, false);
  go->SetActive(false);
  return go;
}

// Two digits side by side that meet at x = 0. Each has four vertices of its own, even on the
// shared edge, because the two need different texture coordinates there: 0 to 3 are the tens, 4 to
// 7 the units. Within a digit the order is bottom left, top left, top right, bottom right, and
// UpdateTimer writes its coordinates in that order.
GameObject* HeadName::CreateTimerMesh() {
  GameObject* go = BuildQuad(Timer, "Timer", kIconShader);
  const float w = TimerWidthWorld / 2, h = TimerHeightWorld;
  vertex.assign({Vector3(-w, 0, 0), Vector3(-w, h, 0), Vector3(0, h, 0), Vector3(0, 0, 0), Vector3(0, 0, 0),
                 Vector3(0, h, 0), Vector3(w, h, 0), Vector3(w, 0, 0)});
  uvList.assign(8, Vector2(0, 0));
  triangle.assign({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
  Timer.mesh->set_vertices(vertex);
  Timer.mesh->set_uv(uvList);
  Timer.mesh->SetTriangles(triangle, 0);
  go->SetActive(false);
  // The texture may arrive after ReleaseParts has dropped the material, hence the test.
  LoadTexture(kTimerTexture, true, [](HeadName& d, engine::Texture* t) {
    if (d.Timer.material.get()) d.Timer.material->set_mainTexture(t);
  });
  return go;
}

// The type picks half of the texture's height through _UV: type 1 gives an offset of 0, type 2 an
// offset of 0.5, both with a height of 0.5.
GameObject* HeadName::CreateComboMesh(int32_t type) {
  GameObject* go = BuildQuad(Combo, "combo", kComboShader);
  UploadRectangle(Combo, ComboAsp * ComboHeightWorld, ComboHeightWorld, 0, true);
  // The renderer is switched off rather than the object, because LayoutParts switches the object
  // by ShowCombo. The bar is drawn only when both agree, so a layout pass cannot reveal it before
  // its textures are there.
  Combo.render->set_enabled(false);
  // Tells ReleaseParts that the combo textures were requested and have to be released.
  HasCombo = true;
  Combo.material->SetVector("_UV", Vector4(0, static_cast<float>(type - 1) * 0.5f, 1, 0.5f));
  for (const auto& [property, path] : kComboTextures) {
    const std::string name = property;
    LoadTexture(path, true, [name](HeadName& d, engine::Texture* t) { d.OnComboTexture(name, t); });
  }
  return go;
}

// Textures can arrive in any order. Each arrival checks the whole table again, so the last one
// turns the renderer on; if one load brings no texture, the bar stays hidden.
void HeadName::OnComboTexture(const std::string& property, engine::Texture* texture) {
  if (!Combo.material.get()) return;
  Combo.material->SetTexture(property, texture);
  bool all = true;
  for (const auto& [name, path] : kComboTextures) all = all && Combo.material->GetTexture(name) != nullptr;
  if (all && Combo.render.get()) Combo.render->set_enabled(true);
}

GameObject* HeadName::CreateDKEenegyMesh() {
  GameObject* go = BuildQuad(DkEnergy, "combo", kEnergyShader);
  UploadRectangle(DkEnergy, DkEnergyAsp * DkEnergyHeightWorld, DkEnergyHeightWorld, 0, false);
  // Hidden until its single texture arrives, by the same split between renderer and object as in
  // the combo bar.
  DkEnergy.render->set_enabled(false);
  HasDkEnergy = true;
  LoadTexture(P::DkEnergyPointTexture, true, [](HeadName& d, engine::Texture* t) {
    if (!d.DkEnergy.material.get()) return;
    d.DkEnergy.material->SetTexture("_Tex", t);
    if (d.DkEnergy.render.get()) d.DkEnergy.render->set_enabled(true);
  });
  // The array must exist before the load starts, because the callback fills it and gives up when
  // it is absent. ReleaseParts resets it, so an effect that arrives after the release is ignored.
  DKEnergyEffect.emplace();
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return go;
  engine::Ref<HeadName> self(this);
  resources->Load(P::DkEnergyFullEffect, true, engine::Variant(),
                  AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    HeadName* d = self.get();
                    auto* effect = dynamic_cast<GameObject*>(asset);
                    if (!d || !effect || !d->DKEnergyEffect || !d->DkEnergy.obj.get()) return;
                    // One copy for each energy slot; the index is the one UpdateDkEnergyPoint
                    // uses. The copies stand at x = -0.45, 0 and 0.45 and stay inactive until
                    // their slot fills up. The position is set after Place, which would otherwise
                    // put it back to zero.
                    for (std::size_t i = 0; i < 3; ++i) {
                      GameObject* copy = engine::Instantiate(effect);
                      if (!copy) continue;
                      Place(copy->transform(), d->DkEnergy.obj->transform());
                      copy->transform()->set_localPosition(Vector3(-0.45f + 0.45f * static_cast<float>(i), 0, 0));
                      copy->SetActive(false);
                      (*d->DKEnergyEffect)[i] = copy;
                    }
                  }));
  return go;
}

// The callback holds the display through a Ref and runs the arrival only if that still yields an
// object, so arrivals get a live display as their argument and need no captured this. The texture
// can be null when the asset is absent or of another type. Without a resource manager the arrival
// never runs.
void HeadName::LoadTexture(const std::string& path, bool cache, TextureArrival arrival) {
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  engine::Ref<HeadName> self(this);
  resources->Load(path, cache, engine::Variant(), AsyncLoadCallBack([self, arrival](engine::Variant, engine::Object* asset) {
                    if (HeadName* d = self.get()) arrival(*d, dynamic_cast<engine::Texture*>(asset));
                  }));
}

// ---- texture setters -------------------------------------------------------------------------

void HeadName::SetHpTexture() {
  // Has no effect before CreateHpMesh has made the material, and must be called again whenever
  // IsShowEnemyHp changes.
  HeadNameManager* m = HeadNameManager::Instance.get();
  if (!HpBar.material.get() || !m) return;
  HpBar.material->SetTexture("_FrontTex", IsShowEnemyHp ? m->HpEnemy.get() : m->HpFriend.get());
}

void HeadName::SetCampIcon() {
  HeadNameManager* m = HeadNameManager::Instance.get();
  if (!Camp.material.get() || !m) return;
  // Values other than 1 and 2 leave the current texture in place.
  if (ShowCampFlagObj == 1) Camp.material->set_mainTexture(m->Camp1.get());
  else if (ShowCampFlagObj == 2) Camp.material->set_mainTexture(m->Camp2.get());
}

void HeadName::SetBossIcon() {
  HeadNameManager* m = HeadNameManager::Instance.get();
  if (!BossIcon.material.get() || !m) return;
  if (BossIconType == 1) BossIcon.material->set_mainTexture(m->HardMonsterIcon.get());
  else if (BossIconType == 2) BossIcon.material->set_mainTexture(m->BossIcon.get());
  else if (BossIconType == 3) BossIcon.material->set_mainTexture(m->WorldBossIcon.get());
}

void HeadName::SetQuestIcon() {
  HeadNameManager* m = HeadNameManager::Instance.get();
  RoleObject* r = roleObject.get();
  if (!Quest.obj.get() || !Quest.material.get() || !m || !r) return;
  // The role's quest code is copied only once the quad, the manager and the role are all present.
  // Code 0 hides the icon, codes 1 to 4 change nothing but the texture, and other codes are
  // ignored.
  QuestIconType = r->NpcQuestType;
  switch (QuestIconType) {
    case 0: Quest.obj->SetActive(false); break;
    case 1: Quest.material->set_mainTexture(m->NpcIconAccept.get()); break;
    case 2: Quest.material->set_mainTexture(m->NpcIconFinish.get()); break;
    case 3: Quest.material->set_mainTexture(m->NpcIconFinishGrey.get()); break;
    case 4: Quest.material->set_mainTexture(m->NpcIconAcceptRed.get()); break;
    default: break;
  }
}

void HeadName::SetMilitaryRankIcon() {
  if (!MilitaryRankIcon.material.get()) return;
  LastMilitaryRankIconPath = MilitaryRankIconPath;
  // The callback keeps its own copy of the path, to compare with the member when the texture
  // arrives. If A is requested and then B, a late A no longer matches and cannot replace B.
  const std::string wanted = MilitaryRankIconPath;
  LoadTexture(wanted, false, [wanted](HeadName& d, engine::Texture* t) { d.OnMilitaryRankTexture(wanted, t); });
}

void HeadName::OnMilitaryRankTexture(const std::string& path, engine::Texture* texture) {
  // A texture for a path no longer wanted is dropped.
  if (path != MilitaryRankIconPath || !MilitaryRankIcon.material.get() || !texture) return;
  MilitaryRankIcon.material->set_mainTexture(texture);
}

void HeadName::DestroyMilitaryRankIcon() {
  // The mesh and material must go before the struct is reset, since the reset drops the only
  // references used here to reach them. With both paths cleared, LayoutParts skips the icon.
  DestroyQuadAssets(MilitaryRankIcon);
  if (MilitaryRankIcon.obj.get()) engine::Object::DestroyImmediate(MilitaryRankIcon.obj.get());
  MilitaryRankIcon = {};
  LastMilitaryRankIconPath.clear();
  MilitaryRankIconPath.clear();
}

// ---- title effect, gather flag, team mark ------------------------------------------------------

void HeadName::LoadTitle() {
  // A repeated call with the same path returns at once. Otherwise the old effect goes back before
  // the new one is requested, and an empty path just removes the title.
  if (LastTitlePath == TitlePath) return;
  TitleEffect.GiveBack();
  LastTitlePath = TitlePath;
  if (TitlePath.empty()) return;
  engine::Ref<HeadName> self(this);
  TitleEffect.Request(TitlePath, [self](GameObject& fx) {
    HeadName* d = self.get();
    // The role or the title parent can be gone by the time the effect arrives. The return value
    // tells the holder whether the effect was attached.
    if (!d || !d->roleObject.get() || !d->TitleParent.get()) return false;
    fx.SetActive(true);
    Place(fx.transform(), d->TitleParent.get());
    BaseObject::SetLayer(fx.transform(), ConstDefine::Layer::Player);
    return true;
  });
}

void HeadName::SetShowGatherFlag(int32_t type) {
  // The current effect is given back even when the type stays the same, so each call starts from
  // nothing. Type 0 removes the flag.
  GatherFlagEffect.GiveBack();
  GatherFlagType = type;
  // Only the first type has an effect.
  if (const std::string& path = GatherFlagPath(type); type > 0 && !path.empty()) {
    engine::Ref<HeadName> self(this);
    GatherFlagEffect.Request(path, [self](GameObject& fx) {
      HeadName* d = self.get();
      RoleObject* r = d ? d->roleObject.get() : nullptr;
      if (!r || !d->GatherFlagParent.get()) return false;
      HudPorts::GatherFlags().Add(fx, r->UserId);
      Place(fx.transform(), d->GatherFlagParent.get());
      BaseObject::SetLayer(fx.transform(), r->GetLayer());
      return true;
    });
  }
  // Runs for type 0 as well, because LayoutParts moves the flag's parent only while GatherFlagType
  // is above 0.
  MarkDirty();
}

void HeadName::UpdateTeamMarkState() {
  // LoadTeamMark records the new path, so this comparison has to come before it. While the mark is
  // hidden and has no holder yet, the method returns without recording anything, and a later call
  // with the mark shown still sees a difference and creates the holder.
  if (m_strLastTeamMarkPath == TeamMarkPath) return;
  if (!TeamMarkObj.get() && m_bShowTeamTittle && Root.get()) {
    GameObject* go = GameObject::Create("TeamMark");
    Place(go->transform(), Root.get());
    TeamMarkObj = go;
  }
  if (!TeamMarkObj.get()) return;
  TeamMarkObj->SetActive(m_bShowTeamTittle);
  LoadTeamMark();
  ReBuildTextMesh();
}

void HeadName::LoadTeamMark() {
  if (m_strLastTeamMarkPath == TeamMarkPath) return;
  m_strLastTeamMarkPath = TeamMarkPath;
  engine::Transform* holder = TeamMarkObj.get() ? TeamMarkObj->transform() : nullptr;
  // The old mark is destroyed at once, so it is off the holder before its replacement can arrive.
  if (holder && holder->childCount() > 0) engine::Object::DestroyImmediate(holder->GetChild(0)->gameObject());
  ResourceManager* resources = ResourceManager::Instance.get();
  if (TeamMarkPath.empty() || !resources) return;
  engine::Ref<HeadName> self(this);
  // Kept by value so that a mark whose path has been replaced in the meantime is dropped on
  // arrival.
  const std::string path = TeamMarkPath;
  resources->Load(path, false, engine::Variant(), AsyncLoadCallBack([self, path](engine::Variant, engine::Object* asset) {
                    HeadName* d = self.get();
                    auto* source = dynamic_cast<GameObject*>(asset);
                    if (!d || !source || !d->TeamMarkObj.get() || path != d->TeamMarkPath) return;
                    GameObject* mark = engine::Instantiate(source);
                    if (mark) Place(mark->transform(), d->TeamMarkObj->transform());
                  }));
}

// ---- layout ------------------------------------------------------------------------------------

void HeadName::LayoutParts(float h) {
  // Stacks the parts upwards from Root. y is the lower edge of the next part and h the height of
  // the text block; a hidden part adds nothing. With only the HP bar shown and a bar height of
  // 0.1, the text starts at 0.1 + 0.04 = 0.14.
  HeadNameManager* m = HeadNameManager::Instance.get();
  float y = 0;
  if (Combo.obj.get()) {
    if (ShowCombo) {
      SetPosition(Combo, Vector3(0, 0, 0));
      y = ComboHeightWorld;
    }
    // Outside the inner test, so that this call also hides the bar when ShowCombo is off.
    SetActive(Combo.obj.get(), ShowCombo);
  }
  if (DkEnergy.obj.get()) {
    if (ShowDkEnergy) {
      SetPosition(DkEnergy, Vector3(0, y, 0));
      y += DkEnergyHeightWorld;
    }
    SetActive(DkEnergy.obj.get(), ShowDkEnergy);
  }
  if (HpBar.obj.get() && ShowHp) {
    SetPosition(HpBar, Vector3(0, y, 0));
    y += HpHeightWorld + kBarGap;
  }
  if (TextObj.get() && ShowNameText) TextObj->transform()->set_localPosition(Vector3(0, y, 0));
  // The icons stand to the left of the centred name. With a NameWidth of 1, the boss icon is at x
  // = -0.65, the rank icon at -0.725 and the camp flag at -0.625, before the manager's offsets are
  // added.
  const float half = NameWidth / 2;
  const Vector3 bossOffset = m ? m->BossIconOffset : Vector3(0, 0, 0);
  const Vector3 rankOffset = m ? m->MilitaryRankIconOffset : Vector3(0, 0, 0);
  const Vector3 campOffset = m ? m->CampIconOffset : Vector3(0, 0, 0);
  if (BossIconType > 0 && BossIcon.obj.get() && ShowNameText) {
    SetActive(BossIcon.obj.get(), ShowName);
    SetPosition(BossIcon, Vector3(-half - 0.15f, y, 0) + bossOffset);
  }
  // Moves the camp flag left by one rank icon, but only when the rank icon was placed in this
  // pass. The rank icon therefore has to be handled first.
  float shift = 0;
  if (!MilitaryRankIconPath.empty() && MilitaryRankIcon.obj.get() && ShowNameText) {
    SetActive(MilitaryRankIcon.obj.get(), ShowName);
    SetPosition(MilitaryRankIcon, Vector3(-half - 0.225f, y, 0) + rankOffset);
    shift = MilitaryRankIconSize;
  }
  if (ShowCampFlagObj > 0 && Camp.obj.get() && ShowNameText) {
    SetActive(Camp.obj.get(), ShowName);
    SetPosition(Camp, Vector3(-half - 0.125f - shift, y, 0) + campOffset);
  }
  // The upper edge of the text block, shared by the quest icon, title, team mark and gather flag.
  // The countdown goes one unit higher.
  const Vector3 top(0, y + h, 0);
  SetPosition(Quest, top);
  if (TitleParent.get() && CanShow(3)) TitleParent->set_localPosition(top);
  if (TeamMarkObj.get()) TeamMarkObj->transform()->set_localPosition(top);
  if (GatherFlagParent.get() && GatherFlagType > 0) GatherFlagParent->set_localPosition(top);
  if (Timer.obj.get() && engine::Time::time() < TimerEnd) SetPosition(Timer, Vector3(0, y + h + 1, 0));
}

// ---- per-frame updates -------------------------------------------------------------------------

void HeadName::UpdateHp() {
  RoleObject* r = roleObject.get();
  if (!HpBar.material.get() || !r || r->MaxHp < 1 || !ShowHp) return;
  const float hp = static_cast<float>(r->Hp), s = static_cast<float>(r->ShieldHp);
  const float max = static_cast<float>(r->MaxHp);
  // The bar stands for whichever is larger, maximum HP or HP plus shield, so the two parts never
  // add up to more than 1. With a maximum of 100, HP 80 and shield 10 give 0.8 and 0.1; HP 80 and
  // shield 50 are divided by 130 and give about 0.62 and 0.38. The test for MaxHp below 1 keeps
  // the divisor above zero.
  const float whole = hp + s > max ? hp + s : max;
  HpBar.material->SetFloat("_Hp", hp / whole);
  HpBar.material->SetFloat("_Shield", s / whole);
}

void HeadName::UpdateTimer() {
  GameObject* go = Timer.obj.get();
  if (!go) return;
  const float now = engine::Time::time();
  if (now >= TimerEnd) {
    SetActive(go, false);
    return;
  }
  // Rounded up, so 4.2 seconds left show as 5 and the last second shows 1 rather than 0. Anything
  // longer than 99 seconds stays at 99.
  const int32_t n = std::min(static_cast<int32_t>(std::ceil(TimerEnd - now)), kMostTimerCount);
  // The mesh is touched only when the displayed number changes, not on every frame.
  if (n == LastTimerCount) return;
  LastTimerCount = n;
  // Digit d takes the column from 0.1 * d to 0.1 * d + 0.1; a 7 spans 0.7 to 0.8. The four corners
  // follow the vertex order of CreateTimerMesh.
  const auto digit = [this](std::size_t at, int32_t d) {
    const float u0 = 0.1f * static_cast<float>(d);
    uvList[at] = Vector2(u0, 0);
    uvList[at + 1] = Vector2(u0, 1);
    uvList[at + 2] = Vector2(u0 + 0.1f, 1);
    uvList[at + 3] = Vector2(u0 + 0.1f, 0);
  };
  // Another mesh build may have left the shared list at a different length, while the countdown
  // mesh has eight vertices.
  uvList.resize(8);
  // 42 puts 4 in the left digit and 2 in the right one; 7 shows as 07.
  digit(0, n / 10);
  digit(4, n % 10);
  if (Timer.mesh.get()) Timer.mesh->set_uv(uvList);
}

std::string HeadName::TimerText() const { return LastTimerCount < 0 ? std::string() : std::to_string(LastTimerCount / 10) + std::to_string(LastTimerCount % 10); }

void HeadName::UpdateComboPoint() {
  const SceneManager* scene = SceneManager::Instance.get();
  if (!Combo.material.get() || !scene) return;
  // 100 points fill the bar. The value is the main player's, whichever role the display belongs
  // to.
  Combo.material->SetFloat("_Enery", static_cast<float>(scene->MainPlayerComboPoint) / 100);
}

void HeadName::UpdateDkEnergyPoint() {
  SceneManager* scene = SceneManager::Instance.get();
  if (!HasDkEnergy || !ShowDkEnergy || !DkEnergy.material.get() || !scene) return;
  const NetWorkManager* net = NetWorkManager::Instance().get();
  const float server = net ? static_cast<float>(net->SeverTime()) : 0;
  float e[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const float P = static_cast<float>(scene->MainPlayerDkEnergyPoint[i]);
    const float U = scene->MainPlayerDkEnergyPointUpdateTime[i], F = scene->MainPlayerDkEnergyPointFullTime[i];
    // A slot is refilling while its update time lies before its full time, and the value grows
    // evenly from P to full. With P = 2000, U = 100, F = 110 and server time 105, half of the
    // missing 8000 is added, which gives 6000, or 0.6 in the shader.
    if (U < F) {
      e[i] = P + (server - U) / (F - U) * (kFullEnergy - P);
      if (e[i] >= kFullEnergy) {
        e[i] = kFullEnergy;
        // Moves the shared update time past the full time, so later frames take the other branch
        // and the effect plays once per refill, not on every frame.
        scene->MainPlayerDkEnergyPointUpdateTime[i] = F + 0.01f;
        if (GameObject* fx = DKEnergyEffect ? (*DKEnergyEffect)[i].get() : nullptr) {
          // Switched off first, so that a copy still active from an earlier refill starts again.
          fx->SetActive(false);
          fx->SetActive(true);
        }
      }
    } else {
      e[i] = kFullEnergy;
    }
  }
  DkEnergy.material->SetVector("_Energy", Vector4(e[0], e[1], e[2], 0) * 0.0001f);
}

// ---- release -------------------------------------------------------------------------------

void HeadName::ReleaseParts() {
  if (TextMesh.get()) engine::Object::Destroy(TextMesh.get());
  if (TextMaterial.get()) engine::Object::Destroy(TextMaterial.get());
  TextMesh = nullptr;
  TextMaterial = nullptr;
  DestroyQuadAssets(HpBar);
  DestroyQuadAssets(Combo);
  DestroyQuadAssets(DkEnergy);
  if (DKEnergyEffect) {
    // The copies are destroyed before the array is reset, which drops the references to them.
    for (engine::Ref<GameObject>& fx : *DKEnergyEffect)
      if (fx.get()) engine::Object::DestroyImmediate(fx.get());
    DKEnergyEffect.reset();
  }
  DestroyQuadAssets(Camp);
  DestroyQuadAssets(BossIcon);
  DestroyMilitaryRankIcon();
  DestroyQuadAssets(Quest);
  DestroyQuadAssets(Timer);
  ResourceManager* resources = ResourceManager::Instance.get();
  // The flags set by the create methods decide what is released, so textures of bars that were
  // never built are left alone.
  if (HasCombo && resources)
    for (const auto& [property, path] : kComboTextures) resources->ReleaseRes(path);
  if (HasDkEnergy && resources) resources->ReleaseRes(P::DkEnergyPointTexture);
  ShowCampFlagObj = 0;
  // The effect sits under TitleParent, so it has to go back before that parent is destroyed below,
  // or it would be destroyed with it. With the remembered path cleared, LoadTitle will load the
  // same title again.
  TitleEffect.GiveBack();
  TitlePath.clear();
  LastTitlePath.clear();
  if (TitleParent.get()) engine::Object::DestroyImmediate(TitleParent->gameObject());
  if (TeamMarkObj.get()) engine::Object::DestroyImmediate(TeamMarkObj.get());
  GatherFlagEffect.GiveBack();
}

/*
 * Leaves timed copies of an effect behind a walking role or a mount, and fixes cloud effects to
 * the mount's feet. Create makes a parent object for the copies and loads a template, which is
 * kept as a hidden copy. OnAddStep then clones that copy at each step, and Update removes clones
 * once they are older than kCopySeconds. Templates arrive through callbacks, so steps taken before
 * that leave nothing. OnDestroy removes the templates, the parent and the clones at once.
 */
#include "presentation/FootEffects.h"

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "presentation/PresentationModule.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Height of a fire step above the role's own position.
constexpr float kLift = 0.05f;

// The parent is not attached to the role, so copies stay where they were dropped while the role
// moves on.
GameObject* MakeStepParent() {
  GameObject* parent = GameObject::Create("FootFireEffect");
  parent->set_layer(ConstDefine::Layer::Terrain);
  return parent;
}

// Loads a step template with the cache on; `arrived` gets it, or nothing after the error line.
template <class Owner, class F>
void LoadTemplate(Owner* owner, const std::string& path, const std::string& context, F arrived) {
  // The context serves only the error lines; the mount's cloud passes a fixed word there instead
  // of its path.
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    engine::Debug::LogError("ERROR:::::OnLoadEffect fail::path:::::" + context);
    return;
  }
  // The load may finish after the component is gone. The callback holds a Ref instead of the raw
  // pointer and skips `arrived` when the Ref has become empty.
  engine::Ref<Owner> self(owner);
  resources->Load(path, true, engine::Variant(context),
                  AsyncLoadCallBack([self, arrived](engine::Variant ctx, engine::Object* asset) {
                    // The cast gives null both for a failed load and for an asset of another type,
                    // so both end in the error line.
                    auto* templ = dynamic_cast<GameObject*>(asset);
                    if (!templ) {
                      engine::Debug::LogError("ERROR:::::OnLoadEffect fail::path:::::" + ctx.ToString());
                      return;
                    }
                    if (Owner* o = self.get()) arrived(*o, templ);
                  }));
}

// Clones of a hidden object start hidden as well, which is why the step methods call
// SetActive(true) on theirs.
GameObject* HiddenCopy(GameObject* templ) {
  GameObject* copy = engine::Instantiate(templ);
  copy->SetActive(false);
  return copy;
}

// Does nothing to an object that is already gone and always empties the reference, so it can be
// used on lists whose objects may have died with their parent.
void DestroyNow(engine::Ref<GameObject>& ref) {
  if (GameObject* go = ref.get()) engine::Object::DestroyImmediate(go);
  ref = nullptr;
}

}  // namespace

// ---- the fire trail ----

void CFootFireEffect::Create(const std::string& strPath, float lrDis) {
  m_fLRDistance = lrDis;
  m_StepParent = MakeStepParent();
  // A template that is already held is used again without another load.
  if (sBaseCopy) return;
  LoadTemplate(this, strPath, strPath, [](CFootFireEffect& c, GameObject* templ) {
    DestroyNow(c.sBaseCopy);
    c.sBaseCopy = HiddenCopy(templ);
  });
}

void CFootFireEffect::OnAddStep(bool left) {
  GameObject* parent = m_StepParent.get();
  GameObject* templ = sBaseCopy.get();
  // Steps are dropped, not queued, until the template has arrived.
  if (!parent || !templ) return;
  GameObject* copy = engine::Instantiate(templ, parent->transform());
  copy->SetActive(true);
  BaseObject::SetLayer(copy->transform(), gameObject()->layer());
  engine::Transform* role = transform();
  // The sideways offset is turned with the role. With a distance of 0.3, a left step lies at +0.3
  // on the role's local x axis and a right step at -0.3.
  copy->transform()->set_position(role->position() + Vector3(0, kLift, 0) +
                                  role->rotation() * Vector3(left ? m_fLRDistance : -m_fLRDistance, 0, 0));
  copy->transform()->set_forward(role->forward());
  m_ListFireEffectObject.push_back({copy, engine::Time::time()});
}

void CFootFireEffect::Update() {
  const float now = engine::Time::time();
  // Runs backward because erase moves the later entries down; going forward would skip the entry
  // after each one removed.
  for (std::size_t i = m_ListFireEffectObject.size(); i-- > 0;) {
    if (!(now > m_ListFireEffectObject[i].created + kCopySeconds)) continue;
    DestroyNow(m_ListFireEffectObject[i].go);
    m_ListFireEffectObject.erase(m_ListFireEffectObject.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CFootFireEffect::OnDestroy() {
  // The copies live under the parent.
  DestroyNow(m_StepParent);
  DestroyNow(sBaseCopy);
  m_ListFireEffectObject.clear();
}

// ---- the land-fly mount ----

void CFootLandHorseEffect::Create(std::shared_ptr<BaseObjectTab> RoleTab, RoleObject* mainPlayer, float lrDis) {
  m_RoleTab = std::move(RoleTab);
  m_fLRDistance = lrDis;
  // Set before any load starts, because the callbacks read the role's layer through it.
  role_ = mainPlayer;
  m_StepParent = MakeStepParent();
  const BaseObjectTab* tab = m_RoleTab.get();
  // Without a table there are no bone names or template paths, so the component stays idle.
  if (!tab) return;
  BaseObject* mount = mainPlayer ? mainPlayer->Horse.get() : nullptr;
  // Feet are collected before the cloud part, since OnCloud places clouds on this list and may run
  // straight away. The order of the names matters too, as OnAddStep picks feet by index.
  if (mount)
    for (const std::string& name : tab->strFootBoneName)
      if (engine::Transform* bone = mount->FindBone(name)) m_ListAllFoot.emplace_back(bone);
  if (tab->bOpenFootCloudEffect) {
    if (GameObject* cloud = m_ObjectFootEffect.get()) {
      OnCloud(cloud);
    } else {
      LoadTemplate(this, tab->strFootCloudEffectPath, "FootEffect",
                   [](CFootLandHorseEffect& c, GameObject* templ) { c.OnCloud(templ); });
    }
  }
  // Prints and clouds have separate switches in the table, so a mount may have either, both or
  // neither.
  if (tab->bOpenFootPrintEffect && !sBaseCopy) {
    LoadTemplate(this, tab->strFootPrintEffectPath, tab->strFootPrintEffectPath,
                 [](CFootLandHorseEffect& c, GameObject* templ) {
                   DestroyNow(c.sBaseCopy);
                   GameObject* copy = HiddenCopy(templ);
                   if (RoleObject* role = c.role_.get()) BaseObject::SetLayer(copy->transform(), role->gameObject()->layer());
                   c.sBaseCopy = copy;
                 });
  }
}

// Needs m_RoleTab to be set; Create returns early without a table, so neither of its calls gets
// here without one.
void CFootLandHorseEffect::OnCloud(GameObject* templ) {
  // When Create passes in the copy already held, no second copy is made.
  if (!m_ObjectFootEffect) m_ObjectFootEffect = engine::Instantiate(templ);
  GameObject* source = m_ObjectFootEffect.get();
  const BaseObjectTab* tab = m_RoleTab.get();
  RoleObject* role = role_.get();
  // The table names four feet; a mount with fewer found gets clouds on those it has.
  for (std::size_t i = 0; i < m_ListAllFoot.size() && i < static_cast<std::size_t>(kFeet); ++i) {
    engine::Transform* foot = m_ListAllFoot[i].get();
    if (!foot) continue;
    GameObject* cloud = engine::Instantiate(source, foot);
    if (role) BaseObject::SetLayer(cloud->transform(), role->gameObject()->layer());
    // Clouds stay hidden until SetShowFootEffectState turns them on.
    cloud->SetActive(false);
    m_ListFootEffect.emplace_back(cloud);
    engine::Transform* t = cloud->transform();
    // Set after the cloud is under its foot, so the table's values are relative to that bone and
    // the cloud follows it.
    t->set_localEulerAngles(tab->m_vecRotationBone[i]);
    t->set_localPosition(tab->m_vecOffsetBone[i]);
    t->set_localScale(tab->m_vecScaleBone[i]);
  }
}

void CFootLandHorseEffect::OnAddStep(bool left) {
  if (m_ListAllFoot.empty() || !m_StepParent || !sBaseCopy) return;
  const float now = engine::Time::time();
  // A left step prints feet 0 and 1, a right step feet 2 and 3. With only three feet found, a
  // right step prints foot 2 alone.
  const std::size_t first = left ? 0 : 2;
  for (std::size_t i = first; i < first + 2; ++i)
    if (i < m_ListAllFoot.size()) AddPrint(m_ListAllFoot[i].get(), now);
}

// OnAddStep has already checked the template and the parent, which are used here without another
// test.
void CFootLandHorseEffect::AddPrint(engine::Transform* foot, float now) {
  if (!foot) return;
  GameObject* copy = engine::Instantiate(sBaseCopy.get(), m_StepParent->transform());
  copy->SetActive(true);
  if (RoleObject* role = role_.get()) BaseObject::SetLayer(copy->transform(), role->gameObject()->layer());
  // The print takes the foot's world position but hangs under the step parent, so it stays behind
  // when the foot lifts.
  copy->transform()->set_position(foot->position());
  copy->transform()->set_forward(foot->forward());
  m_ListLandHorseEffectObject.push_back({copy, now});
}

// Affects the clouds only; prints come and go with the steps.
void CFootLandHorseEffect::SetShowFootEffectState(bool state) {
  for (const auto& cloud : m_ListFootEffect)
    if (GameObject* go = cloud.get()) go->SetActive(state);
}

void CFootLandHorseEffect::Update() {
  const float now = engine::Time::time();
  for (std::size_t i = m_ListLandHorseEffectObject.size(); i-- > 0;) {
    if (!(now - m_ListLandHorseEffectObject[i].created > kCopySeconds)) continue;
    DestroyNow(m_ListLandHorseEffectObject[i].go);
    m_ListLandHorseEffectObject.erase(m_ListLandHorseEffectObject.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void CFootLandHorseEffect::OnDestroy() {
  DestroyNow(sBaseCopy);
  DestroyNow(m_StepParent);
  DestroyNow(m_ObjectFootEffect);
  // Clouds hang under the mount's bones and not under the step parent, so they have to be removed
  // one by one. Those that went with the mount are passed over.
  for (auto& cloud : m_ListFootEffect) DestroyNow(cloud);
  m_ListFootEffect.clear();
  m_ListLandHorseEffectObject.clear();
}

void ReflectFootEffects() {
  engine::Reflect<CFootFireEffect>()
      .Method("Create", &CFootFireEffect::Create)
      .Method("OnAddStep", &CFootFireEffect::OnAddStep);
  engine::Reflect<CFootLandHorseEffect>()
      .Method("OnAddStep", &CFootLandHorseEffect::OnAddStep)
      .Method("SetShowFootEffectState", &CFootLandHorseEffect::SetShowFootEffectState);
}

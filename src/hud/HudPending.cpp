#include "hud/HudPending.h"

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "hud/BubbleConent.h"
#include "roles/BaseObjectTab.h"


// ---- the cutscene model ------------------------------------------------------------------------

namespace {

constexpr float kRiddenRadius = 1.5f, kOwnRadius = 0.7f;

}  // namespace

float staticRoleObject::BodyRadius() const {
  if (IsRideHorse) {
    const staticRoleObject* horse = Horse.get();
    return horse && horse->RoleTab ? horse->RoleTab->BodyRadius.z : kRiddenRadius;
  }
  return RoleTab ? RoleTab->BodyRadius.z : kOwnRadius;
}

float staticRoleObject::BodyHeight() const {
  if (IsRideHorse) {
    const staticRoleObject* horse = Horse.get();
    return horse && horse->RoleTab ? horse->RoleTab->BodyRadius.y : kRiddenRadius;
  }
  return RoleTab ? RoleTab->BodyRadius.y : kOwnRadius;
}

int32_t staticRoleObject::GetLayer() const { return ConstDefine::Layer::Player; }

engine::GameObject* staticRoleObject::MakeHeadNameChild(engine::GameObject* parent, int32_t layer) {
  engine::GameObject* go = engine::GameObject::Create("HeadName");
  engine::Transform* t = go->transform();
  t->SetParent(parent ? parent->transform() : transform(), false);
  t->set_localPosition(engine::Vector3(0, RoleTab ? RoleTab->HeadNameHeight : 0, 0));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  go->set_layer(layer);
  HeadNameObj = go->AddComponent<BubbleConent>();
  return go;
}

void staticRoleObject::CreateHeadNameAndBubble(engine::GameObject* object) {
  if (!RoleTab) return;
  MakeHeadNameChild(object, GetLayer());
  HeadNameObj->Create(this);
}

void staticRoleObject::CreateShowBubble() {
  if (!RoleTab) return;
  MakeHeadNameChild(nullptr, gameObject()->layer());
}

void staticRoleObject::CreateHeadNameObj() {
  if (BubbleConent* display = HeadNameObj.get()) display->Create(this);
}

/*
 * Gives one mini-map mark its scene objects' behaviour: the sprite it shows, the edge arrow it may
 * own, and the end of both. The arrow is made on demand and held in mAlertObj, which also tells
 * whether one exists, so SetAlert can be repeated without piling up copies.
 */
#include "widgets/minimap/TipsIcon.h"

#include <memory>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/UISprite.h"

using engine::GameObject;

void TipsIcon::SetAlert(bool state, GameObject* templ) {
  // The flag is stored before the template check, so it stays set even when no arrow could be
  // made, and a later call with true tries again.
  mbNeedAlert = state;
  if (state && !mAlertObj) {
    if (!templ) {
      LogManager::LogError("TipsIcon.SetAlert: no edge arrow template");
      return;
    }
    GameObject* arrow = engine::Instantiate(templ);
    if (!arrow) return;
    arrow->transform()->SetParent(templ->transform()->parent(), false);
    arrow->transform()->set_localScale(engine::Vector3(1, 1, 1));
    mAlertObj = arrow;
  } else if (!state && mAlertObj) {
    engine::Object::Destroy(mAlertObj.get());
    mAlertObj = nullptr;
  }
}

void TipsIcon::SetSpriteName(const std::string& name) {
  GameObject* obj = mObj.get();
  toolkit::UISprite* sprite = obj ? obj->GetComponent<toolkit::UISprite>() : nullptr;
  if (!sprite) {
    LogManager::LogError("TipsIcon.SetSpriteName: the mark has no sprite for '" + name + "'");
    return;
  }
  sprite->set_spriteName(name);
  sprite->MakePixelPerfect();
  // The raise is added to the sprite's present depth: a quest mark at depth 5 goes to 6 on this
  // call.
  if (mType == ePointType::eTask) sprite->set_depth(sprite->depth() + 1);
}

// Clearing both refs makes a second call do nothing, which matters because marks are shared and a
// holder may outlive the icon's objects.
void TipsIcon::Destroy() {
  if (GameObject* obj = mObj.get()) engine::Object::Destroy(obj);
  if (GameObject* arrow = mAlertObj.get()) engine::Object::Destroy(arrow);
  mObj = nullptr;
  mAlertObj = nullptr;
}

void ReflectTipsIcon() {
  using engine::Reflect;
  using T = TipsIcon;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  Reflect<T>()
      .Constructor<GameObject*, T::ePointType>()
      .Field("mObj", &T::mObj, RW)
      .Field("mAlertObj", &T::mAlertObj, RW)
      .Field("mPos", &T::mPos, RW)
      .Field("mType", &T::mType, RW)
      .Field("mID", &T::mID, RW)
      .Field("mbNeedAlert", &T::mbNeedAlert, RW)
      .Method("SetAlert", &T::SetAlert)
      .Method("SetSpriteName", &T::SetSpriteName)
      .Enum<T::ePointType>("ePointType", {{"eFindPath", T::ePointType::eFindPath},
                                          {"eTask", T::ePointType::eTask},
                                          {"eNpc", T::ePointType::eNpc},
                                          {"eTeamMember", T::ePointType::eTeamMember},
                                          {"eFlexibleNpc", T::ePointType::eFlexibleNpc},
                                          {"eOtherPlayer", T::ePointType::eOtherPlayer}});
}

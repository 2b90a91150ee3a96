#pragma once

#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
}

// One mark on the mini-map: a marker the scripts place or a dot of the walked path, with an
// optional edge arrow shown while a flagged marker lies outside the window.
class TipsIcon {
  MM_SHARED(TipsIcon)
 public:
  enum class ePointType { eFindPath = 0, eTask = 1, eNpc = 2, eTeamMember = 3, eFlexibleNpc = 4, eOtherPlayer = 5 };

  TipsIcon(engine::GameObject* obj, ePointType type) : mObj(obj), mType(type) {}

  engine::Ref<engine::GameObject> mObj;       // a copy of the map's point template, with a sprite
  engine::Ref<engine::GameObject> mAlertObj;  // its edge arrow, or none
  engine::Vector2 mPos{0, 0};                 // world ground coordinates (x, z)
  ePointType mType = ePointType::eFindPath;
  int mID = -1;
  bool mbNeedAlert = false;

  // On: an edge arrow copied from `templ` under the template's parent, when there is none yet.
  // Off: the arrow goes.
  void SetAlert(bool state, engine::GameObject* templ);
  // The sprite at its own pixel size; quest marks draw one depth above the others.
  void SetSpriteName(const std::string& name);
  // Destroys the icon and its arrow.
  void Destroy();
};

void ReflectTipsIcon();

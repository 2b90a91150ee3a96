#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "hud/HeadName.h"

namespace engine {
class Camera;
}  // namespace engine
class staticRoleObject;

// The head display of a cutscene actor (a model the cutscene places, not a scene role): a styled
// name and the speech bubble over the actor, facing the cutscene's active shot camera, the
// bubble scaled by its distance to that camera. It has no bars or icons, is not registered with
// the manager and spends no rebuild budget.
class BubbleConent : public HeadName {
  MM_OBJECT(BubbleConent, HeadName)

 public:
  engine::Ref<staticRoleObject> parentRoleObject;
  bool showroleName = false;
  bool bShowBubble = false;
  std::string roleName;
  int32_t fontStyle = 0;
  engine::Ref<engine::Camera> showShotCamera;
  // The band of camera distances in which the bubble keeps one size.
  float MaxDistance = 10;
  float MinDistance = 8;

  // The height of the display above the actor: the one set, else the actor's body height.
  float BubbleHeight() const;
  void set_BubbleHeight(float h) { _bubbleHeight = h; }

  int32_t GetRoleObjectLayer() override;
  float GetBodyRadius() override;
  bool CheckIsInScreen() override { return true; }
  bool checkMainPlayer() override { return true; }
  engine::Vector3 GetHeadNamePos() override;
  void CheckAndCreateBubble() override {}
  float GetBuddleObjHegiht() override { return 0.45f; }
  // A cutscene bubble is never lowered at the screen top.
  void CheckBubbleInScrenn() override {}
  void HideBubbleTextEmotion() override;

  // The name and bubble roots over the actor `ro`.
  void Create(staticRoleObject* ro);
  void ShowHeadName(const std::string& name, int32_t style);
  void ShowBubble(const std::string& bubble, float duration, float showHeight);
  // Faces the camera and scales the bubble root by the distance to it.
  void updatePostionScale();

  void LateUpdate() override;

 private:
  // The camera of the first active shot of the cutscene this display stands in; none outside one.
  engine::Camera* GetCurrentShortCamera();

  float _bubbleHeight = 0;
};

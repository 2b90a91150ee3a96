#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/WrapMode.h"
#include "roles/BaseObject.h"

class staticHorseObject;

// The models a cutscene shows that are no server roles: loadable models of the model base with
// no controller, no registry entry and no server id. A character (`staticRoleObject`) carries
// the cutscene-actor head display once its description has loaded and may ride or sit on a
// mount (`staticHorseObject`), whose seat bone it follows late in each frame.

// A mount or vehicle of a cutscene.
class staticHorseObject : public BaseObject {
  MM_OBJECT(staticHorseObject, BaseObject)
 public:
  // Played by the default animation with a 0.2 s cross-fade; empty: the base default.
  std::string needPlayAniName;
  engine::WrapMode needPlayMode = engine::WrapMode::Loop;

  void PlayDefaultAnim() override;
};

// A character of a cutscene: the main player's look, a profession model, an NPC or a monster.
class staticRoleObject : public BaseObject {
  MM_OBJECT(staticRoleObject, BaseObject)
 public:
  static constexpr float kOwnSize = 0.7f;
  static constexpr float kRiddenSize = 1.5f;

  engine::Ref<staticHorseObject> Horse;
  bool IsRideHorse = false;
  // The head display (the head-up display's cutscene-actor display), made once loaded.
  engine::Ref<engine::Component> HeadNameObj;
  // Played by the default animation without cross-fade; empty: the base default.
  std::string needPlayAniName;
  engine::WrapMode needPlayMode = engine::WrapMode::Loop;
  // The seat on `Horse`: 0 the rider's, n a passenger's seat n.
  int32_t horseIndex = 0;

  // A new scene object with a model that loads `surface` with the part models at once, not
  // counted against the resource-count limit, and makes its head display when loaded.
  static staticRoleObject* Create3DShowPlayer(const std::string& surface, float RoleScale,
                                              const std::vector<std::string>& models);

  // The load-finish step: with a role description, the child "HeadName" at the description's
  // head-name height on `GetLayer()` with a display made over this model; a name asked for
  // while the model was loading is shown on it then. `obj` is the object to put it under
  // (this model's own when null).
  void CreateHeadNameAndBubble(engine::GameObject* obj = nullptr);
  // The same child and display on the model object's own layer, its display not yet made.
  void CreateShowBubble();
  // Makes the display of a child that CreateShowBubble put there.
  void CreateHeadNameObj();
  // Shows a name line on the head display; a model still loading keeps it for its display.
  void ShowHeadName(const std::string& name, int32_t fontStyle);
  // The name waiting for the display, when one does.
  const std::optional<std::pair<std::string, int32_t>>& PendingName() const { return pendingName_; }

  void PlayDefaultAnim() override;
  void PlayDefaluAnim() { PlayDefaultAnim(); }
  void SetPlayDefault(bool state);

  // The mount's description's body size while riding (1.5 without one), else the model's own
  // (0.7 without a description): its z, and its y for the height.
  float BodyRadius() const;
  float BodyHeight() const;
  int32_t GetLayer() const;
  AnimationEx* animation() const { return AnimationPlayer(); }

  // Rides `horse`: the previous mount's object goes, the new one plays its default animation and
  // sits under this model's root on the player layer.
  void CreateHorse(staticHorseObject* horse);
  // Becomes a passenger of `horseObj` at seat `index` (nothing else changes).
  void RideViceHorse(staticHorseObject* horseObj, int32_t index);
  void horsePlayAnimation(const std::string& anmiationName, engine::WrapMode mode);
  // The seat bone's name for a seat: "ride", else "ride0" and the index.
  static std::string SeatBoneName(int32_t index);

  void OnEnable() override;
  // Seat following: the bone root takes the seat bone's world pose.
  void LateUpdate() override;

 private:
  float BodySize(bool height) const;
  // The seat bone of `horse` for `horseIndex`, or null.
  engine::Transform* SeatBone(staticHorseObject& horse);
  engine::GameObject* MakeHeadNameChild(engine::GameObject* parent, int32_t layer);
  std::optional<std::pair<std::string, int32_t>> pendingName_;
  engine::Ref<staticHorseObject> seatOf_;
  int32_t seatIndex_ = -1;
  engine::Ref<engine::Transform> seat_;
};

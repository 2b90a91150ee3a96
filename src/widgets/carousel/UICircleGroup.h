#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A carousel: the group's direct children stand on an ellipse by the rotation angle, the front
// one largest and brightest, nearer ones drawn over farther ones. Drags turn it, flicks and timed
// turns run with a constant deceleration that stops on an item slot. The scripts hear
// "OnCircleInitFinish" after the first layout, "OnCirclePressStart" on every drag step and
// "OnCircleActionFinish" with the front item's name when a motion reaches its slot, all through
// "EventListener.FireEvent". Angles in degrees, speeds in degrees a second, game time.
class UICircleGroup : public engine::Behaviour {
  MM_OBJECT(UICircleGroup, engine::Behaviour)
 public:
  UICircleGroup() = default;

  float mfRadiusX = 700;
  float mfRadiusY = 100;
  float mfAngle = 0;  // unbounded; brought into 0…360 when a motion snaps
  float mfMinScale = 0.5f;
  float mfMaxScale = 0.3f;  // extra scale of the front item
  float mQ = 0.5f;          // angle distortion: below 1 crowds the items toward the front
  int mBaseDepth = 5;
  float mfCurrentSpeed = 0;
  float mfAcceleration = 0;
  float mfTargetAngle = 0;  // equal to mfAngle while idle
  float mLastDragSpeed = 0;
  // 360 over the child count in whole numbers (seven children step 51°), fixed on the first frame.
  float mDetAngle = 0;
  float fMinColor = -0.3f;
  engine::Ref<engine::GameObject> mSelectItemGo;

  // A free turn at `fspeed` slowed by `acc` that ends on an item slot; acc 0 turns on forever.
  void setSpeed(float fspeed, float acc);
  // Turns `index` slots (standing on a slot) or to the nearest slot, in `fTime` seconds.
  void Turn(int index, float fTime);
  // The radii change through the fields.
  void SetRadius(float fRx, float fRy) {
    (void)fRx;
    (void)fRy;
  }

  void OnPressForeground(engine::GameObject* go, bool isPressed);
  void OnDragForeground(engine::GameObject* go, engine::Vector2 delta);
  void OnDragFinished(engine::GameObject* go);

  // Lays the children out at the current angle.
  void Caculate();
  // Into 0…360, both ends included.
  static float normalAngel(float fA);
  float AberranceAngel(float fAngle) const;
  static void SetColor(engine::GameObject* obj, const engine::Color& cl);
  static void SetDepth(engine::GameObject* obj, int dp);

  void Start() override;
  void Update() override;

 private:
  void updateSpeed(float dt);
  // Puts the ring on its target at once, laid out, and tells the end of the motion.
  void ArriveNow(float target);
  void Fire(const char* event, const std::string* item = nullptr) const;

  int mChildCount = 0;
  bool mDragEndPending = false;  // dragged since the press, and the drag's end not handled yet
  // The layout's list of items still waiting for a depth, kept between layouts.
  std::vector<engine::Transform*> mLayoutList;
};

void ReflectUICircleGroup();

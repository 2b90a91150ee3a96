#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "roles/RoleObject.h"

// A player's guard beast: a small role that follows its master, keeps near the master's feet (a
// flying one at half the master's body height above them), strolls around a master that stands
// still and, for the main player's own beast, now and then says a line in a speech bubble. It
// needs no server data: everything comes from the master's transform each frame. Pets come from
// the role pool (`RoleObjectPool.GetPet`), which reinitialises them; `CreatePet` sets one up.
class PetObject : public RoleObject {
  MM_OBJECT(PetObject, RoleObject)
 public:
  static constexpr float BORNLEN = 3;
  static constexpr float MINLEN = 2;
  static constexpr float MAXLEN = 6;
  static constexpr float MINFLYLEN = 0.1f;
  static constexpr float MAXFLYLEN = 1;
  static constexpr float RECACULATELEN = 4;
  static constexpr float CHECKTIME = 4;
  static constexpr float RELOADLENGTH = 30;
  // Seconds between two talk attempts, and how long a line shows.
  static constexpr float kTalkSeconds = 30;
  static constexpr float kBubbleSeconds = 3;

  engine::Ref<RoleObject> master;
  engine::Vector3 masterPos{0, 0, 0};
  bool bMoving = false;
  bool bFlying = false;
  bool bTryPlaying = false;
  engine::Vector3 targetPos{0, 0, 0};
  float runSpeed = 2;
  bool bChangePlaySpeed = true;
  bool bFly = false;
  float flyupSpeed = 2;
  float targetHeight = 0;
  float fLastCheckTime = 0;
  float fPlayCheckTime = 0;
  float fMinMoveCheck = 0;
  bool bFollowing = false;
  float mTalkCheckTime = 0;
  std::string surfacePath;
  bool IsModelCeate = false;

  // What the pet did, for the run summary: follow moves begun and jumps to the master.
  int64_t FollowCount = 0;
  int64_t JumpCount = 0;

  // Takes a pet from the role pool and sets it up; null without a pool. `name` is not used.
  static PetObject* CreatePet(RoleObject* master, const std::string& name, const std::string& surface, float scale,
                              bool createModel, OnObjectLoadFinish callBack);
  void SetSurfaceAndScale(const std::string& surface, float scale);
  void CreateModel(OnObjectLoadFinish callBack);
  void SetMaster(RoleObject* newMaster);
  void MoveTo(engine::Vector3 target, float spd, float mincheck);
  void FlyTo(float height);
  void StopMove();
  void StopFly() { bFlying = false; }
  void resetCurSpeed(float flen);

  // The pet's own per-frame step, in place of the scene role's.
  void Update() override;
  void ReInit() override;

 private:
  void ResetPetFields();
  void UpdateMaster();
  void UpdateMove();
  void UpdateFly();
  void UpdatePlay();
  void UpdateTalk();
  // The walk-map ground under `p`.
  static engine::Vector3 Ground(engine::Vector3 p);
};

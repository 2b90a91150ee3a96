#pragma once

#include <cstdint>

// The timing at which a row event of the skill action table is created: a role plays a row at
// one timing and only the row's events of that timing run.
enum class SkillActionEventTime : int32_t {
  None = 0,
  SkillCast = 1,
  SkillUse = 2,
  SkillChannel = 3,
  SkillHit = 4,
  FireBallHit = 5,
  BuffBegin = 6,
  BuffEnd = 7,
  SkillCastTarget = 8,
  SkillUseTarget = 9,
  BuffLink = 10,
  SkillDelay = 11,
  SkillDelayTarget = 12,
  StateBegin = 13,
  StateEnd = 14,
  StateFire = 15,
  ClientSkillBegin = 16,
  ClientSkillBullet = 17,
  ClientSkillTarget = 18,
  ClientSkillHit = 19,
  SkillChannelUse = 20,
  FirstPersonModel = 21,
  SkillLink = 22,
  ChargeBegin = 23,
  ChargeEnd = 24,
  ChargeHit = 25,
  BuffBeginEx = 26,
  SkillChain = 27,
};

// Which event class a row event creates.
enum class SkillActionEventType : int32_t {
  None = 0,
  PlayAnimation = 1,
  PlayEffect = 2,
  PlayAudio = 3,
  PlayFireBallEffect = 4,
  CameraShake = 5,
  ShowDamage = 6,
  Line = 7,
  Blink = 8,
  ModelPlayAnimation = 9,
  PlayFireBallAudio = 10,
  PlayRoleEffect = 11,
  InkEraser = 12,
  CameraEffect = 13,
  HidePlayer = 14,
  ChangeColor = 15,
  PlayUIEffect = 16,
  PauseAnimation = 17,
  ModelScale = 18,
  ModelTranslate = 19,
  ModelBindBone = 20,
};

// Timings whose actions run until a stop removes them: a cast, a buff, a link, a state, a charge.
constexpr bool IsLastingTiming(SkillActionEventTime t) {
  switch (t) {
    case SkillActionEventTime::SkillCast:
    case SkillActionEventTime::BuffBegin:
    case SkillActionEventTime::SkillCastTarget:
    case SkillActionEventTime::BuffLink:
    case SkillActionEventTime::StateBegin:
    case SkillActionEventTime::ChargeBegin:
    case SkillActionEventTime::BuffBeginEx:
      return true;
    default:
      return false;
  }
}

// The sound category of a timing: a skill's own sound, a hit's, or none.
enum class SkillSoundCategory { None, Skill, Hit };
constexpr SkillSoundCategory SoundCategoryOf(SkillActionEventTime t) {
  switch (t) {
    case SkillActionEventTime::SkillCast:
    case SkillActionEventTime::SkillUse:
    case SkillActionEventTime::SkillChannel:
    case SkillActionEventTime::BuffBegin:
    case SkillActionEventTime::BuffEnd:
    case SkillActionEventTime::SkillCastTarget:
    case SkillActionEventTime::SkillUseTarget:
    case SkillActionEventTime::BuffLink:
    case SkillActionEventTime::SkillDelay:
    case SkillActionEventTime::SkillDelayTarget:
    case SkillActionEventTime::ClientSkillBegin:
    case SkillActionEventTime::ChargeBegin:
    case SkillActionEventTime::ChargeEnd:
    case SkillActionEventTime::BuffBeginEx:
      return SkillSoundCategory::Skill;
    case SkillActionEventTime::SkillHit:
    case SkillActionEventTime::FireBallHit:
    case SkillActionEventTime::ClientSkillHit:
    case SkillActionEventTime::ChargeHit:
      return SkillSoundCategory::Hit;
    default:
      return SkillSoundCategory::None;
  }
}

// The number of timing values (0 to 27).
constexpr int32_t kSkillActionTimingCount = 28;

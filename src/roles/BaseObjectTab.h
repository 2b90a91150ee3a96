#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// The role description of one model: its skeleton, parts, clips and sounds, sizes, heights, load
// policies and idle motion, read from one tab-separated line (`RoleDescriptionText`). Shared
// read-only by every role that names the same description.
class BaseObjectTab {
  MM_SHARED(BaseObjectTab)
 public:
  enum class AnimLoadType : int32_t { Load = 0, MainPlayer = 1, NotLoad = 2, Movie = 3 };
  enum class MoveAudioTypeEnum : int32_t { Twice = 0, Once = 1, Loop = 2 };
  enum class StandAudioTypeEnum : int32_t { Loop = 0, Once = 1 };
  using StringList = std::optional<std::vector<std::string>>;

  std::optional<std::string> Name;
  std::optional<std::string> BonePath;
  std::optional<std::string> RootBone;
  std::string MixBone;
  StringList ModelConfigPathList;
  StringList AnimNameList;
  StringList AnimResPathList;
  std::optional<std::vector<AnimLoadType>> AnimNeedLoad;
  MoveAudioTypeEnum MoveAudioType = MoveAudioTypeEnum::Twice;
  StandAudioTypeEnum StandAudioType = StandAudioTypeEnum::Loop;
  StringList AudioNameList;
  StringList AudioPathList;
  std::map<std::string, engine::Vector2> MoveSoundTime;
  std::optional<std::vector<std::pair<std::string, int32_t>>> MoveSoundRandom;
  StringList RelaxSoundNamePathString;
  engine::Vector3 ModelCenter{0, 0, 0};
  engine::Vector3 ColliderCenter{0, 0, 0};
  engine::Vector3 BodyRadius{1, 1, 1};
  engine::Vector3 BodyRadiusDead{1, 1, 1};
  float DeadBoxColliderDir = 0;
  float DeadBoxColliderDistance = 0;
  float Scale = 1;
  float EffectScale = 1;
  float SelectEffectScale = 1;
  float MoveAnimWalk = 2;
  float MoveAnimSpeed = 4;
  float MoveAnimSpeedRun = 8;
  bool NoRotation = false;
  bool NoMix = false;
  bool IsTank = false;
  bool IsBoss = false;
  bool HideShadow = false;
  float HeadNameHeight = 2;
  engine::Vector3 HeadNameHeightDead{0, 1, 0};
  float CamPointHeight = 2;
  float HorseCameraDistanceMin = 3;
  float HorseCameraDistance = 20;
  int32_t BeginAction = 0;
  int32_t EndAction = 0;
  int32_t RelaxAction = 0;
  bool bOpenRotation = false;
  bool bOpenMove = false;
  float fMoveOffset = 1;
  float fRotationTime = 24;
  float fMoveTime = 5;
  bool bOpenFootPrintEffect = false;
  std::string strFootPrintEffectPath;
  bool bOpenFootCloudEffect = false;
  std::string strFootCloudEffectPath;
  std::array<std::string, 4> strFootBoneName{};
  std::array<engine::Vector3, 4> m_vecRotationBone{};
  std::array<engine::Vector3, 4> m_vecOffsetBone{};
  std::array<engine::Vector3, 4> m_vecScaleBone{engine::Vector3{1, 1, 1}, engine::Vector3{1, 1, 1},
                                                 engine::Vector3{1, 1, 1}, engine::Vector3{1, 1, 1}};

  // Fills the record from a whole description line. False (with the reason logged) when the
  // line is malformed: the caller then has no description. A line of fewer than 6 columns reads
  // nothing and is not an error.
  bool ReadText(const std::string& text);
  // The record as one description line; fills an empty `Name` and absent paths in the record.
  std::string TabToString();
  // Replaces the file at `path` with `TabToString()`: written to a temporary file first and
  // renamed over the old one, so a failed write leaves the old file whole. False on failure
  // (logged).
  bool SaveToFile(const std::string& path);
  // Every field from `copy` except `MixBone`.
  void Clone(const BaseObjectTab& copy);
  // A footstep sound name drawn by the cumulative percentages of `MoveSoundRandom`; "move"
  // without one.
  std::string GetRandomMoveSound() const;
};

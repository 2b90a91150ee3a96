/*
 * Fills rows of the player's animation-state table from named text columns and looks up the rows
 * that follow one another. Both lookups return null for a row that does not exist and log it. They
 * share one set of reported pairs, so a broken link that is asked for repeatedly does not flood
 * the log.
 */
#include "animation/AnimationStateConfig.h"

#include "core/LogManager.h"

void AnimationStateTab::LoadText() {
  ChangeBattle = ReadInt("ChangeBattle");
  ChangeNormal = ReadInt("ChangeNormal");
  StopMove = ReadInt("StopMove");
  MoveMix = ReadInt("MoveMix");
  Move = ReadInt("Move");
  MoveCut = ReadBool("MoveCut");
  JumpMix = ReadInt("JumpMix");
  Jump = ReadInt("Jump");
  DropMix = ReadInt("DropMix");
  Drop = ReadInt("Drop");
  Down = ReadInt("Down");
  Hit = ReadInt("Hit");
  AnimMix = ReadInt("AnimMix");
  Anim = ReadInt("Anim");
  Hide = ReadInt("Hide");
  Show = ReadInt("Show");
  RideHorse = ReadInt("RideHorse");
  DownHorse = ReadInt("DownHorse");
  StartHide = ReadInt("StartHide");
  StartBattle = ReadInt("StartBattle");
  UpdateEndBattle = ReadInt("UpdateEndBattle");
  EndChangeNormal = ReadInt("EndChangeNormal");
  UpdateEnd = ReadInt("UpdateEnd");
  // The casts do not check the range: a number that matches no enumerator is kept as it is, so
  // code that switches on these fields can meet it.
  AnimType = static_cast<AnimationType>(ReadInt("AnimType"));
  SpeedTypeBody = static_cast<AnimationSpeedType>(ReadInt("SpeedTypeBody"));
  SpeedTypeUp = static_cast<AnimationSpeedType>(ReadInt("SpeedTypeUp"));
  WrapModeBody = static_cast<AnimationWrapMode>(ReadInt("WrapModeBody"));
  WrapMode = static_cast<AnimationWrapMode>(ReadInt("WrapMode"));
  AnimLayer = ReadInt("AnimLayer");
  AnimBody = ReadString("AnimBody");
  DefaultAnimBody = ReadString("DefaultAnimBody");
  AnimUp = ReadString("AnimUp");
  UpdateLock = static_cast<AnimationLockType>(ReadInt("UpdateLock"));
  ReleaseLock = ReadBool("ReleaseLock");
  Relax = ReadBool("Relax");
  CrossStopStand = ReadBool("CrossStopStand");
  CrossStopMove = ReadBool("CrossStopMove");
  CrossStopJump = ReadBool("CrossStopJump");
  CrossStopBattle = ReadBool("CrossStopBattle");
  CrossStopNormal = ReadBool("CrossStopNormal");
  // The column name differs from the field name here.
  PlayPhraseAudio = ReadBool("PlayPhrase");
  StartAudio = ReadString("StartAudio");
  StartDelayAudio = ReadString("StartDelayAudio");
  EnterAudio = ReadString("EnterAudio");
  LandHorseJump = ReadInt("LandHorseJump");
  LandHorseDown = ReadInt("LandHorseDown");
}

std::shared_ptr<AnimationStateTab> AnimationStateConfig::GetNextTab(int32_t from, int32_t next) const {
  std::shared_ptr<AnimationStateTab> tab = GetTab(next);
  // The pair goes into the set only when the row is missing, and second is true only for a new
  // pair. If row 5 leads to a missing row 99, the first call logs it and later ones just return
  // null. A missing row below 1 is logged too, so callers must sort out "no change" values
  // beforehand.
  if (!tab && reportedMissing_.emplace(from, next).second)
    LogManager::LogError("AnimationState: row " + std::to_string(from) + " leads to row " + std::to_string(next) +
                         ", which the table does not have");
  return tab;
}

std::shared_ptr<AnimationStateTab> AnimationStateConfig::GetStartTab(int32_t id) const {
  std::shared_ptr<AnimationStateTab> tab = GetTab(id);
  // 0 stands in for the row that led here, as a start row has none.
  if (!tab && reportedMissing_.emplace(0, id).second)
    LogManager::LogError("AnimationState: the table has no row " + std::to_string(id) + " for the players to start in");
  return tab;
}

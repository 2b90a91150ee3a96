/*
 * Copies the cells of one area skill row, looked up by column title, into the typed fields that
 * the manager and shapes read.
 */
#include "skills/ClientAoeSkillConfig.h"

void ClientAoeSkillTab::LoadText() {
  SkillType = ReadInt("skill_type");
  HitSkill = ReadInt("hit_skill");
  EffectPath = ReadString("effect_path");
  PreTime = ReadFloat("pre_time");
  Time = ReadFloat("time");
  DamageTime = ReadFloat("damage_time");
  Argu1 = ReadFloat("argu1");
  Argu2 = ReadFloat("argu2");
  Argu3 = ReadFloat("argu3");
  Argu4 = ReadFloat("argu4");
  Count = ReadInt("count");
  Speed = ReadFloat("speed");
}

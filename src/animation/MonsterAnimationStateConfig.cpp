/*
 * Fills one table row from its text, asking for each column by title and as the type its field
 * holds, so a column renamed in the table must be renamed here.
 */
#include "animation/MonsterAnimationStateConfig.h"

void MonsterAnimationStateTab::LoadText() {
  BeginAnim = ReadString("BeginAnim");
  LoopAnim = ReadString("LoopAnim");
  EndAnim = ReadString("EndAnim");
  ClampAnim = ReadBool("ClampAnim");
  RelaxAnim = ReadString("RelaxAnim");
  RelaxLoopTime = ReadFloat("RelaxLoopTime");
  RelaxBubble = ReadString("RelaxBubble");
  RelaxLoopTimeBubble = ReadFloat("RelaxLoopTimeBubble");
  RelaxAction = ReadInt("RelaxAction");
  RelaxLoopTimeAction = ReadFloat("RelaxLoopTimeAction");
  Action = ReadInt("Action");
  Script = ReadInt("Script");
}

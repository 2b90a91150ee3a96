/*
 * Fills a row's fields from its named columns; FightTitle is read from "fighthead".
 */
#include "hud/HeadNameConfig.h"

void HeadNameTab::LoadText() {
  Type = ReadInt("type");
  Name = ReadInt("name");
  Title = ReadInt("title");
  Guild = ReadInt("guild");
  FightName = ReadInt("fightname");
  FightTitle = ReadInt("fighthead");
  FightGuild = ReadInt("fightguild");
}

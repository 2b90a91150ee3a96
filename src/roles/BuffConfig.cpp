/*
 * Fills a buff row from its named columns, splitting both action lists at '|'.
 */
#include "roles/BuffConfig.h"

void BuffTab::LoadText() {
  ActionId = ReadIntList("ActionId", '|');
  SpActionId = ReadIntList("SpecActionId", '|');
  Warning = ReadBool("Warning");
  WarningRadius = ReadFloat("WarningRadius");
  WarningMat = ReadString("WarningMat");
}

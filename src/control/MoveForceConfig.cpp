/*
 * Reads a move-force row's four values by column name.
 */
#include "control/MoveForceConfig.h"

void MoveForceTab::LoadText() {
  ForceType = ReadInt("ForceType");
  RangeParam1 = ReadFloat("RangeParam1");
  RangeParam2 = ReadFloat("RangeParam2");
  Speed = ReadFloat("Speed");
}

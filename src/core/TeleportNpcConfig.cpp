/*
 * Fills a teleport NPC row from its named columns; teleport_type comes from "sub_type".
 */
#include "core/TeleportNpcConfig.h"


void TeleportNpcTab::LoadText() {
  Surface = ReadString("Surface");
  name = ReadString("name");
  teleport_type = ReadInt("sub_type");
  target_id = ReadInt("target_id");
}

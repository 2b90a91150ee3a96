/*
 * Copies the seven text columns of the current row into the tab by column title.
 */
#include "startup/RoleMicroConfig.h"

void RoleMicroTab::LoadText() {
  Name = ReadString("name");
  Describe = ReadString("describe");
  CareerAnchor = ReadString("career_anchor");
  HeadIcon = ReadString("head_icon");
  BodyIcon = ReadString("body_icon");
  QHeadIcon = ReadString("q_head_icon");
  QBodyIcon = ReadString("q_body_icon");
}

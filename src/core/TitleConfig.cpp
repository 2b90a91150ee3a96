/*
 * Fills a title row from its named columns; HeadNameText comes from the column "text".
 */
#include "core/TitleConfig.h"


void TitleTab::LoadText() {
  Name = ReadString("name");
  Desc = ReadString("desc");
  Texiao = ReadString("texiao");
  HeadNameText = ReadString("text");
  HeadNameTextStyle = ReadInt("HeadNameTextStyle");
  ForceShow = ReadBool("ForceShow");
}

#include "core/TitleConfig.h"

std::shared_ptr<TitleConfig> TitleConfig::Instance;

void TitleTab::LoadText() {
  Name = ReadString("name");
  Desc = ReadString("desc");
  Texiao = ReadString("texiao");
  HeadNameText = ReadString("text");
  HeadNameTextStyle = ReadInt("HeadNameTextStyle");
  ForceShow = ReadBool("ForceShow");
}

#include "core/MineNpcConfig.h"

std::shared_ptr<MineNpcConfig> MineNpcConfig::Instance;

void MineRandomNpcTab::LoadText() {
  Surface = ReadString("surface");
  name = ReadString("name");
}

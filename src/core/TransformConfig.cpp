#include "core/TransformConfig.h"

std::shared_ptr<TransformConfig> TransformConfig::Instance;

void TransformTab::LoadText() {
  Surface = ReadStringList("surface", '|');
  Scale = ReadFloat("scale");
}

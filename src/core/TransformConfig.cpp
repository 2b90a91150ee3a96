/*
 * Fills a transformation row; the surface column is read as a list parted by '|'.
 */
#include "core/TransformConfig.h"


void TransformTab::LoadText() {
  Surface = ReadStringList("surface", '|');
  Scale = ReadFloat("scale");
}

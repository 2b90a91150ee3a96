/*
 * Copies the surface and name columns of one mineral point row into its tab.
 */
#include "core/MineNpcConfig.h"


void MineRandomNpcTab::LoadText() {
  Surface = ReadString("surface");
  name = ReadString("name");
}

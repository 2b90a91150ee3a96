/*
 * Fills a sound category's row from its two named columns.
 */
#include "presentation/SoundConfig.h"

void SoundConfigTab::LoadText() {
  limitCount = ReadInt("LimitCount");
  volumeScale = ReadFloat("VolumeScale");
}

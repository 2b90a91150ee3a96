/*
 * Picks the text key and the version by type, then hides the label's object when the version is
 * empty, which is also the result for CurVersion while no GameEnter exists.
 */
#include "startup/GameVersionLabel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "resource/GrayFix.h"
#include "startup/GameEnter.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"

void FillGameVersionLabel(toolkit::UILabel* label, GameVersionType type) {
  if (!label) return;
  std::string version;
  const char* key = "GameVersion";
  if (type == GameVersionType::CurVersion) {
    key = "CurGameVersion";
    if (GameEnter* enter = GameEnter::Instance.get()) version = enter->FixVersion;
  } else {
    version = GrayFix::Instance()->NextVersion;
  }
  UITools::FillLabel(label, key, version);
  label->gameObject()->SetActive(!version.empty());
}

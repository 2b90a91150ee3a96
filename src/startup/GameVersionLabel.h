#pragma once

#include <cstdint>

namespace toolkit {
class UILabel;
}

// Which version a panel's version line names: the resources in force or the patch target.
enum class GameVersionType : int32_t { CurVersion = 0, FixVersion = 1 };

// Fills a version line: "CurGameVersion" with the start-up's fix version, or "GameVersion" with
// the patch run's next version. The line shows only while it names a version.
void FillGameVersionLabel(toolkit::UILabel* label, GameVersionType type);

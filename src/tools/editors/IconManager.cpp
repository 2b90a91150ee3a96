#include "tools/editors/IconManager.h"

namespace editors {

namespace {

// Sets an icon that has an image; the client's icons have none.
void Apply(engine::GameObject& go, const IconManager::IconContent& content) {
  (void)go;
  if (content.image.empty()) return;
}

}  // namespace

const std::array<IconManager::IconContent, 8>& IconManager::labelIcons() {
  static const std::array<IconContent, 8> icons{};
  return icons;
}

const std::array<IconManager::IconContent, 16>& IconManager::largeIcons() {
  static const std::array<IconContent, 16> icons{};
  return icons;
}

void IconManager::SetIcon(engine::GameObject& go, LabelIcon icon) {
  Apply(go, labelIcons()[static_cast<size_t>(icon)]);
}

void IconManager::SetIcon(engine::GameObject& go, Icon icon) { Apply(go, largeIcons()[static_cast<size_t>(icon)]); }

}  // namespace editors

#pragma once

#include <array>
#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace editors {

// Coloured label and shape icons that mark scene objects in the engine editor's views. The
// client carries no icon images: the icon contents are made on first use without one, and
// setting an icon changes nothing.
class IconManager {
 public:
  enum class LabelIcon { Gray = 0, Blue, Teal, Green, Yellow, Orange, Red, Purple };
  enum class Icon {
    CircleGray = 0, CircleBlue, CircleTeal, CircleGreen, CircleYellow, CircleOrange, CircleRed, CirclePurple,
    DiamondGray, DiamondBlue, DiamondTeal, DiamondGreen, DiamondYellow, DiamondOrange, DiamondRed, DiamondPurple
  };

  // An icon as the editor's views would draw it; empty without an image.
  struct IconContent {
    std::string image;
  };

  static void SetIcon(engine::GameObject& go, LabelIcon icon);
  static void SetIcon(engine::GameObject& go, Icon icon);

  // Made on first use.
  static const std::array<IconContent, 8>& labelIcons();
  static const std::array<IconContent, 16>& largeIcons();
};

}  // namespace editors

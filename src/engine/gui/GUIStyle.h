/*
 * Plain values for GUI appearance; a default style has white text anchored at the upper left.
 */
#pragma once

#include "engine/math/Color.h"

namespace engine {

// Numbered row by row: value % 3 is the column and value / 3 the row, so 7 is column 1, row 2.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

enum class ScaleMode { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };

struct GUIStyleState {
  Color textColor{1, 1, 1, 1};
};

struct GUIStyle {
  int fontSize = 0;  // 0: the skin's default size
  GUIStyleState normal;
  TextAnchor alignment = TextAnchor::UpperLeft;

  GUIStyle() = default;
  GUIStyle(int size, Color color, TextAnchor anchor) : fontSize(size), normal{color}, alignment(anchor) {}
};

}  // namespace engine

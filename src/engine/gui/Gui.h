#pragma once

#include <string>
#include <string_view>

#include "engine/gui/GUIStyle.h"
#include "engine/gui/GuiRecord.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

class InputState;

// What one GUI pass reads and writes. The owner keeps it across frames: the keyboard focus
// lives here.
struct GuiContext {
  GuiRecord* record = nullptr;
  const InputState* input = nullptr;  // null: no clicks, no typing
  int screenHeight = 0;               // 0 or less: the input's screen height
  int focusedControl = -1;            // the focused text control, by its call order in the pass

  // Pass state, reset by BeginPass.
  int nextTextControl = 0;
  Color color{1, 1, 1, 1};
  Color contentColor{1, 1, 1, 1};
};

// The immediate-mode GUI, recorded instead of drawn. Valid between BeginPass and EndPass on the
// thread that began the pass; elsewhere calls report an error (once per pass gap) and give
// their defaults.
class GUI {
 public:
  // Makes `context` current, clears its record and resets the pass state. Fails, with a report,
  // without a record or inside another pass.
  static bool BeginPass(GuiContext& context);
  static void EndPass();
  static bool inPass();

  static void Label(const Rect& rect, std::string_view text);
  static void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
  // True when a left click or a touch ended inside the rectangle this frame.
  static bool Button(const Rect& rect, std::string_view text);
  static bool Button(const Rect& rect, std::string_view text, const GUIStyle& style);
  // A click inside takes the keyboard focus; while focused the frame's typed text is appended
  // ('\b' deletes the last character). At most maxLength characters when maxLength >= 0.
  static std::string TextField(const Rect& rect, std::string_view text, int maxLength = -1);
  static std::string TextArea(const Rect& rect, std::string_view text, int maxLength = -1);
  static void Box(const Rect& rect, std::string_view text);
  static void Box(const Rect& rect, std::string_view text, const GUIStyle& style);
  static void DrawTexture(const Rect& rect, std::string_view textureName,
                          ScaleMode scaleMode = ScaleMode::StretchToFill);

  static Color color();
  static void set_color(Color c);
  static Color contentColor();
  static void set_contentColor(Color c);

  // The skin's styles for the plain overloads.
  static GUIStyle DefaultLabelStyle();
  static GUIStyle DefaultButtonStyle();
  static GUIStyle DefaultTextFieldStyle();
  static GUIStyle DefaultBoxStyle();
};

}  // namespace engine

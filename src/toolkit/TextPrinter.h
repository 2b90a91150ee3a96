#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/font/FontStyle.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Font;
}

namespace toolkit {

class UIFont;

// Measures, wraps and prints text with inline markup. Positions are in pixels from the text's
// top-left corner, y up (so lines go down into negative y). Static, main thread: a label sets
// the settings (UpdatePrinterSettings) right before it calls in.
class TextPrinter {
 public:
  enum class Alignment { Automatic = 0, Left = 1, Center = 2, Right = 3, Justified = 4 };
  enum class SymbolStyle { None = 0, Normal = 1, Colored = 2 };

  struct Settings {
    engine::Font* dynamicFont = nullptr;
    UIFont* bitmapFont = nullptr;
    int fontSize = 16;
    float fontScale = 1;
    engine::FontStyle fontStyle = engine::FontStyle::Normal;
    float spacingX = 0, spacingY = 0;
    int rectWidth = 1000000, rectHeight = 1000000;
    int maxLines = 0;  // 0: no limit
    Alignment alignment = Alignment::Left;
    bool encoding = true;
    SymbolStyle symbolStyle = SymbolStyle::Normal;
    bool gradient = false;
    engine::Color gradientTop = engine::Color::white();
    engine::Color gradientBottom{0.7f, 0.7f, 0.7f, 1};
    engine::Color tint = engine::Color::white();
  };
  static Settings settings;

  // One glyph at the current settings: its quad from the pen at the line's top (y up), its
  // texture corners (bottom-left, top-left, top-right, bottom-right) and its advance.
  struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    engine::Vector2 uv[4];
    float advance = 0;
  };

  static float finalSize() { return static_cast<float>(settings.fontSize) * settings.fontScale; }
  static float finalSpacingX() { return settings.spacingX * settings.fontScale; }
  static float finalLineHeight() { return (static_cast<float>(settings.fontSize) + settings.spacingY) * settings.fontScale; }

  // Requests the text's characters from a dynamic font at the size and styles it will print in.
  static void Prepare(std::string_view text);
  // False for a character the font cannot print (missing or not requested).
  static bool GetGlyph(char32_t ch, char32_t previous, Glyph& out, engine::FontStyle style);
  static bool GetGlyph(char32_t ch, char32_t previous, Glyph& out) { return GetGlyph(ch, previous, out, settings.fontStyle); }

  // Widest line, and lines × line height − the vertical spacing. Lines break at '\n' only.
  static engine::Vector2 CalculatePrintedSize(std::string_view text);
  // Breaks the text into lines of at most the rectangle width and the line limit. A line
  // breaks at its last space (the space becomes the '\n', so spaced text keeps its character
  // count either way), else before a Chinese, Japanese or Korean character, else inside a word
  // that is wider than the line. With noWrap only explicit breaks count. False when the text
  // does not fit; `final` then holds what fits.
  static bool WrapText(std::string_view text, std::string& final, bool keepCharCount = false,
                       bool wrapLineColors = false, bool noWrap = false);
  // Glyph quads (bottom-left, top-left, top-right, bottom-right) with colours; `bAlpha`, when
  // it has one entry per character, gives each character's alpha (0..255) by its index.
  static void Print(std::string_view text, std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
                    std::vector<engine::Color>& cols, std::span<const uint8_t> bAlpha = {});
  // For each printed character its index in `indices`, and its cell's lower-left then
  // upper-right corner in `verts`.
  static void PrintExactCharacterPositions(std::string_view text, std::vector<engine::Vector3>& verts,
                                           std::vector<int>& indices);
  // Index of the character whose cell holds `pos` (the nearest on its line otherwise); -1 for none.
  static int GetCharacterIndexAtPosition(std::string_view text, engine::Vector2 pos);

  // Markup state while walking a text.
  struct SymbolState {
    std::vector<engine::Color> colors;  // the colour stack; [0] is the tint
    float alpha = 1;                     // from [AA]
    int sub = 0;                         // 1 subscript, 2 superscript
    bool bold = false, italic = false, underline = false, strike = false, ignoreColor = false;
    void Reset(const engine::Color& tint);
  };
  // Recognises the markup symbol at `index` (a '['), applies it to `state` when given and moves
  // `index` past it. Code-point indices over `chars`.
  static bool ParseSymbol(std::span<const char32_t> chars, std::size_t& index, SymbolState* state);
  static bool ParseSymbol(std::string_view text, std::size_t& byteIndex);
  // The text without markup symbols.
  static std::string StripSymbols(std::string_view text);
  // "RRGGBB" of a colour.
  static std::string EncodeColor(const engine::Color& c);
  static std::string EncodeColor32(const engine::Color& c);  // "RRGGBBAA"
  static bool IsBreakableCJK(char32_t ch);
};

}  // namespace toolkit

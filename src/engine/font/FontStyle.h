/*
 * A style is two independent bits, bold 1 and italic 2, so BoldAndItalic is 3 and passes both
 * tests.
 */
#pragma once

namespace engine {

// The engine's numeric values.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

inline bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
inline bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }

}  // namespace engine

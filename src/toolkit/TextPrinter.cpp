/*
 * Turns text with bracketed style codes into measured sizes, wrapped strings and textured quads.
 * The static settings must be filled first, since font, size and limits are read from there. Text
 * is decoded to code points, then Layout walks it, applying codes and looking up glyphs, and hands
 * glyphs and finished lines to callbacks that measure, emit vertices or record character boxes.
 * WrapText has its own walk because it rewrites the text as it goes. The decoded text and style
 * state are per-thread scratch, so one pass must not start inside another.
 */
#include "toolkit/TextPrinter.h"

#include <algorithm>
#include <cmath>

#include "engine/font/Font.h"
#include "engine/text/Utf.h"
#include "toolkit/UIFont.h"

namespace toolkit {

using engine::Color;
using engine::FontStyle;
using engine::Vector2;
using engine::Vector3;

// Values stay in force from one call to the next, so a caller that changes font, size or rectangle
// has to write them before it measures, wraps or prints.
TextPrinter::Settings TextPrinter::settings;

namespace {

// Code points of the text being worked on; kept so that steady-state calls do not allocate.
thread_local std::vector<char32_t> t_chars;
thread_local std::vector<float> t_lineWidths;
// Layout and WrapText both reset this before their first character, so no style leaks from one
// text into the next.
thread_local TextPrinter::SymbolState t_state;

// The returned span looks into t_chars and is valid only until the next Decode on the same thread.
std::span<const char32_t> Decode(std::string_view text) {
  t_chars.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // Both branches move pos forward: ASCII by one byte here, longer sequences inside DecodeUtf8,
    // which takes pos by reference.
    t_chars.push_back(lead < 0x80 ? (++pos, char32_t{lead}) : engine::DecodeUtf8(text, pos));
  }
  return {t_chars.data(), t_chars.size()};
}

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

bool HexRun(std::span<const char32_t> s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (HexValue(s[at + i]) < 0) return false;
  return true;
}

// Both digits must have passed HexRun, because HexValue's -1 would be mixed into the sum. "80"
// gives 8 * 16 + 0 = 128, or about 0.502.
float HexByte(std::span<const char32_t> s, std::size_t at) {
  return static_cast<float>(HexValue(s[at]) * 16 + HexValue(s[at + 1])) / 255.0f;
}

// The comparison is exact, so "[B]" is not the bold code and is printed as it stands.
bool Matches(std::span<const char32_t> s, std::size_t at, std::string_view lit) {
  if (at + lit.size() > s.size()) return false;
  for (std::size_t i = 0; i < lit.size(); ++i)
    if (s[at + i] != static_cast<unsigned char>(lit[i])) return false;
  return true;
}

// Codes can only add to the base style: after "[/b]" a label whose base is bold is still bold.
FontStyle StyleOf(bool bold, bool italic, FontStyle base) {
  bool b = bold || engine::IsBold(base), i = italic || engine::IsItalic(base);
  if (b && i) return FontStyle::BoldAndItalic;
  if (b) return FontStyle::Bold;
  if (i) return FontStyle::Italic;
  return FontStyle::Normal;
}

float AlignOffset(float lineWidth) {
  const auto& s = TextPrinter::settings;
  // A width of a million or more means no rectangle to align in, so the line stays at x 0.
  if (s.rectWidth >= 1000000) return 0;
  float room = static_cast<float>(s.rectWidth) - lineWidth;
  switch (s.alignment) {
    // Rounding down keeps centred lines on whole units: 15 units of room shift the line by 7. A
    // line wider than the rectangle has negative room and moves left.
    case TextPrinter::Alignment::Center: return std::floor(room * 0.5f);
    case TextPrinter::Alignment::Right: return room;
    default: return 0;
  }
}

// The dynamic font's baseline below the line's top at the settings' size (0 for a bitmap font).
float DynamicBaseline() {
  const auto& s = TextPrinter::settings;
  if (s.bitmapFont || !s.dynamicFont) return 0;
  // Negative because y falls from the line's top at 0. With an ascent of 18, a glyph reaching from
  // 0 to 12 above the baseline lies between -18 and -6 before scaling.
  return -static_cast<float>(s.dynamicFont->face().Ascent(s.fontSize));
}

// The glyph of `ch` in the settings' font; `baseline` is DynamicBaseline(), taken once per pass.
bool GlyphOf(char32_t ch, TextPrinter::Glyph& out, FontStyle style, float baseline) {
  const auto& settings = TextPrinter::settings;
  const float scale = settings.fontScale;
  // A bitmap font takes precedence over a dynamic one, and the requested style has no effect on
  // its glyphs.
  if (UIFont* bf = settings.bitmapFont) {
    const BMGlyph* g = bf->GetGlyph(ch);
    if (!g) return false;
    // Bitmap metrics are stored for the font's default size and scaled to the wanted one: default
    // 20, wanted 30 and scale 1 turn an advance of 10 into 15. The lower bound of 1 prevents a
    // division by zero.
    const float k = scale * static_cast<float>(settings.fontSize) / static_cast<float>(std::max(bf->defaultSize, 1));
    out.x0 = static_cast<float>(g->offsetX) * k;
    out.x1 = static_cast<float>(g->offsetX + g->width) * k;
    out.y1 = -static_cast<float>(g->offsetY) * k;
    out.y0 = -static_cast<float>(g->offsetY + g->height) * k;
    out.advance = static_cast<float>(g->advance) * k;
    int ox = 0, oy = 0;
    bf->SpriteOrigin(ox, oy);
    const float tw = static_cast<float>(std::max(bf->texWidth, 1)), th = static_cast<float>(std::max(bf->texHeight, 1));
    float u0 = static_cast<float>(ox + g->x) / tw, u1 = static_cast<float>(ox + g->x + g->width) / tw;
    // Glyph rows count down from the atlas top while v counts up from the bottom, hence the
    // subtraction. In a 256 high texture with origin 0, a glyph at y 64 and 64 high gets v1 = 0.75
    // and v0 = 0.5.
    float v1 = 1 - static_cast<float>(oy + g->y) / th, v0 = 1 - static_cast<float>(oy + g->y + g->height) / th;
    // Corners run bottom left, top left, top right, bottom right, the order in which Print emits
    // its vertices.
    out.uv[0] = {u0, v0};
    out.uv[1] = {u0, v1};
    out.uv[2] = {u1, v1};
    out.uv[3] = {u1, v0};
    return true;
  }
  engine::Font* f = settings.dynamicFont;
  if (!f) return false;
  const engine::CharacterInfo* found = f->FindCharacterInfo(ch, settings.fontSize, style);
  if (!found) return false;
  const engine::CharacterInfo& info = *found;
  out.x0 = static_cast<float>(info.minX) * scale;
  out.x1 = static_cast<float>(info.maxX) * scale;
  out.y0 = (baseline + static_cast<float>(info.minY)) * scale;
  out.y1 = (baseline + static_cast<float>(info.maxY)) * scale;
  out.advance = static_cast<float>(info.advance) * scale;
  out.uv[0] = info.uvBottomLeft;
  out.uv[1] = info.uvTopLeft;
  out.uv[2] = info.uvTopRight;
  out.uv[3] = info.uvBottomRight;
  return true;
}

// Appends one code point as UTF-8; most text is ASCII.
void AppendChar(std::string& out, char32_t ch) {
  if (ch < 0x80) out.push_back(static_cast<char>(ch));
  else engine::AppendUtf8(out, ch);
}

// Walks the text's printed characters line by line: fn(index, ch, glyph, x, lineTop, state)
// for every character with a glyph, endLine(lineIndex, width, firstVert) at each line's end.
template <class OnGlyph, class OnLineEnd>
void Layout(std::span<const char32_t> chars, OnGlyph&& fn, OnLineEnd&& endLine) {
  const auto& s = TextPrinter::settings;
  TextPrinter::SymbolState& st = t_state;
  st.Reset(s.tint);
  const float sx = TextPrinter::finalSpacingX();
  const float lh = TextPrinter::finalLineHeight();
  float x = 0, y = 0;
  bool any = false;
  int line = 0;
  TextPrinter::Glyph g;
  const float baseline = DynamicBaseline();
  for (std::size_t i = 0; i < chars.size();) {
    char32_t ch = chars[i];
    if (ch == '\n') {
      // Spacing was added after each glyph, so the last one is taken back: advances 10 and 12 with
      // spacing 2 leave x at 24 and a width of 22. A line without glyphs reports 0.
      endLine(line++, any ? x - sx : 0.0f);
      x = 0;
      y -= lh;
      any = false;
      ++i;
      continue;
    }
    // Other control characters take no room; the line feed has to be tested before this.
    if (ch < ' ') {
      ++i;
      continue;
    }
    if (s.encoding && ch == '[') {
      std::size_t j = i;
      // A bracket that opens no known code falls through and is drawn as an ordinary character.
      if (TextPrinter::ParseSymbol(chars, j, &st)) {
        i = j;
        continue;
      }
    }
    if (!GlyphOf(ch, g, StyleOf(st.bold, st.italic, s.fontStyle), baseline)) {
      ++i;
      continue;
    }
    if (st.sub != 0) {
      // Sub- and superscript: three quarters of the size, moved down or up.
      const float k = 0.75f;
      float shift = st.sub == 1 ? -TextPrinter::finalSize() * 0.25f : TextPrinter::finalSize() * 0.05f;
      g.x0 *= k, g.x1 *= k, g.advance *= k;
      // Scaling works towards the line's top, which by itself lifts the glyph. At size 20, a
      // bottom edge of -16 becomes -12, then -17 as subscript or -11 as superscript.
      g.y0 = g.y0 * k + shift;
      g.y1 = g.y1 * k + shift;
    }
    fn(static_cast<int>(i), ch, g, x, y, st);
    x += g.advance + sx;
    any = true;
    ++i;
  }
  // The last line has no line feed, so it is reported here; a text ending in a line feed therefore
  // reports one more, empty line.
  endLine(line, any ? x - sx : 0.0f);
}

}  // namespace

// The tint at the bottom of the stack is what lets the parser and Print call front() and back()
// without testing for an empty stack.
void TextPrinter::SymbolState::Reset(const Color& tint) {
  colors.clear();
  colors.push_back(tint);
  alpha = 1;
  sub = 0;
  bold = italic = underline = strike = ignoreColor = false;
}

// Moves index past the code only when it returns true. A null st recognises codes without applying
// them; a non-null one must have been reset, as colours read the top of its stack.
bool TextPrinter::ParseSymbol(std::span<const char32_t> s, std::size_t& index, SymbolState* st) {
  const std::size_t i = index;
  if (i >= s.size() || s[i] != '[') return false;
  if (Matches(s, i, "[-]")) {
    // The tint is never popped, so surplus closing codes are consumed without effect.
    if (st && st->colors.size() > 1) st->colors.pop_back();
    index = i + 3;
    return true;
  }
  // Colours first: the most common codes, and no other code has a hex digit where their ']' is.
  if (HexRun(s, i + 1, 6) && i + 7 < s.size() && s[i + 7] == ']') {
    if (st) {
      // Six digits carry no alpha, so the new colour inherits that of the colour it covers; the
      // eight-digit form brings its own.
      Color c{HexByte(s, i + 1), HexByte(s, i + 3), HexByte(s, i + 5), st->colors.back().a};
      st->colors.push_back(c);
    }
    index = i + 8;
    return true;
  }
  if (HexRun(s, i + 1, 8) && i + 9 < s.size() && s[i + 9] == ']') {
    if (st) st->colors.push_back(Color{HexByte(s, i + 1), HexByte(s, i + 3), HexByte(s, i + 5), HexByte(s, i + 7)});
    index = i + 10;
    return true;
  }
  struct Flag {
    std::string_view on;
    std::string_view off;
    bool SymbolState::*field;
  };
  static const Flag kFlags[] = {{"[b]", "[/b]", &SymbolState::bold},
                                {"[i]", "[/i]", &SymbolState::italic},
                                {"[u]", "[/u]", &SymbolState::underline},
                                {"[s]", "[/s]", &SymbolState::strike},
                                {"[c]", "[/c]", &SymbolState::ignoreColor}};
  for (const Flag& f : kFlags) {
    if (Matches(s, i, f.on)) {
      if (st) st->*f.field = true;
      // Opening codes are three characters long and closing ones four, which a new table entry
      // must match.
      index = i + 3;
      return true;
    }
  }
  for (const Flag& f : kFlags) {
    if (Matches(s, i, f.off)) {
      if (st) st->*f.field = false;
      index = i + 4;
      return true;
    }
  }
  if (HexRun(s, i + 1, 2) && i + 3 < s.size() && s[i + 3] == ']') {
    // This alpha is kept apart from the colour stack, so "[-]" does not restore it; it holds until
    // another two-digit code or a reset.
    if (st) st->alpha = HexByte(s, i + 1);
    index = i + 4;
    return true;
  }
  if (Matches(s, i, "[sub]") || Matches(s, i, "[sup]")) {
    // The fourth character tells the two apart: 'b' gives 1 for subscript, 'p' gives 2 for
    // superscript.
    if (st) st->sub = s[i + 3] == 'b' ? 1 : 2;
    index = i + 5;
    return true;
  }
  if (Matches(s, i, "[/sub]") || Matches(s, i, "[/sup]")) {
    // Either closing code ends both forms, since there is one field and no nesting.
    if (st) st->sub = 0;
    index = i + 6;
    return true;
  }
  if (Matches(s, i, "[url=")) {
    std::size_t j = i + 5;
    while (j < s.size() && s[j] != ']') ++j;
    // The target is skipped and the link's caption is left to be read as normal text. Without a
    // closing bracket the rest of the text counts as the target.
    index = j < s.size() ? j + 1 : s.size();
    return true;
  }
  if (Matches(s, i, "[/url]")) {
    index = i + 6;
    return true;
  }
  return false;
}

bool TextPrinter::ParseSymbol(std::string_view text, std::size_t& byteIndex) {
  if (byteIndex >= text.size() || text[byteIndex] != '[') return false;
  // Symbols are ASCII except a link's target; decode just enough.
  std::vector<char32_t> cps;
  std::size_t pos = byteIndex;
  // Maps each decoded code point to its byte offset, so that the parser's index can be turned back
  // into a byte position.
  std::vector<std::size_t> offsets;
  while (pos < text.size()) {
    offsets.push_back(pos);
    char32_t c = engine::DecodeUtf8(text, pos);
    cps.push_back(c);
    if (c == ']') break;
  }
  // The end offset is needed because a code usually ends exactly at the last decoded point. For
  // "[b]" at byte 5 the offsets are 5, 6, 7, 8, and index 3 gives 8.
  offsets.push_back(pos);
  std::size_t idx = 0;
  if (!ParseSymbol(std::span<const char32_t>(cps), idx, nullptr)) return false;
  byteIndex = offsets[idx];
  return true;
}

std::string TextPrinter::StripSymbols(std::string_view text) {
  std::vector<char32_t> chars;
  std::size_t pos = 0;
  while (pos < text.size()) chars.push_back(engine::DecodeUtf8(text, pos));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < chars.size();) {
    // On success the parser has already moved i past the code. Codes are removed here whatever
    // settings.encoding says.
    if (chars[i] == '[' && ParseSymbol(std::span<const char32_t>(chars), i, nullptr)) continue;
    engine::AppendUtf8(out, chars[i++]);
  }
  return out;
}

std::string TextPrinter::EncodeColor(const Color& c) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (float v : {c.r, c.g, c.b}) {
    // Rounds to the nearest byte and clamps, so 0.5 becomes 128, written "80", and values above 1
    // become "FF". The digits come without brackets.
    int b = std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string TextPrinter::EncodeColor32(const Color& c) {
  std::string out = EncodeColor(c);
  static const char* kHex = "0123456789ABCDEF";
  int b = std::clamp(static_cast<int>(std::lround(c.a * 255.0f)), 0, 255);
  out += kHex[b >> 4];
  out += kHex[b & 15];
  return out;
}

// WrapText may break a line on either side of these characters without needing a space.
bool TextPrinter::IsBreakableCJK(char32_t ch) {
  return (ch >= 0x2E80 && ch <= 0x9FFF) ||   // radicals, punctuation, kana, unified ideographs
         (ch >= 0xAC00 && ch <= 0xD7AF) ||   // hangul syllables
         (ch >= 0xF900 && ch <= 0xFAFF) ||   // compatibility ideographs
         (ch >= 0xFF00 && ch <= 0xFFEF) ||   // full-width forms
         (ch >= 0x20000 && ch <= 0x2FFFF);
}

void TextPrinter::Prepare(std::string_view text) {
  engine::Font* f = settings.dynamicFont;
  if (!f || text.empty()) return;
  // The whole text is requested, codes included, because nothing is parsed yet.
  f->RequestCharactersInTexture(text, settings.fontSize, settings.fontStyle);
  if (settings.encoding && settings.fontStyle == FontStyle::Normal) {
    bool bold = text.find("[b]") != std::string_view::npos;
    bool italic = text.find("[i]") != std::string_view::npos;
    if (bold) f->RequestCharactersInTexture(text, settings.fontSize, FontStyle::Bold);
    if (italic) f->RequestCharactersInTexture(text, settings.fontSize, FontStyle::Italic);
    // Asked for as soon as both codes occur, even if their runs do not overlap.
    if (bold && italic) f->RequestCharactersInTexture(text, settings.fontSize, FontStyle::BoldAndItalic);
  }
}

// The second character is ignored, so no kerning is applied. The baseline is looked up on each
// call, unlike in the passes over a whole text.
bool TextPrinter::GetGlyph(char32_t ch, char32_t, Glyph& out, FontStyle style) {
  return GlyphOf(ch, out, style, DynamicBaseline());
}

Vector2 TextPrinter::CalculatePrintedSize(std::string_view text) {
  if (text.empty()) return {0, 0};
  auto chars = Decode(text);
  float maxW = 0;
  int lines = 0;
  Layout(chars, [](int, char32_t, const Glyph&, float, float, const SymbolState&) {},
         [&](int, float w) {
           maxW = std::max(maxW, w);
           ++lines;
         });
  // Spacing lies between lines only, so the last one is taken off: two lines of height 22 with
  // spacing 2 at scale 1 measure 42.
  return {maxW, static_cast<float>(lines) * finalLineHeight() - settings.spacingY * settings.fontScale};
}

// Returns whether the whole text fitted. When the lines run out, final keeps what was wrapped up
// to that point; when the rectangle or line height is below 1, it is empty.
bool TextPrinter::WrapText(std::string_view text, std::string& final, bool, bool, bool noWrap) {
  final.clear();
  const auto& s = settings;
  const float lh = finalLineHeight();
  if (s.rectWidth < 1 || s.rectHeight < 1 || lh < 1) return false;
  if (text.empty()) return true;
  int maxLineCount = s.maxLines > 0 ? s.maxLines : 1000000;
  if (s.rectHeight < 1000000) {
    // The last line needs no spacing below it, so one spacing is added before dividing: height 42
    // with spacing 2 and line height 22 gives 44 / 22 = 2 lines instead of 1.
    int byHeight = static_cast<int>(std::floor((static_cast<float>(s.rectHeight) + s.spacingY * s.fontScale) / lh));
    maxLineCount = std::min(maxLineCount, std::max(byHeight, 0));
  }
  if (maxLineCount < 1) return false;

  auto chars = Decode(text);
  final.reserve(text.size() + 16);
  const float sx = finalSpacingX();
  SymbolState& st = t_state;
  st.Reset(s.tint);
  float lineAdv = 0;    // advances on the current line
  int lineCount = 0;    // printed characters on the current line
  float sinceAdv = 0;   // advances after the line's last space
  int sinceCount = 0;
  std::size_t lastSpace = std::string::npos;  // byte offset of that space in `final`
  int lines = 1;
  bool fits = true;
  bool prevCJK = false;
  Glyph g;
  const float baseline = DynamicBaseline();
  // lround(width) > rectWidth, for the widths a line can have: rounding half away from zero
  // passes the width exactly when it reaches half a pixel past the rectangle.
  const double overflowAt = static_cast<double>(s.rectWidth) + 0.5;

  // Counts spacing between characters but not after the last, the same width Layout reports.
  auto lineWidth = [&](float adv, int n) { return n > 0 ? adv + sx * static_cast<float>(n - 1) : 0.0f; };
  auto newLine = [&]() -> bool {
    if (lines >= maxLineCount) return false;
    ++lines;
    return true;
  };
  // A line break written as it stands (a line feed, or the space that overflows): the next line
  // starts empty. False when no line is left.
  auto breakLine = [&]() -> bool {
    if (!newLine()) return false;
    final += '\n';
    lineAdv = sinceAdv = 0;
    lineCount = sinceCount = 0;
    lastSpace = std::string::npos;
    prevCJK = false;
    return true;
  };

  for (std::size_t i = 0; i < chars.size();) {
    const char32_t ch = chars[i];
    if (ch == '\n') {
      if (!breakLine()) {
        fits = false;
        break;
      }
      ++i;
      continue;
    }
    if (s.encoding && ch == '[') {
      std::size_t j = i;
      if (ParseSymbol(chars, j, &st)) {
        // Codes are copied through at no width, so the wrapped text still carries its styling when
        // it is printed.
        for (std::size_t k = i; k < j; ++k) AppendChar(final, chars[k]);
        i = j;
        continue;
      }
    }
    if (!GlyphOf(ch, g, StyleOf(st.bold, st.italic, s.fontStyle), baseline)) {
      // A character without a glyph is kept in the output but adds no width, just as Layout draws
      // nothing for it.
      AppendChar(final, ch);
      ++i;
      continue;
    }
    const bool cjk = IsBreakableCJK(ch);
    const float after = lineWidth(lineAdv + g.advance, lineCount + 1);
    // The first character of a line is accepted even if it is wider than the rectangle; otherwise
    // every new line would overflow again before holding anything.
    if (!noWrap && lineCount > 0 && static_cast<double>(after) >= overflowAt) {
      if (ch == ' ') {
        // The space that overflows ends the line.
        if (!breakLine()) {
          fits = false;
          break;
        }
        ++i;
        continue;
      }
      if (!newLine()) {
        fits = false;
        break;
      }
      // Moves the unfinished word down. With width 50 and characters 10 wide, "ab cde" overflows
      // at 'e': the space becomes a line feed, "cd" carries 20 over, and 'e' then makes it 30.
      if (lastSpace != std::string::npos && !(cjk || prevCJK)) {
        // A space is a single byte in UTF-8, so it can be overwritten in place without shifting
        // the text after it.
        final[lastSpace] = '\n';
        lineAdv = sinceAdv;
        lineCount = sinceCount;
      } else {
        // Before a Chinese character, or inside a word wider than the line.
        final += '\n';
        lineAdv = 0;
        lineCount = 0;
      }
      // The new line contains no space yet, so all of it counts as the current word.
      sinceAdv = lineAdv;
      sinceCount = lineCount;
      lastSpace = std::string::npos;
    }
    AppendChar(final, ch);
    lineAdv += g.advance;
    ++lineCount;
    if (ch == ' ') {
      // Must follow the append, since the offset is that of the byte just written.
      lastSpace = final.size() - 1;
      sinceAdv = 0;
      sinceCount = 0;
    } else {
      sinceAdv += g.advance;
      ++sinceCount;
    }
    prevCJK = cjk;
    ++i;
  }
  return fits;
}

// Appends four vertices, UVs and colours per glyph and leaves earlier buffer contents untouched.
void TextPrinter::Print(std::string_view text, std::vector<Vector3>& verts, std::vector<Vector2>& uvs,
                        std::vector<Color>& cols, std::span<const uint8_t> bAlpha) {
  if (text.empty()) return;
  auto chars = Decode(text);
  // Per-character alpha needs one byte for each code point, including codes and line feeds; an
  // array of another length is ignored.
  const bool perChar = !bAlpha.empty() && bAlpha.size() == chars.size();
  const float lh = finalLineHeight();
  std::size_t lineStart = verts.size();
  Layout(
      chars,
      [&](int index, char32_t, const Glyph& g, float x, float y, const SymbolState& st) {
        Color c = st.ignoreColor ? st.colors.front() : st.colors.back();
        if (!st.ignoreColor && st.colors.size() > 1) {
          // Inline colours keep the tint's alpha on top of their own.
          c.a *= st.colors.front().a;
        }
        c.a *= st.alpha;
        // Replaces the alpha worked out so far, including that of the tint and the inline codes.
        if (perChar) c.a = static_cast<float>(bAlpha[static_cast<std::size_t>(index)]) / 255.0f;
        const float x0 = x + g.x0, x1 = x + g.x1, y0 = y + g.y0, y1 = y + g.y1;
        verts.emplace_back(x0, y0, 0);
        verts.emplace_back(x0, y1, 0);
        verts.emplace_back(x1, y1, 0);
        verts.emplace_back(x1, y0, 0);
        for (const auto& uv : g.uv) uvs.push_back(uv);
        if (settings.gradient) {
          auto grad = [&](float vy) {
            // The gradient spans the line's height, not the glyph's: with the top at 0 and a
            // height of 20, a corner at -5 gets t = 0.75.
            float t = lh > 0 ? std::clamp((vy - (y - lh)) / lh, 0.0f, 1.0f) : 1.0f;
            Color k = Color::LerpUnclamped(settings.gradientBottom, settings.gradientTop, t);
            return Color{c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
          };
          Color bottom = grad(y0), top = grad(y1);
          cols.push_back(bottom);
          cols.push_back(top);
          cols.push_back(top);
          cols.push_back(bottom);
        } else {
          for (int k = 0; k < 4; ++k) cols.push_back(c);
        }
      },
      [&](int, float w) {
        // A line's width is known only at its end, so its vertices are shifted afterwards, from
        // lineStart on.
        float off = AlignOffset(w);
        if (off != 0)
          for (std::size_t k = lineStart; k < verts.size(); ++k) verts[k].x += off;
        lineStart = verts.size();
      });
}

// Appends two corners per printed character, lower left then upper right, and its code point index
// in the given text, codes included. Boxes use the advance, not the drawn shape, so spaces with a
// glyph can be hit too.
void TextPrinter::PrintExactCharacterPositions(std::string_view text, std::vector<Vector3>& verts,
                                               std::vector<int>& indices) {
  if (text.empty()) return;
  auto chars = Decode(text);
  const float size = finalSize();
  std::size_t lineStart = verts.size();
  Layout(
      chars,
      [&](int index, char32_t, const Glyph& g, float x, float y, const SymbolState&) {
        verts.emplace_back(x, y - size, 0);
        verts.emplace_back(x + g.advance, y, 0);
        indices.push_back(index);
      },
      [&](int, float w) {
        float off = AlignOffset(w);
        if (off != 0)
          for (std::size_t k = lineStart; k < verts.size(); ++k) verts[k].x += off;
        lineStart = verts.size();
      });
}

int TextPrinter::GetCharacterIndexAtPosition(std::string_view text, Vector2 pos) {
  std::vector<Vector3> verts;
  std::vector<int> indices;
  PrintExactCharacterPositions(text, verts, indices);
  int best = -1;
  float bestDist = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // Entry i of indices owns vertices 2i and 2i + 1, which holds because both vectors start empty
    // here.
    const Vector3& lo = verts[2 * i];
    const Vector3& hi = verts[2 * i + 1];
    if (pos.y < lo.y || pos.y > hi.y) continue;
    if (pos.x >= lo.x && pos.x <= hi.x) return indices[i];
    float d = pos.x < lo.x ? lo.x - pos.x : pos.x - hi.x;
    if (best < 0 || d < bestDist) {
      // Right of a character, the position after it is meant: past a line whose last index is 2,
      // the result is 3. A point at a height no box covers leaves -1.
      best = pos.x > hi.x ? indices[i] + 1 : indices[i];
      bestDist = d;
    }
  }
  return best;
}

}  // namespace toolkit

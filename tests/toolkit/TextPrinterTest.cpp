/*
 * Lays out and prints short texts whose glyph advances are known and compares widths, wraps,
 * corners and colours with sums worked out by hand. The layout code is reached in two ways:
 * directly through TextPrinter, which reads the shared TextPrinter::settings, or through a
 * UILabel, whose processed text and printed size are read back. Tests that call the printer
 * directly fill those settings first. Label geometry is read after a Step, since a frame has to
 * run for it to be filled. The last tests use TrueType fonts read from the system, so those font
 * files must be installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ToolkitTestUtil.h"
#include "engine/text/Utf.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UILabel.h"

using namespace engine;
using namespace toolkit;
using toolkit_test::UITest;

namespace {

class TextPrinterTestLabel : public UITest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates rootGo, which the font is added to.
    UITest::SetUp();
    font = toolkit_test::MakeFixedFont(rootGo);
  }
  // The text is set last, when the font, size and overflow that decide its layout are in place.
  // The default width of 1000 is far wider than the texts used with it, so a test that wants
  // wrapping passes a small width.
  UILabel* MakeLabel(const std::string& text, int width = 1000, UILabel::Overflow overflow = UILabel::Overflow::ClampContent) {
    auto* l = AddWidget<UILabel>("Label", rootGo, Vector3(0, 0, 0), width, 200, 1);
    l->set_bitmapFont(font);
    l->set_fontSize(16);
    l->set_overflowMethod(overflow);
    l->set_pivot(UIWidget::Pivot::TopLeft);
    l->set_alignment(UILabel::Alignment::Left);
    l->set_text(text);
    return l;
  }
  // Assigns a whole new Settings, so spacingY or alignment left by earlier layout falls back to
  // its default. Changes to other fields must therefore come after this call. The default width of
  // a million keeps measured text from wrapping.
  void UsePrinter(int width = 1000000, float spacingX = 0) {
    auto& s = TextPrinter::settings;
    s = TextPrinter::Settings{};
    s.bitmapFont = font;
    s.fontSize = 16;
    s.rectWidth = width;
    s.spacingX = spacingX;
  }
  UIFont* font = nullptr;
};

struct WidthCase {
  const char* text;
  float spacingX;
  float width;
};

TEST_F(TextPrinterTestLabel, PrintedWidthIsTheSumOfAdvancesAndSpacing) {
  // The advances are a 10, b 12, i 4, space 5 and 16 for a Chinese character. Spacing goes between
  // glyphs and not after the last: "ab" with spacing 2 is 10 + 2 + 12 = 24, and "ii" with 3 is 4 +
  // 3 + 4 = 11. Markup adds neither an advance nor a spacing.
  const WidthCase cases[] = {
      {"a", 0, 10},          {"ab", 0, 22},       {"ab", 2, 24},          {"a b", 1, 10 + 5 + 12 + 2},
      {"ii", 3, 11},         {"", 0, 0},          {"中文", 0, 32},        {"a中b", 1, 10 + 16 + 12 + 2},
      {"[ff0000]a[-]b", 0, 22}, {"[b]a[/b]", 0, 10}, {"[80]ab", 0, 22},     {"[url=x]a[/url]", 0, 10},
  };
  for (const auto& c : cases) {
    UsePrinter(1000000, c.spacingX);
    EXPECT_FLOAT_EQ(TextPrinter::CalculatePrintedSize(c.text).x, c.width) << c.text;
  }
}

TEST_F(TextPrinterTestLabel, PrintedHeightIsLinesTimesLineHeightLessSpacing) {
  UsePrinter();
  TextPrinter::settings.spacingY = 4;
  EXPECT_FLOAT_EQ(TextPrinter::CalculatePrintedSize("a").y, 16);
  // Each line takes 16 + 4 = 20, and the last gives its spacing back: 60 - 4 = 56.
  EXPECT_FLOAT_EQ(TextPrinter::CalculatePrintedSize("a\nb\nc").y, 3 * 20 - 4);
  // The width is that of the widest line: "abab" is 10 + 12 + 10 + 12 = 44.
  EXPECT_FLOAT_EQ(TextPrinter::CalculatePrintedSize("ab\nabab").x, 44);
}

TEST_F(TextPrinterTestLabel, ColourCodesTakeNoWidthAndStayInProcessedText) {
  UILabel* l = MakeLabel("[ff0000]ab[-] a", 1000, UILabel::Overflow::ResizeFreely);
  EXPECT_EQ(l->processedText(), "[ff0000]ab[-] a");
  EXPECT_FLOAT_EQ(l->printedSize().x, 10 + 12 + 5 + 10);
  // ResizeFreely replaces the width of 1000 given to the label with the printed width.
  EXPECT_EQ(l->width(), 37);
  Step();
  // Three printed glyphs (the space has one too): red, red, white, white.
  const auto& g = l->geometry();
  // Four vertices for each glyph, with the colours running parallel to them: 0 starts the first a,
  // 4 the b, 8 the space and 12 the last a.
  ASSERT_EQ(g.verts.size(), 16u);
  EXPECT_EQ(g.cols[0], Color(1, 0, 0, 1));
  EXPECT_EQ(g.cols[4], Color(1, 0, 0, 1));
  EXPECT_EQ(g.cols[12], Color(1, 1, 1, 1));
}

TEST_F(TextPrinterTestLabel, AlphaCodeAndStackedColours) {
  UsePrinter();
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<Color> c;
  // Colours nest: blue is laid over green, the first [-] returns to green and the second to the
  // base colour. [80] then changes the alpha alone, to 0x80 = 128 of 255.
  TextPrinter::Print("[00ff00]a[0000ff80]b[-]a[-][80]a", v, uv, c);
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c[0], Color(0, 1, 0, 1));
  EXPECT_NEAR(c[4].a, 128.0f / 255, 1e-6f);
  EXPECT_EQ(c[4].b, 1.0f);
  EXPECT_EQ(c[8], Color(0, 1, 0, 1));
  EXPECT_NEAR(c[12].a, 128.0f / 255, 1e-6f);
  // Green and blue both have red 0, so a red of 1 shows that both codes were taken off again.
  EXPECT_EQ(c[12].r, 1.0f);
}

TEST_F(TextPrinterTestLabel, WrappingBreaksAtSpacesAndKeepsTheCharacterCount) {
  // "ab ab ab": 22 + 5 + 22 = 49 fits in 50; the third word goes to a new line.
  UILabel* l = MakeLabel("ab ab ab", 50);
  EXPECT_EQ(l->processedText(), "ab ab\nab");
  // The break takes the place of the space, so both texts have 8 characters and an index into one
  // is valid in the other. This holds for breaks at spaces; a break inside a word adds a
  // character.
  EXPECT_EQ(Utf16Length(l->processedText()), Utf16Length(l->text()));
  EXPECT_FLOAT_EQ(l->printedSize().x, 49);
  EXPECT_FLOAT_EQ(l->printedSize().y, 32);
  // Explicit line breaks always break.
  l->set_text("a\nb");
  EXPECT_EQ(l->processedText(), "a\nb");
}

TEST_F(TextPrinterTestLabel, WrapCases) {
  struct Case {
    const char* text;
    int width;
    const char* wrapped;
  };
  // A line breaks before the glyph that would pass the width. At 30, "ab" is 22 and another a
  // would make 32. At 40, two Chinese characters are 32 and a third would make 48, while "ab中" is
  // 38. In "ab  ab" the first space still fits (27), and the second becomes the break.
  const Case cases[] = {
      {"abababab", 30, "ab\nab\nab\nab"},     // a word wider than the line breaks inside it
      {"中文字中文字", 40, "中文\n字中\n文字"},  // Chinese breaks before any character
      {"ab中文", 40, "ab中\n文"},
      {"[ff0000]ab ab[-] ab", 50, "[ff0000]ab ab[-]\nab"},  // markup copied, no width
      {"ab  ab", 30, "ab \nab"},
  };
  for (const auto& c : cases) {
    UILabel* l = MakeLabel(c.text, c.width);
    EXPECT_EQ(l->processedText(), c.wrapped) << c.text;
    // Each case has its own label, removed here so that the labels do not pile up under the root.
    Object::DestroyImmediate(l->gameObject());
  }
}

// A line's width is rounded to whole pixels before it is held against the rectangle: half a
// pixel past it wraps, less does not.
TEST_F(TextPrinterTestLabel, WrapRoundsTheLineWidthToWholePixels) {
  const struct {
    float spacingX;
    // "ab" comes to 22.4, 22.5 and 21.5 against a width of 22. 22.4 rounds to 22 and fits, while
    // 22.5 rounds to 23 and breaks.
    const char* wrapped;
  } cases[] = {{0.4f, "ab"}, {0.5f, "a\nb"}, {-0.5f, "ab"}};
  for (const auto& c : cases) {
    UsePrinter(22, c.spacingX);  // "ab" is 22 pixels and one spacing wide
    std::string wrapped;
    // Wrapping succeeds in the broken case too: the result tells that the text fitted the
    // rectangle, not that it stayed on one line.
    EXPECT_TRUE(TextPrinter::WrapText("ab", wrapped));
    EXPECT_EQ(wrapped, c.wrapped) << c.spacingX;
  }
}

TEST_F(TextPrinterTestLabel, NoWrapKeepsOneLinePerExplicitBreak) {
  UILabel* l = MakeLabel("", 30);
  l->noWrap = true;
  // The first line is 76 wide in a label of 30 and still stays whole.
  l->set_text("ab ab ab\nab");
  EXPECT_EQ(l->processedText(), "ab ab ab\nab");
}

TEST_F(TextPrinterTestLabel, LineLimitAndShrinkContent) {
  UILabel* l = MakeLabel("ab ab ab", 50);
  l->set_maxLineCount(1);
  // The line past the limit is dropped, not squeezed into the first.
  EXPECT_EQ(l->processedText(), "ab ab");
  // Shrinking lowers the scale until the text fits two lines of the height.
  UILabel* s = MakeLabel("", 50, UILabel::Overflow::ShrinkContent);
  // At full size the text would be 76 wide on one line, or 32 high on two, and neither fits 50 ×
  // 16. One line needs a scale of about 50 / 76 = 0.66 or less.
  s->SetDimensions(50, 16);
  s->set_text("ab ab ab");
  EXPECT_EQ(s->processedText().find('\n'), std::string::npos);
  EXPECT_LE(s->printedSize().x, 50);
  EXPECT_LE(s->printedSize().y, 16);
}

TEST_F(TextPrinterTestLabel, ResizeFreelyTakesTheWidestLine) {
  UILabel* l = MakeLabel("a\nabab\nb", 10, UILabel::Overflow::ResizeFreely);
  // The starting width of 10 neither wraps nor limits the text: the size becomes 44 for "abab" by
  // three lines of 16.
  EXPECT_EQ(l->width(), 44);
  EXPECT_EQ(l->height(), 48);
  EXPECT_EQ(l->processedText(), "a\nabab\nb");
}

TEST_F(TextPrinterTestLabel, ExactCharacterPositionsOfAb) {
  UsePrinter(1000000, 2);
  std::vector<Vector3> verts;
  std::vector<int> indices;
  TextPrinter::PrintExactCharacterPositions("a[ff0000]b", verts, indices);
  ASSERT_EQ(indices.size(), 2u);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[1], 9);  // markup keeps its places in the indices
  // Two corners for each printed character, bottom left and top right, with y running down from 0
  // at the top of the text. b starts after a and one spacing, 10 + 2 = 12, and ends at 24.
  ASSERT_EQ(verts.size(), 4u);
  EXPECT_EQ(verts[0], Vector3(0, -16, 0));
  EXPECT_EQ(verts[1], Vector3(10, 0, 0));
  EXPECT_EQ(verts[2], Vector3(12, -16, 0));
  EXPECT_EQ(verts[3], Vector3(24, 0, 0));
  // x = 13 lies within b, which covers 12 to 24.
  EXPECT_EQ(TextPrinter::GetCharacterIndexAtPosition("ab", Vector2(13, -5)), 1);
}

TEST_F(TextPrinterTestLabel, AlignmentMovesEachLine) {
  UsePrinter(100);
  TextPrinter::settings.alignment = TextPrinter::Alignment::Right;
  std::vector<Vector3> verts;
  std::vector<int> idx;
  TextPrinter::PrintExactCharacterPositions("a\nab", verts, idx);
  // Each line is shifted by its own free space: 100 - 10 = 90 for "a" and 100 - 22 = 78 for "ab".
  // verts[2] is the first corner on the second line.
  EXPECT_FLOAT_EQ(verts[0].x, 90);
  EXPECT_FLOAT_EQ(verts[2].x, 78);
  TextPrinter::settings.alignment = TextPrinter::Alignment::Center;
  verts.clear();
  idx.clear();
  TextPrinter::PrintExactCharacterPositions("ab", verts, idx);
  // Half of the free space: (100 - 22) / 2 = 39.
  EXPECT_FLOAT_EQ(verts[0].x, 39);
}

TEST_F(TextPrinterTestLabel, MarkupRecognition) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  // Brackets that form no known code stay as text, such as a colour of four digits or "[-" without
  // its end. An unclosed "[url=" swallows the rest, and an opening tag needs no closing one to be
  // removed.
  const Case cases[] = {
      {"a[b]b[/b][ff0000]c[-]", "abc"}, {"[ff00]x", "[ff00]x"},       {"[zz]", "[zz]"},
      {"[url=x", ""},                    {"[b][i]x", "x"},             {"[sub]1[/sub][sup]2[/sup]", "12"},
      {"[FF00FF80]a", "a"},              {"[c]a[/c][u]b[/u][s]c[/s]", "abc"}, {"[-", "[-"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextPrinter::StripSymbols(c.text), c.stripped) << c.text;
  // The alpha is left out, and 0.5 × 255 = 127.5 rounds up to 128, which is 80 in hex.
  EXPECT_EQ(TextPrinter::EncodeColor(Color(1, 0.5f, 0, 1)), "FF8000");
}

TEST_F(TextPrinterTestLabel, TextLookupHookAndTypedInput) {
  struct Keys : ILabelText {
    std::string LookupText(const std::string& t) override { return t == "KEY" ? std::string("value") : t; }
  } keys;
  ToolkitPorts::SetLabelText(&keys);
  UILabel* l = MakeLabel("KEY");
  EXPECT_EQ(l->text(), "value");
  EXPECT_TRUE(l->isInitText);
  // An input label shows what was typed, so the same text now skips the lookup.
  l->isInput = true;
  l->set_text("KEY");
  EXPECT_EQ(l->text(), "KEY");
  // keys lives on this test's stack, so the port must let go of it before the test returns. The
  // checks above are EXPECTs, which carry on after a failure, so this line is still reached.
  ToolkitPorts::SetLabelText(nullptr);
}

TEST_F(TextPrinterTestLabel, ShadowCopiesAreDrawnFirst) {
  UILabel* l = MakeLabel("ab");
  l->set_effectStyle(UILabel::Effect::Shadow);
  l->set_effectColor(Color(0, 0, 0, 1));
  Step();
  const auto& g = l->geometry();
  // Two glyphs of four vertices, doubled by the shadow. The copies come first so that the text is
  // drawn over them.
  ASSERT_EQ(g.verts.size(), 16u);
  EXPECT_EQ(g.cols[0], Color(0, 0, 0, 1));
  EXPECT_EQ(g.cols[8], Color(1, 1, 1, 1));
  // Vertices 0 and 8 are the same corner of a: the shadow lies one unit right and one down.
  EXPECT_FLOAT_EQ(g.verts[0].x, g.verts[8].x + 1);
  EXPECT_FLOAT_EQ(g.verts[0].y, g.verts[8].y - 1);
}

TEST_F(TextPrinterTestLabel, PerCharacterAlphaReplacesTheColourAlpha) {
  UsePrinter();
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<Color> c;
  // 14 characters: the markup takes places too; b is at 9 and the last a at 13.
  const uint8_t alphas[] = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 51};
  TextPrinter::Print("a[ff0000]b[-]a", v, uv, c, alphas);
  ASSERT_EQ(c.size(), 12u);
  EXPECT_FLOAT_EQ(c[0].a, 1);
  EXPECT_FLOAT_EQ(c[4].a, 0);
  // 51 / 255 = 0.2. The zeros at the places of the markup affect no glyph.
  EXPECT_FLOAT_EQ(c[8].a, 0.2f);
}

// Real fonts: Debian's DejaVu Sans and WenQuanYi Micro Hei.
class TextPrinterTestFontLabel : public UITest {};

TEST_F(TextPrinterTestFontLabel, PrintedWidthMatchesTheFontsAdvances) {
  Font* f = toolkit_test::LoadFont(toolkit_test::kDejaVu, "DejaVuSans");
  ASSERT_NE(f, nullptr);
  auto* l = AddWidget<UILabel>("L", rootGo, Vector3(0, 0, 0), 100, 40, 1);
  l->set_trueTypeFont(f);
  l->set_fontSize(20);
  l->set_spacingX(1);
  l->set_overflowMethod(UILabel::Overflow::ResizeFreely);
  l->set_text("Hello, [00ff00]World[-]!");
  const std::string plain = "Hello, World!";
  // Glyphs must be requested at this size before GetCharacterInfo can find them.
  f->RequestCharactersInTexture(plain, 20);
  int sum = 0;
  for (char ch : plain) {
    CharacterInfo info;
    ASSERT_TRUE(f->GetCharacterInfo(static_cast<char32_t>(ch), info, 20));
    sum += info.advance;
  }
  // Thirteen characters have twelve gaps, each with a spacing of 1.
  EXPECT_FLOAT_EQ(l->printedSize().x, static_cast<float>(sum + static_cast<int>(plain.size()) - 1));
  Step();
  // One quad per glyph, uvs inside the font texture.
  EXPECT_EQ(l->geometry().quadCount(), static_cast<int>(plain.size()));
  for (const Vector2& uv : l->geometry().uvs) {
    EXPECT_GE(uv.x, 0);
    EXPECT_LE(uv.x, 1);
    EXPECT_GE(uv.y, 0);
    EXPECT_LE(uv.y, 1);
  }
  EXPECT_EQ(l->mainTexture(), f->texture());
}

TEST_F(TextPrinterTestFontLabel, LongMixedChineseAndLatinTextWrapsToItsWidth) {
  Font* f = toolkit_test::LoadFont(toolkit_test::kMicroHei, "MicroHei");
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int i = 0; i < 12; ++i)
    text += "[ffcc00]欢迎来到[-]the world of 江湖, where heroes 相遇 and legends begin。";
  auto* l = AddWidget<UILabel>("L", rootGo, Vector3(0, 0, 0), 300, 100, 1);
  l->set_trueTypeFont(f);
  l->set_fontSize(22);
  l->set_spacingY(4);
  l->set_overflowMethod(UILabel::Overflow::ResizeHeight);
  l->set_text(text);
  const std::string& out = l->processedText();

  // Every line fits the width; dropping the breaks gives the text back with spaces for the
  // breaks that replaced one.
  int lines = 1;
  std::string line, joined;
  // Font, size and spacing are not set in this test, so the measuring relies on what the label's
  // layout left in the shared settings. Only the width is opened up, so that a line is measured
  // whole.
  TextPrinter::settings.rectWidth = 1000000;
  auto checkLine = [&](const std::string& s) { EXPECT_LE(TextPrinter::CalculatePrintedSize(s).x, 300.0f) << s; };
  // Going byte by byte is enough, as a line break byte never occurs inside a longer UTF-8
  // character.
  for (char ch : out) {
    if (ch == '\n') {
      checkLine(line);
      line.clear();
      ++lines;
      continue;
    }
    line += ch;
  }
  // No break follows the last line, so the loop has not checked it.
  checkLine(line);
  EXPECT_GT(lines, 10);
  std::string a = text, b = out;
  // Some breaks replaced a space and others were put between Chinese characters, so spaces are
  // dropped from both sides before comparing.
  std::erase(a, ' ');
  std::erase(b, ' ');
  std::erase(b, '\n');
  EXPECT_EQ(a, b);
  // The label's height is the printed height: lines × (size + spacing) − spacing.
  EXPECT_FLOAT_EQ(l->printedSize().y, static_cast<float>(lines * 26 - 4));
  EXPECT_EQ(l->height(), lines * 26 - 4);
}

TEST_F(TextPrinterTestFontLabel, RebuiltFontTextureRefillsTheLabel) {
  std::string error;
  auto bytes = toolkit_test::ReadFile(toolkit_test::kDejaVu);
  FontAtlasOptions small;
  // The atlas may grow from 128 to 256 at most, which the twenty large letters requested below
  // overflow.
  small.initialSize = 128;
  small.maxSize = 256;
  Font* f = Font::FromBytes("Small", bytes, error, small);
  ASSERT_NE(f, nullptr) << error;
  auto* l = AddWidget<UILabel>("L", rootGo, Vector3(0, 0, 0), 400, 40, 1);
  l->set_trueTypeFont(f);
  l->set_fontSize(24);
  l->set_text("abc");
  Step();
  ASSERT_TRUE(l->geometry().hasVertices());
  // The label must be settled here, or the later check could not tell that the rebuild marked it.
  EXPECT_FALSE(l->hasChanged());
  // Another text at a large size no longer fits: the texture is rebuilt and the label refills.
  f->RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRST", 64);
  EXPECT_GT(f->rebuildCount(), 0);
  // The request went to the font alone, so the mark reached the label through the rebuild.
  EXPECT_TRUE(l->hasChanged());
  Step();
  CharacterInfo info;
  // Refilling requested the label's own glyphs again, so they are in the new texture.
  EXPECT_TRUE(f->GetCharacterInfo('a', info, 24));
}

}  // namespace

// The chat and label text utilities of UITools: markup symbols out and back in, multi-language
// chat messages, measuring in fixed-metric fonts, the ellipsis, rich labels through their
// stand-ins and the name order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/font/FakeFontFace.h"
#include "engine/font/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "lua/State.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UIFont.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

// Gives each test its own engine and collects what it logs as errors, so a test can check both a
// result and whether the failure was reported. The log manager and the current language outlive a
// test, which is why SetUp and TearDown put them back.
class UIToolsChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    engine.logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      // Warnings and plain messages are left out, so an empty list means no errors, not silence.
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
    };
  }
  void TearDown() override {
    LanguageManager::CurLanguage = "En";
    LogManager::ResetForTests();
  }

  // A label `width` wide whose bitmap font has lower-case letters 3 wide, '.' 2, 'W' 8 and
  // U+4E2D 4 wide, under "parent".
  toolkit::UILabel* FixedLabel(int width) {
    // The parent carries no label itself, which lets a test tell a lookup by child name from one
    // on the object given.
    engine::GameObject* parent = engine::GameObject::Create("parent");
    engine::GameObject* go = engine::GameObject::Create("lb_name");
    go->transform()->SetParent(parent->transform(), false);
    auto* font = go->AddComponent<toolkit::UIFont>();
    auto add = [&](char32_t ch, int advance) {
      toolkit::BMGlyph g;
      g.id = static_cast<int>(ch);
      g.width = g.advance = advance;
      g.height = 12;
      font->glyphs.push_back(g);
    };
    for (char32_t c = 'a'; c <= 'z'; ++c) add(c, 3);
    add('.', 2);
    add('W', 8);
    add(U'\u4E2D', 4);
    // The glyphs were pushed straight into the font's list, so the font has to be told that they
    // changed before a label measures with it.
    font->MarkAsChanged();
    font->material = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    auto* label = go->AddComponent<toolkit::UILabel>();
    label->set_bitmapFont(font);
    label->set_fontSize(16);
    // With this overflow mode the label grows in height and keeps its width, so the width passed
    // in stays the limit that the ellipsis works against.
    label->set_overflowMethod(toolkit::UILabel::Overflow::ResizeHeight);
    label->SetDimensions(width, 20);
    return label;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  // The member has the same name as the namespace. Code such as engine::GameObject still compiles
  // because a name before :: is looked up among namespaces and types, not variables.
  engine::Engine engine;
  std::vector<std::string> errors;
};

TEST_F(UIToolsChatTest, MarkupSymbolsAreStrippedExactly) {
  struct Case {
    const char* text;
    const char* stripped;
    const char* exceptColour;
  };
  // Each row gives the text, the text without any symbol, and the text with just its colour
  // symbols kept. Six or eight hex digits and [-] count as colour; the two-digit alpha [8F] does
  // not and goes in both forms. Symbols are matched exactly, so the capital [B] and the unclosed
  // [b stay as text. In "[[b]b]" the inner [b] goes, and the "[b]" left over is not examined
  // again.
  const Case cases[] = {
      {"a[b]b[/b][ff0000]c[-]", "abc", "ab[ff0000]c[-]"},
      {"[ff00]", "[ff00]", "[ff00]"},  // neither a colour nor an alpha
      {"[zz]", "[zz]", "[zz]"},
      {"x[url=x", "x", "x"},  // a link without its end runs to the end of the text
      {"[url=http://a]link[/url]!", "link!", "link!"},
      {"[b][i]x", "x", "x"},  // side by side, all go
      {"[8F]half[/c][c]", "half", "half"},
      {"[sub]1[/sub][sup]2[/sup][u]3[/u][s]4[/s]", "1234", "1234"},
      {"[FF00AA80]rgba[-]", "rgba", "[FF00AA80]rgba[-]"},
      {"[[b]b]", "[b]", "[b]"},  // removing a symbol never joins the text before it into one
      {"[", "[", "["},
      {"[b", "[b", "[b"},
      {"[/x][B][-", "[/x][B][-", "[/x][B][-"},
      {"\xE4\xB8\xAD[ff0000]\xE6\x96\x87[-]", "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD[ff0000]\xE6\x96\x87[-]"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UITools::StripSymbolExtents(c.text), c.stripped) << c.text;
    EXPECT_EQ(UITools::StripSymbolExtentsExceptColor(c.text), c.exceptColour) << c.text;
  }
  // The symbol [url=b] starts at index 1 and is 7 characters long; index 0 holds a plain letter,
  // so the length there is 0.
  EXPECT_EQ(UITools::MarkupSymbolLength("a[url=b]c", 1), 7u);
  EXPECT_EQ(UITools::MarkupSymbolLength("a[url=b]c", 0), 0u);
}

TEST_F(UIToolsChatTest, ExtentListsPutTheSymbolsBackAndKeepTheMessageWhenMalformed) {
  struct Case {
    const char* content;
    const char* extent;
    const char* expected;
    bool logged;
  };
  // An extent is a list of position^symbol entries joined by '&'. Positions refer to the bare
  // content, not to the text as it grows: in "acd", 1 puts [b] before c and 2 puts [/b] before d,
  // although [b] has already been inserted. A position equal to the length is accepted and
  // appends; a larger, negative or unreadable one is logged and its entry skipped.
  const Case cases[] = {
      {"acd", "1^[b]&2^[/b]", "a[b]c[/b]d", false},
      {"abc", "", "abc", false},                      // no symbols to put back
      {"abc", "3^[-]", "abc[-]", false},              // at the very end
      {"abc", "0^[ff0000]&x^[b]&2^[/b]", "[ff0000]ab[/b]c", true},  // the bad entry alone is skipped
      {"abc", "9^[b]", "abc", true},                  // beyond the text
      {"abc", "-1^[b]", "abc", true},
      {"abc", "1[b]&&", "abc", true},                 // no '^', empty entries
      {"abc", "1^[u^rl]", "a[ubc", false},             // a symbol holding '^' is cut there
      // Positions count UTF-16 units: the Chinese characters are one each.
      {"\xE4\xB8\xAD\xE6\x96\x87x", "1^[b]&2^[/b]", "\xE4\xB8\xAD[b]\xE6\x96\x87[/b]x", false},
  };
  for (const Case& c : cases) {
    // The errors are cleared for each row, or one malformed extent would make the following good
    // rows look logged too.
    errors.clear();
    EXPECT_EQ(UITools::CombineChatContentWithExtent(c.content, c.extent), c.expected) << c.extent;
    EXPECT_EQ(Logged("UITools.CombineChatContentWithExtent"), c.logged) << c.extent;
  }
}

TEST_F(UIToolsChatTest, MultiLanguageChatMessagesFillTheRawTextOfTheirKey) {
  // A message is a key followed by its arguments, separated by commas. In "k,3,&n" the 3 fills {0}
  // of k's text, and &n is looked up as a key of its own: its text "apples {0}" becomes "apples
  // %s" and fills {1}, giving "Got 3 apples %s, 100%".
  ASSERT_TRUE(LanguageManager::InstallTable(
      "Key\tText\r\nk\tGot {0} {1}, 100%\r\nn\tapples {0}\r\ngreet\tHello {0}\r\nonly\tOne\r\n", "chat"));
  // The key's raw text (its '%' not doubled), "&" arguments localised for the scripts.
  EXPECT_EQ(UITools::ParseMulteChatLanguage("k,3,&n"), "Got 3 apples %s, 100%");
  EXPECT_EQ(UITools::ParseMulteChatLanguage("greet"), "Hello %s") << "one piece is GetString of it";
  EXPECT_EQ(UITools::ParseMulteChatLanguage("only"), "One");
  EXPECT_EQ(UITools::ParseMulteChatLanguage("x{0}y,5"), "x5y") << "a key without a row is its own format";
  EXPECT_EQ(UITools::ParseMulteChatLanguage("k,&absent,2"), "Got absent 2, 100%");
  // This check stands before the failing call below, so it shows that an absent key or argument
  // row is not treated as an error.
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(UITools::ParseMulteChatLanguage("k,3"), "") << "{1} has no argument";
  EXPECT_TRUE(Logged("error key:k,3"));
}

TEST_F(UIToolsChatTest, EllipsisCutsWhereThreeDotsFit) {
  struct Case {
    int width;
    const char* text;
    const char* shown;
  };
  // Letters are 3 wide and a dot is 2, so three dots need 6. In a width of 10 the fourth letter of
  // "abcdef" is the first that does not fit, at 12; giving up c and d frees 6, so "ab..." is
  // shown. "abc" measures 9 and stays whole in 10 and in 9. With a width of 14, four Chinese
  // characters take 16, and giving up two frees 8.
  const Case cases[] = {
      {10, "abcdef", "ab..."},  // overflow at k = 3, then p = 2 with w = 6
      {10, "abc", "abc"},       // fits
      {9, "abc", "abc"},        // exactly the width fits
      {10, "Wxy", "Wxy"},       // overflows at the second character: whole
      {10, "Wiii", "Wiii"},  // the room never reaches three dots before p < 2
      {14, "\u4E2D\u4E2D\u4E2D\u4E2D", "\u4E2D\u4E2D..."},  // whole characters, never bytes
      {10, "", ""},
  };
  for (const Case& c : cases) {
    toolkit::UILabel* label = FixedLabel(c.width);
    // An empty child name means the object itself, which here holds the label.
    UITools::SetChildEllipsisText(label->gameObject(), "", c.text);
    EXPECT_EQ(label->text(), c.shown) << c.width << " " << c.text;
  }
  // Through the descendant's name; nothing happens without an object or a label.
  toolkit::UILabel* label = FixedLabel(10);
  engine::GameObject* parent = label->transform()->parent()->gameObject();
  UITools::SetChildEllipsisText(parent, "lb_name", "abcdefgh");
  EXPECT_EQ(label->text(), "ab...");
  UITools::SetChildEllipsisText(parent, "missing", "abc");
  UITools::SetChildEllipsisText(nullptr, "", "abc");
  // The parent has no label and its child is not searched for when the name is empty, so the text
  // set earlier must remain.
  UITools::SetChildEllipsisText(parent, "", "abc");
  EXPECT_EQ(label->text(), "ab...");
  EXPECT_TRUE(errors.empty());
}

TEST_F(UIToolsChatTest, TextIsMeasuredInTheLabelsDynamicFontAtTheLabelsSize) {
  auto face = std::make_unique<engine::FakeFontFace>(16);
  face->Add('a', {6, 8, 0, 8, 8});
  face->Add('b', {8, 8, 0, 8, 10});
  auto* font = engine::Object::New<engine::Font>("fixed", std::move(face));
  auto* label = engine::GameObject::Create("lb")->AddComponent<toolkit::UILabel>();
  label->set_trueTypeFont(font);
  // The face is made at size 16 and the label shows it at 32, so a result that ignored the label's
  // size would come out as 36 rather than 72.
  label->set_fontSize(32);
  // (8 + 10 + 10 + 8) / 16 × 32; a character the font lacks adds nothing.
  EXPECT_FLOAT_EQ(UITools::CaluteCharactersSize(label, "abba"), 72);
  EXPECT_FLOAT_EQ(UITools::CaluteCharactersSize(label, "abzba"), 72);
  EXPECT_FLOAT_EQ(UITools::CaluteCharactersSize(label, ""), 0);

  EXPECT_THROW(UITools::CaluteCharactersSize(nullptr, "a"), std::invalid_argument);
  toolkit::UILabel* bitmap = FixedLabel(10);
  EXPECT_THROW(UITools::CaluteCharactersSize(bitmap, "a"), std::invalid_argument) << "a bitmap font";

  EXPECT_EQ(UITools::GetCharacterWidth(), 1);
  // Ru gives the same width as the starting language; just Chinese counts double. TearDown sets
  // the language back for the tests that follow.
  LanguageManager::CurLanguage = "Ru";
  EXPECT_EQ(UITools::GetCharacterWidth(), 1);
  LanguageManager::CurLanguage = "Chinese";
  EXPECT_EQ(UITools::GetCharacterWidth(), 2);
}

TEST_F(UIToolsChatTest, NamesSortShortestFirstAndTheInverseLongestFirst) {
  struct Case {
    const char* a;
    const char* b;
    int32_t order;
    int32_t inverse;
  };
  // Length decides first, and culture order breaks a tie. That puts "2" before "10", which plain
  // text order would not, so numbers without leading zeros come out in numeric order. The inverse
  // is the same result with its sign turned.
  const Case cases[] = {
      {"2", "10", -1, 1},
      {"10", "11", -1, 1},
      {"11", "2", 1, -1},
      {"a", "B", -1, 1},  // culture order, case-sensitive
      {"b", "B", -1, 1},
      {"ab", "ab", 0, 0},
      {"\xE4\xB8\xAD", "z", 1, -1},  // one UTF-16 unit each: equal lengths compare by culture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UITools::CompareByZelmoName(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(UITools::CompareByZelmoNameInvers(c.a, c.b), c.inverse) << c.a << " " << c.b;
  }
  std::vector<std::string> names{"11", "2", "10", "b", "a1"};
  // The one-character names come first, then those of two; within a length digits stand before
  // letters, so "a1" follows "11".
  EXPECT_EQ(UITools::SortStrListByName(names, false), (std::vector<std::string>{"2", "b", "10", "11", "a1"}));
  EXPECT_EQ(UITools::SortStrListByName(names, true), (std::vector<std::string>{"a1", "11", "10", "b", "2"}));
}

// Writes down each request as text instead of filling a label, so a test can see which object,
// background and flags reached the widgets.
struct FakeRichLabels : IRichLabelSupport {
  std::vector<std::string> calls;
  void FillMulteLabelText(engine::GameObject& obj, const std::string& text) override {
    calls.push_back("multe " + obj.name() + ": " + text);
  }
  void FillEmotionLabelText(engine::GameObject& obj, const std::string& text, toolkit::UISprite* bg, bool right,
                            bool main) override {
    calls.push_back("emotion " + obj.name() + ": " + text + " bg " + (bg ? bg->gameObject()->name() : "none") +
                    (right ? " right" : "") + (main ? " main" : ""));
  }
};

// Knows the single row 7, whose frames are deliberately out of numeric order, and reports any
// other id as missing.
struct FakeExpressions : IUIExpressionConfig {
  std::optional<UIExpressionRow> GetTab(int32_t id) override {
    if (id != 7) return std::nullopt;
    return UIExpressionRow{"smile", {0, 2, 1}};
  }
};

TEST_F(UIToolsChatTest, RichLabelsAndEmoticonsGoToTheWidgets) {
  FakeRichLabels labels;
  FakeExpressions expressions;
  UiPorts::SetRichLabels(&labels);
  UiPorts::SetExpressions(&expressions);
  engine::GameObject* chat = engine::GameObject::Create("chat");
  auto* bg = engine::GameObject::Create("bubble")->AddComponent<toolkit::UISprite>();
  UITools::FillMulteLabel(chat, "[1]styled");
  UITools::FillEmotionLabel(chat, "hi #7", bg, true, false);
  // The call without an object must stop before the widgets: it is logged as an error and adds
  // nothing to the recorded calls.
  UITools::FillEmotionLabel(nullptr, "lost", bg, false, false);
  EXPECT_EQ(labels.calls, (std::vector<std::string>{"multe chat: [1]styled", "emotion chat: hi #7 bg bubble right"}));
  EXPECT_TRUE(Logged("UITools.FillEmotionLabel"));

  // The emoticon row names the frames, in its own order.
  engine::GameObject* atlasGo = engine::GameObject::Create("atlas");
  auto* atlas = atlasGo->AddComponent<toolkit::UIAtlas>();
  auto* m = engine::Object::New<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  m->set_mainTexture(engine::Object::New<engine::Texture2D>(16, 16));
  atlas->spriteMaterial = m;
  auto* sprite = engine::GameObject::Create("emoticon")->AddComponent<toolkit::UISprite>();
  sprite->set_atlas(atlas);
  auto* anim = sprite->gameObject()->AddComponent<toolkit::UISpriteAnimation>();
  UITools::InitSpriteAnimation(anim, 7);
  EXPECT_EQ(anim->namePrefix(), "smile");
  // The frame names are the prefix, an underscore and the row's numbers 0, 2, 1 in that order;
  // sorting them would change the animation.
  EXPECT_EQ(anim->spriteNames(), (std::vector<std::string>{"smile_0", "smile_2", "smile_1"}));
  UITools::InitSpriteAnimation(anim, 8);  // no such row: unchanged
  EXPECT_EQ(anim->namePrefix(), "smile");
  UITools::InitSpriteAnimation(nullptr, 7);

  // The stand-ins without the widgets fill nothing and find no rows.
  UiPorts::SetRichLabels(nullptr);
  UiPorts::SetExpressions(nullptr);
  UITools::FillMulteLabel(chat, "x");
  EXPECT_EQ(labels.calls.size(), 2u);
  auto* other = engine::GameObject::Create("other")->AddComponent<toolkit::UISpriteAnimation>();
  UITools::InitSpriteAnimation(other, 7);
  EXPECT_EQ(other->namePrefix(), "");
}

TEST_F(UIToolsChatTest, ScriptsSeeNilForNilAndTheSortedCopy) {
  auto lua = lua::State::Create();
  lua->Bind();
  // The results are globals so that the later chunks can read them, while t is local to this one.
  // Nil must come back as nil, not as an empty string or table. The hooks line expects text to
  // pass unchanged: ParseBadWord returns its input, CheckName accepts, and the other two answer
  // false.
  lua->DoString(R"(
    local t = UITools.Instance
    strippedNil = t:StripSymbolExtents(nil) == nil and t:StripSymbolExtentsExceptColor(nil) == nil
    stripped = t:StripSymbolExtents("[b]bold[/b]")
    sorted = t:SortStrListByName({"11", "2", "10"}, false)
    sortedNil = t:SortStrListByName(nil, true) == nil
    hooks = t:ParseBadWord("darn") == "darn" and t:CheckName("x") and not t:HasBadWord("x") and
            not t:MaskMultiLanguage()
    combined = t:CombineChatContentWithExtent("acd", "1^[b]&2^[/b]")
  )");
  // Each expression runs as its own chunk with "return" in front, and the first returned value is
  // taken.
  auto get = [&](const char* expr) { return lua->DoString(std::string("return ") + expr)[0]; };
  EXPECT_TRUE(get("strippedNil").ToBool());
  EXPECT_EQ(get("stripped").ToString(), "bold");
  EXPECT_EQ(get("table.concat(sorted, ' ')").ToString(), "2 10 11");
  EXPECT_TRUE(get("sortedNil").ToBool());
  EXPECT_TRUE(get("hooks").ToBool());
  EXPECT_EQ(get("combined").ToString(), "a[b]c[/b]d");
}

}  // namespace

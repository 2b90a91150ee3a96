// Labels filled from text keys through UITools: text, arguments, time tags, colour codes and the
// label styles their rows name.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/GenericConfig.h"
#include "widgets/richtext/FontStyleConfig.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/font/Font.h"
#include "engine/sys/DateTime.h"
#include "resource/ResourceTestSupport.h"
#include "toolkit/UILabel.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"
#include "ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using toolkit::UILabel;

constexpr const char* kLanguage =
    "ID\tKey\tText\tFontStyle\r\n"
    "1\tlv\tLv {0} / {1}\t0\r\n"
    "2\tlv_styled\tLv {0} / {1}\t1\r\n"
    "3\tgold\tGold\t0\r\n"
    "4\tgold_styled\tGold\t1\r\n"
    "5\tone\tHi {0}!\t0\r\n"
    "6\thi\tHi\t0\r\n"
    "7\topens\tOpens at Time#12:00#\t0\r\n"
    "8\t12\tTwelve\t0\r\n"
    "9\tplain_font\tPlain\t2\r\n"
    "10\tnamed\tDear {0}\t1\r\n";

// Style 1: a red outline of distance (2, 3), spacing 1.5 / 2.5, a plain yellow colour, bold, 24 px.
// Style 2: no effect and a font that is not in the package. Style 3: a black shadow, a real font
// and a gradient. Style 4: a white top colour without a gradient.
constexpr const char* kStyles =
    "ID\tfontpath\tOutlineInfo\tShadowInfo\tFontSize\tFontSpacing\tgradientTop\tgradientBottom\tstyle\r\n"
    "1\t\t255|0|0|2|3\t\t24\t1.5|2.5\t255|255|0\t\t1\r\n"
    "2\tFonts/missing.ttf\t\t\t18\t\t\t\t0\r\n"
    "3\tFonts/latin.ttf\t\t0|0|0|1|1\t20\t\t10|20|30\t40|50|60\t2\r\n";

class LabelToolsTest : public restest::ResourceTest {
 protected:
  void SetUp() override {
    restest::ResourceTest::SetUp();
    LogManager::ResetForTests();
    LanguageConfig::New()->LoadLanguageConfig(kLanguage);
    NewConfigInstance<FontStyleConfig>()->LoadConfig(kStyles);
    // Time tags are read at 2024-05-10 12:00 UTC on a device in UTC; they are written in UTC + 1.
    const int64_t ms = engine::DateTime(2024, 5, 10, 12, 0, 0).ToUnixMilliseconds();
    engine::DateTime::SetClock([ms] { return ms; });
  }
  void TearDown() override {
    engine::DateTime::SetClock(nullptr);
    GenericConfig::ForgetAll();
    restest::ResourceTest::TearDown();
    LogManager::ResetForTests();
  }

  static UILabel* NewLabel(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* label = go->AddComponent<UILabel>();
    label->set_text("before");
    return label;
  }
  static GameObject* NewObject(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }
};

TEST_F(LabelToolsTest, FillLabelStyleComposesTextArgumentsTimeTagsAndColour) {
  struct Case {
    const char* key;
    const char* append;
    const char* rgb;
    const char* shown;
    bool fails;
  };
  const Case cases[] = {
      {"no_row", "x", "ff0000", "no_rowx", false},       // no row: key + append, uncoloured
      {"lv", "3,9", "", "Lv 3 / 9", false},              // unstyled, pieces match the braces
      {"lv", "3", "", "Lv %s / %s3", false},             // unstyled, too few pieces: appended (as the
                                                         // label shows every text: "{0}" as "%s")
      {"lv_styled", "3,9", "", "Lv 3 / 9", false},       // styled: formatted
      {"lv_styled", "3", "", "before", true},            // styled, too few pieces: fails
      {"gold", "a,b", "", "Golda,b", false},             // no "{0}", unstyled: appended as given
      {"gold_styled", "a,b", "", "Goldab", false},       // no "{0}", styled: pieces joined
      {"lv_styled", "", "", "Lv %s / %s", false},        // styled, nothing to append
      {"one", "", "", "Hi !", false},                    // an empty piece removes the placeholder
      {"hi", "", "ff0000", "[ff0000]Hi[-]", false},      // colour code
      {"opens", "", "", "Opens at 11:00", false},        // time tag to the device's time
  };
  for (const Case& c : cases) {
    errors.clear();
    LogManager::ResetForTests();
    UILabel* label = NewLabel(c.key);
    UITools::FillLabelStyle(label, c.key, c.append, c.rgb);
    EXPECT_EQ(label->text(), c.shown) << c.key << " + " << c.append;
    EXPECT_EQ(!errors.empty(), c.fails) << c.key << " + " << c.append;
    const bool styled = std::string(c.key).ends_with("_styled");
    // The style is applied before the text is composed, so it stays when the text fails.
    EXPECT_EQ(label->effectStyle(), styled ? UILabel::Effect::Outline8 : UILabel::Effect::None) << c.key;
  }
}

TEST_F(LabelToolsTest, WithoutALanguageTableTheLabelKeepsItsTextAndTheFailureIsLogged) {
  LanguageConfig::Instance = nullptr;
  UILabel* label = NewLabel("l");
  UITools::FillLabelStyle(label, "hi", "", "");
  EXPECT_EQ(label->text(), "before");
  EXPECT_TRUE(HasError("language table"));
  UITools::FillLabelStyle(nullptr, "hi", "", "");  // nothing
}

TEST_F(LabelToolsTest, FillLabelFormsFindTheirLabel) {
  // The four-argument form takes the first label below an object that has none of its own.
  GameObject* holder = NewObject("holder");
  UILabel* below = NewLabel("below", NewObject("mid", holder));
  UITools::FillLabel(holder, "lv", "1,2", "00ff00");
  EXPECT_EQ(below->text(), "[00ff00]Lv 1 / 2[-]");

  GameObject* bare = NewObject("bare");
  UITools::FillLabel(bare, "lv", "1,2", "00ff00");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "no find  label/child Label in bare");

  // The child-name form takes only the child's own label.
  GameObject* parent = NewObject("parent");
  GameObject* c = NewObject("c", parent);
  UILabel* grandchild = NewLabel("deeper", c);
  UITools::FillLabel(parent, "c", "hi");
  EXPECT_EQ(grandchild->text(), "before");
  UITools::FillLabel(parent, "deeper", "hi");
  EXPECT_EQ(grandchild->text(), "Hi");
  UITools::FillLabel(parent, "nobody", "hi");
  EXPECT_EQ(warnings.back(), "no child in parent");

  // The two- and three-argument forms take a label, or the label of a scene object.
  UILabel* direct = NewLabel("direct");
  UITools::FillLabel(direct, "lv", "4,5");
  EXPECT_EQ(direct->text(), "Lv 4 / 5");
  UITools::FillLabel(direct->gameObject(), "hi");
  EXPECT_EQ(direct->text(), "Hi");
  // Labels filled through the toolkit reach the same fill.
  direct->SetTextByKeyWord("gold", "!", "fff");
  EXPECT_EQ(direct->text(), "[fff]Gold![-]");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LabelToolsTest, SetChildTextFillsTheObjectOrItsChildFromTheRowOrTheKey) {
  UILabel* own = NewLabel("own");
  GameObject* go = own->gameObject();
  UILabel* child = NewLabel("child", go);

  UITools::SetChildText(go, "", "hi");
  EXPECT_EQ(own->text(), "Hi");
  EXPECT_EQ(child->text(), "before");
  UITools::SetChildText(go, "child", 12);
  EXPECT_EQ(child->text(), "Twelve");
  // The row's text formatted with localised arguments; its style applied.
  const std::vector<engine::Variant> args{engine::Variant(std::string("hi"))};
  UITools::SetChildText(go, "child", "named", &args);
  EXPECT_EQ(child->text(), "Dear Hi");
  EXPECT_EQ(child->effectStyle(), UILabel::Effect::Outline8);
  // (The label's own lookup of every text it is given turns the time tag to the device's time.)
  UITools::SetChildText(go, "", "opens");
  EXPECT_EQ(own->text(), "Opens at 11:00");
  // Without a row the key is the format: the arguments are localised, no array removes "{0}",
  // and a key that cannot be formatted shows itself.
  UITools::SetChildText(go, "", "Key {0}", &args);
  EXPECT_EQ(own->text(), "Key Hi");
  UITools::SetChildText(go, "", "Key {0}");
  EXPECT_EQ(own->text(), "Key ");
  UITools::SetChildText(go, "", "Key {1}");
  EXPECT_EQ(own->text(), "Key %s");
  // No such child, or no label of its own: nothing.
  UITools::SetChildText(go, "nobody", "hi");
  UITools::SetChildText(NewObject("empty"), "", "hi");
  EXPECT_TRUE(errors.empty());
}

TEST_F(LabelToolsTest, SetLabelStyleAppliesEffectSpacingColourStyleAndSize) {
  UILabel* label = NewLabel("l");
  UITools::SetLabelStyle(label, 1);
  EXPECT_EQ(label->effectStyle(), UILabel::Effect::Outline8);
  EXPECT_EQ(label->effectDistance(), engine::Vector2(2, 3));
  EXPECT_EQ(label->effectColor(), engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(label->useFloatSpacing());
  EXPECT_EQ(label->spacingX(), 1);
  EXPECT_EQ(label->spacingY(), 2);
  EXPECT_FLOAT_EQ(label->floatSpacingX(), 1.5f);
  EXPECT_FLOAT_EQ(label->floatSpacingY(), 2.5f);
  // Only a bottom colour makes a gradient; the top colour alone is the plain colour.
  EXPECT_FALSE(label->applyGradient());
  EXPECT_EQ(label->color(), engine::Color(1, 1, 0, 1));
  EXPECT_EQ(label->fontStyle(), engine::FontStyle::Bold);
  EXPECT_EQ(label->fontSize(), 24);

  // A row without an effect keeps the outline; a font that does not load leaves the font and
  // the rest still applies.
  std::string error;
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::vector<uint8_t> latin{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(latin.empty());
  engine::Font* before = engine::Font::FromBytes("before", latin, error);
  ASSERT_NE(before, nullptr) << error;
  label->set_trueTypeFont(before);
  UITools::SetLabelStyle(label, 2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(label->trueTypeFont(), before);
  EXPECT_EQ(label->effectStyle(), UILabel::Effect::Outline8);
  EXPECT_EQ(label->effectDistance(), engine::Vector2(2, 3));
  EXPECT_EQ(label->fontSize(), 18);
  EXPECT_EQ(label->fontStyle(), engine::FontStyle::Normal);
  EXPECT_EQ(label->color(), engine::Color(1, 1, 0, 1));  // no top colour: unchanged

  // A shadow, a gradient, and a font that arrives later.
  Single("Fonts/latin.ttf", latin);
  UITools::SetLabelStyle(label->gameObject(), 3);
  EXPECT_EQ(label->effectStyle(), UILabel::Effect::Shadow);
  EXPECT_EQ(label->effectColor(), engine::Color(0, 0, 0, 1));
  EXPECT_TRUE(label->applyGradient());
  EXPECT_EQ(label->gradientTop(), engine::Color(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1));
  EXPECT_EQ(label->gradientBottom(), engine::Color(40 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1));
  EXPECT_EQ(label->fontStyle(), engine::FontStyle::Italic);
  EXPECT_EQ(label->trueTypeFont(), before);
  ASSERT_TRUE(Settle());
  ASSERT_NE(label->trueTypeFont(), nullptr);
  EXPECT_NE(label->trueTypeFont(), before);

  // Style 0, a style without a row and an object without a label change nothing.
  UITools::SetLabelStyle(label, 0);
  UITools::SetLabelStyle(label, 99);
  UITools::SetLabelStyle(NewObject("nothing"), 1);
  EXPECT_EQ(label->effectStyle(), UILabel::Effect::Shadow);
  // The only errors are the resource manager's about the missing font.
  for (const std::string& e : errors) EXPECT_NE(e.find("missing"), std::string::npos) << e;
}

TEST_F(LabelToolsTest, EveryAssignedTextPassesTheLanguageLookupUnlessItIsInputOrRaw) {
  UITools::Instance();
  struct Case {
    const char* assigned;
    const char* shown;       // by a label's text
    const char* shownRaw;    // by SetRawText, and by an input label
  };
  const Case cases[] = {
      {"hi", "Hi", "hi"},                             // a key shows its row
      {"one", "Hi %s!", "one"},                       // its placeholder as the scripts format it
      {"Hello {0}", "Hello %s", "Hello {0}"},         // no key: shown with "{0}" as "%s"
      {"50% of {0}", "50%% of %s", "50% of {0}"},     // "%" doubled where there is a placeholder
      {"Grace", "Grace", "Grace"},                    // any other text as it is
      {"", "", ""},
  };
  UILabel* label = NewLabel("l");
  UILabel* input = NewLabel("input");
  input->isInput = true;
  for (const Case& c : cases) {
    label->set_text(c.assigned);
    EXPECT_EQ(label->text(), c.shown) << c.assigned;
    input->set_text(c.assigned);
    EXPECT_EQ(input->text(), c.shownRaw) << c.assigned;
    label->SetRawText(c.assigned);
    EXPECT_EQ(label->text(), c.shownRaw) << c.assigned;
  }
  // Without the facade the texts show as assigned.
  UITools::ResetInstance();
  label->set_text("hi");
  EXPECT_EQ(label->text(), "hi");
}

TEST_F(LabelToolsTest, TheSameTextAgainReanchorsTheSiblingsOfAnAnchoredLabelOnly) {
  UITools::Instance();
  GameObject* row = NewObject("row");
  GameObject* target = NewObject("target");
  UILabel* anchored = NewLabel("anchored", row);
  auto* sibling = NewObject("sibling", row)->AddComponent<toolkit::UIWidget>();
  anchored->leftAnchor.Set(target->transform(), 0, 0);
  GameObject* other = NewObject("other");
  UILabel* loose = NewLabel("loose", other);
  auto* looseSibling = NewObject("sibling", other)->AddComponent<toolkit::UIWidget>();
  for (toolkit::UIRect* r : std::initializer_list<toolkit::UIRect*>{anchored, sibling, loose, looseSibling})
    r->mResetUpdateAnchor = false;

  loose->set_text("before");
  EXPECT_FALSE(looseSibling->mResetUpdateAnchor);
  EXPECT_FALSE(loose->mResetUpdateAnchor);
  anchored->set_text("before");
  EXPECT_TRUE(sibling->mResetUpdateAnchor);
  EXPECT_TRUE(anchored->mResetUpdateAnchor);
  // Clearing the text does not.
  sibling->mResetUpdateAnchor = anchored->mResetUpdateAnchor = false;
  anchored->set_text("");
  EXPECT_FALSE(sibling->mResetUpdateAnchor);
  EXPECT_EQ(anchored->text(), "");
}

TEST_F(LabelToolsTest, ALabelWithItsOwnKeyFillsItselfWhenEnabled) {
  UITools::Instance();
  struct Case {
    const char* key;
    bool assignedFirst;
    const char* shown;
  };
  const Case cases[] = {
      {"hi", false, "Hi"},             // the row's text and style
      {"gold_styled", false, "Gold"},
      {"hi", true, "by code"},         // a text assigned before the enable stays
      {"no_row", false, "no_row"},     // no row: the key itself
  };
  for (const Case& c : cases) {
    GameObject* go = NewObject(c.key);
    go->SetActive(false);
    auto* label = go->AddComponent<UILabel>();
    label->IsInitDic = true;
    label->SetDicKey(c.key);
    if (c.assignedFirst) label->set_text("by code");
    go->SetActive(true);
    EXPECT_EQ(label->text(), c.shown) << c.key;
    EXPECT_EQ(label->effectStyle(), std::string(c.key) == "gold_styled" ? UILabel::Effect::Outline8 : UILabel::Effect::None)
        << c.key;
  }
  // Without the language table nothing is filled.
  LanguageConfig::Instance = nullptr;
  GameObject* go = NewObject("later");
  go->SetActive(false);
  auto* label = go->AddComponent<UILabel>();
  label->IsInitDic = true;
  label->SetDicKey("hi");
  go->SetActive(true);
  EXPECT_EQ(label->text(), "");
}

TEST_F(LabelToolsTest, MakeEncodeColorStringWrapsWhateverColourItGets) {
  EXPECT_EQ(UITools::MakeEncodeColorString("ff0000", "Hi"), "[ff0000]Hi[-]");
  EXPECT_EQ(UITools::MakeEncodeColorString("", ""), "[][-]");
}

// The members as the scripts call them: the three-argument FillLabel picks its form by the
// first argument, and SetChildText takes a number as a key.
class LabelToolsTestLabelScript : public uitest::UiTest {};

TEST_F(LabelToolsTestLabelScript, ScriptsReachTheFormsByTheirArguments) {
  LanguageConfig::New()->LoadLanguageConfig(kLanguage);
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform(), false);
  auto* label = child->AddComponent<UILabel>();
  host->luaState->DoString(
      "local t = UITools.Instance\n"
      "local p = GameObject.Find('parent')\n"
      "t:FillLabel(p, 'c', 'hi')\n"
      "first = t:GetChildText(p, 'c')\n"
      "local l = t:FindGameObject(p, 'c'):GetComponent('UILabel')\n"
      "t:FillLabel(l, 'lv', '7,8')\n"
      "second = l.text\n"
      "t:SetChildText(p, 'c', 12)\n"
      "third = t:GetChildText(p, 'c')\n"
      "t:SetChildText(p, 'c', 'Key {0}', {'hi'})\n"
      "fourth = t:GetChildText(p, 'c')\n"
      "fifth = t:MakeEncodeColorString('abc', 'x')\n");
  EXPECT_EQ(Lua("first"), "Hi");
  EXPECT_EQ(Lua("second"), "Lv 7 / 8");
  EXPECT_EQ(Lua("third"), "Twelve");
  EXPECT_EQ(Lua("fourth"), "Key Hi");
  EXPECT_EQ(Lua("fifth"), "[abc]x[-]");
  EXPECT_EQ(label->text(), "Key Hi");
}

}  // namespace

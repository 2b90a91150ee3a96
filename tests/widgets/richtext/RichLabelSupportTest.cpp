// Labels with style spans, emoticons and profession icons, filled through the UI facade as the
// scripts fill them: spans found, children made and placed over the blanks that take their
// place, wraps, shared lines, refills and the fit of a chat bubble.
#include "RichTextWorld.h"

#include "engine/physics/Collider.h"
#include "toolkit/TextPrinter.h"
#include "widgets/richtext/RichLabelSupport.h"
#include "widgets/richtext/RichText.h"

namespace {

using richtext_test::RichTextWorld;

class RichLabelSupportTest : public RichTextWorld {
 protected:
  toolkit::UILabel* Bubble(int width = 600) {
    toolkit::UILabel* label = MakeLabel("chat", width);
    AddTemplates(label);
    return label;
  }
  static RichLabelSupport* Support(toolkit::UILabel* label) { return label->gameObject()->GetComponent<RichLabelSupport>(); }
  // The children the last fill made, in text order.
  static std::vector<engine::GameObject*> Children(toolkit::UILabel* label) {
    std::vector<engine::GameObject*> out;
    if (RichLabelSupport* s = Support(label))
      for (const auto& c : s->richComponents)
        if (c) out.push_back(c.get());
    return out;
  }
  static toolkit::UISprite* FirstSprite(engine::GameObject* child) {
    return child->transform()->GetChild(0)->gameObject()->GetComponent<toolkit::UISprite>();
  }
  static std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
};

TEST_F(RichLabelSupportTest, EmoticonAndProfessionCodesBecomeChildrenOverBlanks) {
  // An emoticon child is 50 x 0.4 = 20 wide: five blanks of 4; a profession icon of scale 1 is
  // 64 x 0.4 = 25.6 wide: seven; professions 51 and 59 are 30 x 2.5 x 0.4 = 30 wide: eight.
  struct Case {
    const char* text;
    std::vector<std::string> sprites;
    std::string shown;
  };
  const Case cases[] = {
      {"#022", {"22_0"}, Blanks(5)},
      {"#021", {}, "#021"},
      {"#058", {}, "#058"},
      {"#100", {}, "#100"},
      {"#204", {}, "#204"},
      {"#998", {}, "#998"},
      {"#999", {"999_0"}, Blanks(5)},
      {"hi@05", {"job_icon5"}, "hi" + Blanks(7)},
      {"@00", {}, "@00"},
      {"@51 @59", {"job_icon51", "job_icon59"}, Blanks(8) + " " + Blanks(8)},
      {"#abc and #022", {"22_0"}, "#abc and " + Blanks(5)},
      {"ok #02", {}, "ok #02"},
      {"ok @1", {}, "ok @1"},
  };
  for (const Case& c : cases) {
    toolkit::UILabel* label = Bubble();
    UITools::FillEmotionLabel(label->gameObject(), c.text, nullptr, false, false);
    std::vector<std::string> sprites;
    for (engine::GameObject* child : Children(label)) sprites.push_back(FirstSprite(child)->spriteName());
    EXPECT_EQ(sprites, c.sprites) << c.text;
    EXPECT_EQ(label->text(), c.shown) << c.text;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RichLabelSupportTest, EmoticonsAnimateTheirRowsFramesAndProfessionIconsTakeTheirSizes) {
  toolkit::UILabel* label = Bubble();
  UITools::FillEmotionLabel(label->gameObject(), "#022@05@51", nullptr, false, false);
  const std::vector<engine::GameObject*> children = Children(label);
  ASSERT_EQ(children.size(), 3u);
  auto* animation = FirstSprite(children[0])->gameObject()->GetComponent<toolkit::UISpriteAnimation>();
  EXPECT_EQ(animation->spriteNames(), (std::vector<std::string>{"22_0", "22_1"}));
  EXPECT_EQ(children[0]->transform()->localScale(), engine::Vector3(0.4f, 0.4f, 1));
  toolkit::UISprite* five = FirstSprite(children[1]);
  EXPECT_EQ(five->width(), 64);
  EXPECT_EQ(five->height(), 64);
  EXPECT_EQ(five->transform()->localPosition(), engine::Vector3(0, 0, 0));
  toolkit::UISprite* wide = FirstSprite(children[2]);
  EXPECT_EQ(children[2]->transform()->localScale().x, 1.0f);
  EXPECT_EQ(wide->width(), 30) << "its sprite's own size";
  EXPECT_EQ(wide->height(), 20);
  EXPECT_EQ(wide->transform()->localPosition(), engine::Vector3(3, 15, 0));
  // Each child sits over its first blank: x where the printer puts it.
  EXPECT_FLOAT_EQ(children[0]->transform()->localPosition().x, 0);
  EXPECT_FLOAT_EQ(children[1]->transform()->localPosition().x, 5 * 4);
  EXPECT_FLOAT_EQ(children[2]->transform()->localPosition().x, 12 * 4);
}

TEST_F(RichLabelSupportTest, MissingTemplatesKeepTheMarkupAndTheFillEnds) {
  toolkit::UILabel* label = MakeLabel("plain", 600);
  UITools::FillEmotionLabel(label->gameObject(), "#022 and @05 then #023", nullptr, false, false);
  EXPECT_EQ(label->text(), "#022 and @05 then #023");
  EXPECT_TRUE(Children(label).empty());
}

TEST_F(RichLabelSupportTest, AStyleSpanShowsItsTextInAChildLabelOfThatStyle) {
  toolkit::UILabel* label = MakeLabel("multi", 600);
  UITools::FillMulteLabel(label->gameObject(), "a*b &3*Gold* now");
  const std::vector<engine::GameObject*> children = Children(label);
  ASSERT_EQ(children.size(), 1u);
  auto* gold = children[0]->GetComponent<toolkit::UILabel>();
  EXPECT_EQ(children[0]->name(), "(clone)rich_Label");
  EXPECT_EQ(gold->text(), "Gold");
  EXPECT_EQ(gold->fontSize(), 32) << "style 3";
  // "Gold" at size 32 is 64 wide: sixteen blanks after "a*b ".
  EXPECT_EQ(label->text(), "a*b " + Blanks(16) + " now");
  const engine::Vector3 at = children[0]->transform()->localPosition();
  EXPECT_FLOAT_EQ(at.x, 8 + 8 + 8 + 4);
  // 9 above the blank's lower edge (one line down), less the label's size at scale 1.
  EXPECT_FLOAT_EQ(at.y, -16 + 9 - 16);

  // A second fill takes the first fill's children away first.
  engine::Ref<engine::GameObject> first(children[0]);
  UITools::FillMulteLabel(label->gameObject(), "&3*Gold*&3*Silver*");
  EXPECT_FALSE(first);
  EXPECT_EQ(Children(label).size(), 2u);
  EXPECT_EQ(label->transform()->childCount(), 2);

  // A style that is no number fails the fill; the facade reports it.
  UITools::FillMulteLabel(label->gameObject(), "&x*Gold*");
  EXPECT_TRUE(Logged(errors, "UITools.FillMulteLabel")) << (errors.empty() ? "" : errors.front());
}

TEST_F(RichLabelSupportTest, BlanksThatWouldStraddleALineEndStartTheNextLine) {
  // 80 pixels of text in a 100-pixel label: the sixteen blanks of "Gold" do not fit after it.
  toolkit::UILabel* label = MakeLabel("wrapped", 100);
  UITools::FillMulteLabel(label->gameObject(), "abcdefghij&3*Gold*");
  ASSERT_EQ(Support(label)->m_ComponentList.size(), 1u);
  EXPECT_EQ(label->text(), "abcdefghij\n" + Blanks(16));
  const RichData& span = *Support(label)->m_ComponentList[0];
  EXPECT_EQ(span.line_index, 1);
  EXPECT_FLOAT_EQ(span.pos.x, 0) << "the left edge of the next line";
  EXPECT_FLOAT_EQ(span.pos.y, -32 + 9 - 16);
}

TEST_F(RichLabelSupportTest, SpansOnOneLineShareTheLaterOnesHeight) {
  // An emoticon drops 16 x 0.4 below its mark, a wide profession icon 16 x 1: on one line the
  // emoticon takes the icon's height; on another line it keeps its own.
  toolkit::UILabel* label = Bubble(600);
  UITools::FillEmotionLabel(label->gameObject(), "#022 @51", nullptr, false, false);
  std::vector<engine::GameObject*> children = Children(label);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_FLOAT_EQ(children[0]->transform()->localPosition().y, -16 + 9 - 16);
  EXPECT_FLOAT_EQ(children[1]->transform()->localPosition().y, -16 + 9 - 16);

  toolkit::UILabel* narrow = Bubble(40);
  UITools::FillEmotionLabel(narrow->gameObject(), "#022 @51", nullptr, false, false);
  children = Children(narrow);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_FLOAT_EQ(children[0]->transform()->localPosition().y, -16 + 9 - 16 * 0.4f);
  EXPECT_FLOAT_EQ(children[1]->transform()->localPosition().y, -32 + 9 - 16);
}

TEST_F(RichLabelSupportTest, ABubbleFitsItsTextAndARightBubbleIsPlacedFromWhereItStood) {
  engine::GameObject* row = engine::GameObject::Create("row");
  row->transform()->set_localPosition(engine::Vector3(100, 0, 0));
  toolkit::UILabel* label = MakeLabel("chat", 300, row);
  AddTemplates(label);
  label->gameObject()->AddComponent<engine::BoxCollider>();
  engine::GameObject* bgGo = engine::GameObject::Create("bg");
  bgGo->transform()->SetParent(row->transform(), false);
  auto* bg = bgGo->AddComponent<toolkit::UISprite>();
  bg->set_depth(4);

  UITools::FillEmotionLabel(label->gameObject(), "hello #022", bg, true, false);
  // "hello " and five blanks: 6 x 8 - 4 + ... printed 64 wide, one line.
  const float w = 5 * 8 + 4 + 5 * 4;
  EXPECT_EQ(label->width(), static_cast<int>(w) + 10);
  EXPECT_EQ(bg->width(), static_cast<int>(w) + 45);
  EXPECT_EQ(bg->height(), 16 + 20);
  EXPECT_EQ(bgGo->transform()->localPosition(), engine::Vector3(-15, 15, 0));
  EXPECT_EQ(label->gameObject()->GetComponent<engine::BoxCollider>()->size, engine::Vector3(w, 16, 0));
  EXPECT_EQ(row->transform()->localPosition(), engine::Vector3(100 + 300 - w - 30, 0, 0));
  EXPECT_EQ(FirstSprite(Children(label)[0])->depth(), 5) << "above the background";

  // The same text again leaves the bubble where it is.
  UITools::FillEmotionLabel(label->gameObject(), "hello #022", bg, true, false);
  EXPECT_EQ(row->transform()->localPosition(), engine::Vector3(100 + 300 - w - 30, 0, 0));
}

}  // namespace

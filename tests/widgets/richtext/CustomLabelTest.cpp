// The icon label: marks become three spaces with an icon over the middle one, incomplete marks
// stay as written, and an icon whose space is not printed is skipped.
#include "RichTextWorld.h"

#include "widgets/richtext/CustomLabel.h"

namespace {

using richtext_test::RichTextWorld;

class CustomLabelTest : public RichTextWorld {
 protected:
  static std::vector<engine::GameObject*> Icons(toolkit::UILabel* label) {
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < label->transform()->childCount(); ++i) {
      engine::GameObject* go = label->transform()->GetChild(i)->gameObject();
      if (go->name() == "icon") out.push_back(go);
    }
    return out;
  }
};

TEST_F(CustomLabelTest, MarksBecomeSpacesWithAnIconOverTheMiddleOne) {
  toolkit::UILabel* label = MakeLabel("line", 400);
  label->set_depth(6);
  CustomLabel* custom = CustomLabel::Create(label, engine::Vector2(99.5f, 20.2f));
  EXPECT_EQ(custom->Width, 100);
  EXPECT_EQ(custom->Height, 21);
  custom->SetText("a<@GUIResource/UIAtlas/icons.prefab&spr@>b");
  EXPECT_EQ(label->text(), "a   b");
  const std::vector<engine::GameObject*> icons = Icons(label);
  ASSERT_EQ(icons.size(), 1u);
  // The middle space spans 12..16 and the line 0..-16; 3 above its centre.
  EXPECT_EQ(icons[0]->transform()->localPosition(), engine::Vector3(14, -8 + 3, 0));
  auto* icon = icons[0]->GetComponent<QZUIIcon>();
  EXPECT_EQ(icon->sprite->spriteName(), "spr");
  EXPECT_EQ(icon->sprite->width(), 16) << "one text line high";
  EXPECT_EQ(icon->sprite->height(), 16);
  EXPECT_EQ(icon->sprite->depth(), 7);

  // Two marks: each icon over its own spaces, measured in the final text.
  custom->SetText("<@p&one@>xy<@p&two@>");
  EXPECT_EQ(label->text(), "   xy   ");
  const std::vector<engine::GameObject*> two = Icons(label);
  ASSERT_EQ(two.size(), 2u) << "the first text's icon is gone";
  EXPECT_FLOAT_EQ(two[0]->transform()->localPosition().x, 6);
  EXPECT_FLOAT_EQ(two[1]->transform()->localPosition().x, 12 + 16 + 6);
}

TEST_F(CustomLabelTest, IncompleteMarksStayAsWritten) {
  toolkit::UILabel* label = MakeLabel("line", 400);
  CustomLabel* custom = CustomLabel::Create(label, engine::Vector2(100, 20));
  const char* texts[] = {"a<@path@>b", "x<@>y", "x<@ no end", "<@>&s"};
  for (const char* text : texts) {
    custom->SetText(text);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(Icons(label).empty()) << text;
  }
  // The scan goes on after a mark that stays.
  custom->SetText("<@a@>z<@p&s@>");
  EXPECT_EQ(label->text(), "<@a@>z   ");
  EXPECT_EQ(Icons(label).size(), 1u);
  // A language key is looked up first, so marks may come from the table.
  custom->SetText("icon_key");
  EXPECT_EQ(label->text(), "k   v");
  EXPECT_EQ(Icons(label).size(), 1u);
}

TEST_F(CustomLabelTest, AnIconWhoseSpaceIsNotPrintedIsSkippedAndLogged) {
  // A label one line high that clamps its text: the second line's mark has no printed place.
  toolkit::UILabel* label = MakeLabel("clamped", 40);
  label->set_overflowMethod(toolkit::UILabel::Overflow::ClampContent);
  label->SetDimensions(40, 16);
  CustomLabel* custom = CustomLabel::Create(label, engine::Vector2(40, 16));
  custom->SetText("abcd efgh<@p&s@>");
  EXPECT_TRUE(Icons(label).empty());
  EXPECT_TRUE(Logged(errors, "CustomLabel: the icon s has no printed place"));
}

TEST_F(CustomLabelTest, MeasuresForTheScripts) {
  toolkit::UILabel* label = MakeLabel("line", 400);
  CustomLabel* custom = CustomLabel::Create(label, engine::Vector2(100, 20));
  EXPECT_EQ(custom->GetTextSize("ab"), engine::Vector2(16, 16));
  EXPECT_FLOAT_EQ(custom->CalculateSubStrY("ab\ncd"), 32);
  EXPECT_FLOAT_EQ(custom->CalculateSubStrY("ab\ncd", 2), 16);
  EXPECT_EQ(custom->CalculatePrintedSize(label, "ab"), engine::Vector2(16, 16));
  EXPECT_EQ(custom->CalculateSinglePosition(label, "ab", 1), engine::Vector3(12, -8, 0));
  // Pivoted at the middle of its left side, a label's positions move up by half the text's height.
  label->set_pivot(toolkit::UIWidget::Pivot::Left);
  EXPECT_EQ(custom->FixVert(label, "ab\ncd", engine::Vector3(1, 2, 0), 0), engine::Vector3(1, 18, 0));
}

}  // namespace

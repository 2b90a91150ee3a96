// The chat label: text buttons that call back with their key, splits across rows, rows stacked
// below the origin and pooled children that a shorter text leaves empty.
#include "RichTextWorld.h"

#include "engine/physics/Collider.h"
#include "toolkit/UIEventListener.h"
#include "widgets/richtext/QZUILable.h"

namespace {

using richtext_test::RichTextWorld;

class QZUILableTest : public RichTextWorld {
 protected:
  // A chat label 100 pixels wide whose template label has a row space of 4.
  QZUILable* Chat() {
    engine::GameObject* go = engine::GameObject::Create("chat");
    toolkit::UILabel* tmpl = MakeLabel("template", 100, go);
    tmpl->set_spacingY(4);
    auto* chat = go->AddComponent<QZUILable>();
    chat->Width = 100;
    return chat;
  }
  QZUILable::CallBack Recorder() {
    return QZUILable::CallBack([this](std::string key) { clicks.push_back(key); });
  }
  static void Click(QZUITextButton* button) {
    toolkit::UIEventListener::Get(button->gameObject())->onClick(button->gameObject());
  }
  std::vector<std::string> clicks;
};

TEST_F(QZUILableTest, ButtonsShowTheirTextAndCallBackWithTheirKey) {
  QZUILable* chat = Chat();
  EXPECT_FLOAT_EQ(chat->RowSpace, 4) << "taken from the template";
  chat->SetText("[[7#Go]] or [[Go]]", Recorder());
  ASSERT_GE(chat->curTextButtonIndex, 1);
  QZUITextButton* first = chat->textButtons[0].get();
  QZUITextButton* second = chat->textButtons[1].get();
  EXPECT_EQ(first->lable->text(), "Go");
  EXPECT_EQ(second->lable->text(), "Go");
  Click(first);
  Click(second);
  EXPECT_EQ(clicks, (std::vector<std::string>{"7", ""}));
  // One click box, the size of the text, from the button's lower-left corner.
  auto* box = first->gameObject()->GetComponent<engine::BoxCollider>();
  EXPECT_EQ(box->size, engine::Vector3(16, 16, 1));
  EXPECT_EQ(box->center, engine::Vector3(8, 8, 0));
  // The characters between them run in one pooled label, after the first button.
  EXPECT_EQ(chat->lables[0]->text(), " or ");
  EXPECT_FLOAT_EQ(chat->lables[0]->transform()->localPosition().x, 16);
  // A text without a callback makes buttons whose clicks do nothing.
  chat->SetText("[[7#Go]]");
  Click(chat->textButtons[0].get());
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(QZUILableTest, AButtonLongerThanItsRowSplitsWithTheSameKey) {
  QZUILable* chat = Chat();
  // "ab" fills 16 of 100 pixels; the button's 14 characters (112 pixels) do not fit the 84
  // left: its first eleven (88, the one that reaches 84 included) end the row.
  chat->SetText("ab[[k#abcdefghijklmn]]", Recorder());
  ASSERT_EQ(chat->curTextButtonIndex, 1);
  QZUITextButton* head = chat->textButtons[0].get();
  QZUITextButton* rest = chat->textButtons[1].get();
  EXPECT_EQ(head->lable->text(), "abcdefghijk");
  EXPECT_EQ(rest->lable->text(), "lmn");
  Click(head);
  Click(rest);
  EXPECT_EQ(clicks, (std::vector<std::string>{"k", "k"}));
  // Rows hang below the origin: the first one's bottom 16 + 4 down, the next 20 further.
  EXPECT_EQ(head->transform()->localPosition(), engine::Vector3(16, -20, 0));
  EXPECT_EQ(rest->transform()->localPosition(), engine::Vector3(0, -40, 0));
}

TEST_F(QZUILableTest, AShorterTextLeavesTheSurplusPooledItemsEmptyAndUnclickable) {
  QZUILable* chat = Chat();
  chat->SetText("[[a#x]]hi\nyo[[b#y]]", Recorder());
  // The sample text the label lays out when it is made has filled the pools already.
  const std::size_t buttons = chat->textButtons.size();
  ASSERT_GE(buttons, 2u);
  ASSERT_GE(chat->lables.size(), 2u);
  EXPECT_EQ(chat->lables[0]->text(), "hi");
  EXPECT_EQ(chat->lables[1]->text(), "\nyo") << "the line break opens the new row's run";
  chat->SetText("z", Recorder());
  EXPECT_EQ(chat->textButtons.size(), buttons) << "pools never shrink";
  EXPECT_EQ(chat->lables[0]->text(), "z");
  EXPECT_EQ(chat->lables[1]->text(), "");
  for (const auto& button : chat->textButtons) {
    EXPECT_EQ(button->lable->text(), "");
    EXPECT_FALSE(button->gameObject()->GetComponent<engine::BoxCollider>()->enabled());
    Click(button.get());
  }
  EXPECT_TRUE(clicks.empty());
}

TEST_F(QZUILableTest, EmoticonCodesNameTableRowsAndVoiceItemsReserveTheirPathsWidth) {
  QZUILable* chat = Chat();
  chat->SetText("#22x#99{{v1}}y", Recorder());
  ASSERT_EQ(chat->expressions.size(), 1u);
  EXPECT_EQ(chat->expressions[0]->Tab->Id, 22);
  ASSERT_EQ(chat->voices.size(), 1u);
  // "#99" has no row and stays as characters; the voice item takes "v1"'s 16 pixels.
  EXPECT_EQ(chat->lables[0]->text(), "x#99");
  EXPECT_EQ(chat->lables[1]->text(), "y");
  EXPECT_FLOAT_EQ(chat->lables[1]->transform()->localPosition().x, 32 + 16);
  // The emoticon steps through its row's frames, one a frame while the row gives no time.
  player.Step(0.1);
  EXPECT_EQ(chat->expressions[0]->sprite->spriteName(), "22_1");
  player.Step(0.1);
  EXPECT_EQ(chat->expressions[0]->sprite->spriteName(), "22_0");
}

}  // namespace

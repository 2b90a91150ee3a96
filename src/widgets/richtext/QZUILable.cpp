/*
 * Turns a marked-up text into rows of child widgets. SetText empties the pooled widgets, cuts the
 * text into measured elements and then lays them out, as row breaks depend on the measured widths.
 * Elements hold only data and sizes; their CreateElement calls take the next widget from a pool
 * through Instance. Awake must have found the template label first: it supplies the printer
 * settings for measuring and is cloned for runs and buttons.
 */
#include "widgets/richtext/QZUILable.h"

#include <algorithm>

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "toolkit/TextPrinter.h"
#include "toolkit/UILabel.h"
#include "widgets/richtext/RichText.h"
#include "widgets/richtext/UIExpressionConfig.h"

namespace {

// Laid out when the component is made, until the scene that holds it says otherwise.
constexpr const char* kSampleText =
    "lskdjf\u554a\u554a\u554a[[1#\u72fc(\u70b9\u51fb)\u662f\u6253\u53d1\u65af\u8482\u82ac]]ksdjfkl\u6211\u53ef"
    "\u52a0\u5165\u672a\u6765\u5ba2\u4eba[[123zzz#\u72fc]][[\u72fc(\u70b9\u51fb\u8fd9\u91cc\u5bfb\u8def)]]";

}  // namespace

// The first child is the template label. It is emptied here, and clones of it show the text,
// starting from the pivot and overflow set below. Without a label there, SetText lays out nothing.
void QZUILable::Awake() {
  engine::Transform* t = transform();
  if (t->childCount() == 0) return;
  lable = t->GetChild(0)->gameObject()->GetComponent<toolkit::UILabel>();
  if (!lable) return;
  lable->SetRawText("");
  lable->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
  lable->set_pivot(toolkit::UIWidget::Pivot::BottomLeft);
  lable->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  lable->set_width(Width);
  // Read before it is zeroed, because Layout adds the row gap itself.
  RowSpace = static_cast<float>(lable->spacingY());
  lable->set_spacingY(0);
  InitLableSprite();
  SetText(kSampleText);
}

// The printer settings are shared static state, so each call loads them from the template. The two
// overrides must follow that load, or it would undo them. With encoding off, colour codes count as
// ordinary characters.
engine::Vector2 QZUILable::GetTextSize(const std::u32string& text) {
  if (!lable) return {0, 0};
  lable->UpdatePrinterSettings();
  toolkit::TextPrinter::settings.spacingY = 0;
  toolkit::TextPrinter::settings.encoding = false;
  const std::string utf8 = richtext::ToUtf8(text);
  toolkit::TextPrinter::Prepare(utf8);
  return toolkit::TextPrinter::CalculatePrintedSize(utf8);
}

std::unique_ptr<QZUILable::ElementTextButton> QZUILable::MakeButton(const std::string& key, std::u32string text,
                                                                      const CallBack& callback) {
  auto button = std::make_unique<ElementTextButton>();
  button->Instance = this;
  button->key = key;
  button->text = std::move(text);
  button->callBack = callback;
  const engine::Vector2 size = GetTextSize(button->text);
  button->width = size.x;
  button->height = size.y;
  return button;
}

// Walks the text with i on the next unread character. Markup is erased once its element is made,
// so i stays put; a plain character remains and i moves past it. Unclosed markup, or an emoticon
// number without a row, falls through to plain characters.
void QZUILable::CutElements(const std::string& text, const CallBack& callback) {
  std::u32string chars = richtext::ToChars(text);
  const UIExpressionConfig* table = UIExpressionConfig::Instance.get();
  std::size_t i = 0;
  while (i < chars.size()) {
    const std::u32string_view rest = std::u32string_view(chars).substr(i);
    // Takes exactly two characters as the number: in "a#123" it is 12 and the 3 is plain text,
    // provided the table has row 12.
    if (int id = 0; rest[0] == U'#' && rest.size() >= 3 && table && richtext::ParseInt(rest.substr(1, 2), id)) {
      if (std::shared_ptr<UIExpressionTab> row = table->GetTab(id)) {
        auto e = std::make_unique<ElementExpression>();
        e->Instance = this;
        e->tab = row;
        e->width = static_cast<float>(row->Width);
        e->height = static_cast<float>(row->Height);
        elementList.push_back(std::move(e));
        // rest views chars and must not be read after an erase; the next pass takes a new view.
        chars.erase(i, 3);
        continue;
      }
    }
    if (rest.starts_with(U"[[")) {
      if (const std::size_t end = chars.find(U"]]", i + 2); end != std::u32string::npos) {
        const std::u32string content = chars.substr(i + 2, end - i - 2);
        std::string key;
        std::u32string shown = content;
        // "5#go#9" gives key "5" and shows "go"; a second sign and what follows are dropped.
        // Without a sign the whole content shows and the key stays empty.
        if (const std::size_t hash = content.find(U'#'); hash != std::u32string::npos) {
          key = richtext::ToUtf8(content.substr(0, hash));
          const std::size_t second = content.find(U'#', hash + 1);
          shown = content.substr(hash + 1, second == std::u32string::npos ? std::u32string::npos : second - hash - 1);
        }
        elementList.push_back(MakeButton(key, shown, callback));
        chars.erase(i, end + 2 - i);
        continue;
      }
    }
    if (rest.starts_with(U"{{")) {
      if (const std::size_t end = chars.find(U"}}", i + 2); end != std::u32string::npos) {
        auto e = std::make_unique<ElementVoice>();
        e->Instance = this;
        const std::u32string path = chars.substr(i + 2, end - i - 2);
        e->text = richtext::ToUtf8(path);
        const engine::Vector2 size = GetTextSize(path);
        e->width = size.x;
        e->height = size.y;
        elementList.push_back(std::move(e));
        chars.erase(i, end + 2 - i);
        continue;
      }
    }
    auto e = std::make_unique<ElementChar>();
    e->Instance = this;
    e->text = chars[i];
    const engine::Vector2 size = GetTextSize(std::u32string(1, chars[i]));
    e->width = size.x;
    e->height = size.y;
    elementList.push_back(std::move(e));
    ++i;
  }
}

void QZUILable::SetText(const std::string& text, CallBack callback) {
  elementList.clear();
  InitLableSprite();
  if (!lable) return;
  CutElements(text, callback);
  Layout();
}

// Places a row's elements at origin.y, then shifts the finished row down by its tallest element
// plus RowSpace, as that height is known only at the end. With heights of 20 and 30 and a RowSpace
// of 4, the rows end at y -24 and -58. Neighbouring characters share one label, run, until a row
// break or another kind of element.
void QZUILable::Layout() {
  const float rowWidth = static_cast<float>(Width);
  const float spacing = static_cast<float>(lable->spacingX());
  engine::Vector3 origin(0, 0, 0);
  float filled = 0, rowHeight = 0;
  std::vector<engine::Transform*> row;
  toolkit::UILabel* run = nullptr;
  std::u32string runText;
  auto closeRow = [&] {
    const engine::Vector3 down(0, rowHeight + RowSpace, 0);
    for (engine::Transform* t : row) t->set_localPosition(t->localPosition() - down);
    origin = origin - down;
    row.clear();
    filled = rowHeight = 0;
    run = nullptr;
  };
  // The list grows while it is walked, as a split button inserts its rest right behind itself. The
  // insert moves only the owning pointers, so e stays valid.
  for (std::size_t k = 0; k < elementList.size(); ++k) {
    ElementBase* e = elementList[k].get();
    const float w = e->width + spacing;
    auto* ch = dynamic_cast<ElementChar*>(e);
    const bool lineBreak = ch && ch->text == U'\n';
    auto* button = dynamic_cast<ElementTextButton*>(e);
    if (lineBreak || filled + w > rowWidth) {
      // A button that starts inside the row is split instead of moved down. w keeps the width from
      // before the split, so filled ends beyond rowWidth and the next element closes the row: at
      // 150 of 200, a button of 100 leaves 250.
      if (!lineBreak && button && filled < rowWidth) {
        if (std::unique_ptr<ElementTextButton> rest = button->ChangeLine(rowWidth - filled); rest && !rest->text.empty())
          elementList.insert(elementList.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
      } else {
        closeRow();
      }
    }
    const engine::Vector3 at = origin + engine::Vector3(filled, 0, 0);
    if (ch) {
      if (!run) {
        run = GetLable();
        runText.clear();
        run->transform()->set_localPosition(at);
        row.push_back(run->transform());
      }
      runText.push_back(ch->text);
      run->SetRawText(richtext::ToUtf8(runText));
    } else {
      if (engine::Transform* t = e->CreateElement(at)) row.push_back(t);
      run = nullptr;
    }
    rowHeight = std::max(rowHeight, e->height);
    filled += w;
  }
  closeRow();
}

// Adds up single character widths and cuts after the one that reaches length, so the kept part may
// stick out a little: with widths of 20 and a length of 50, three characters stay and width
// becomes 60. If all were kept the rest is empty, and Layout drops it.
std::unique_ptr<QZUILable::ElementTextButton> QZUILable::ElementTextButton::ChangeLine(float length) {
  float sum = 0;
  std::size_t walked = 0;
  while (walked < text.size()) {
    sum += Instance->GetTextSize(std::u32string(1, text[walked])).x;
    ++walked;
    if (sum >= length) break;
  }
  std::u32string rest = text.substr(walked);
  text.resize(walked);
  width = sum;
  // The rest keeps the key and callback as they are, whatever characters it holds.
  return Instance->MakeButton(key, std::move(rest), callBack);
}

engine::Transform* QZUILable::ElementExpression::CreateElement(const engine::Vector3& pos) {
  QZUIExpression* expression = Instance->GetExpression();
  expression->SetId(tab ? tab->Id : 0);
  expression->transform()->set_localPosition(pos);
  return expression->transform();
}

engine::Transform* QZUILable::ElementTextButton::CreateElement(const engine::Vector3& pos) {
  QZUITextButton* button = Instance->GetTextButton();
  button->Init(key, richtext::ToUtf8(text), width, height, callBack);
  button->transform()->set_localPosition(pos);
  return button->transform();
}

engine::Transform* QZUILable::ElementVoice::CreateElement(const engine::Vector3& pos) {
  QZUIVoice* voice = Instance->GetVoice();
  voice->SetPath(text);
  voice->transform()->set_localPosition(pos);
  return voice->transform();
}

// The local transform is reset because Layout places children by sizes measured for the template,
// which hold at scale 1.
void QZUILable::Adopt(engine::GameObject* go) {
  go->set_layer(ConstDefine::Layer::UI);
  go->transform()->SetParent(transform(), false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  go->transform()->set_localRotation(engine::Quaternion(0, 0, 0, 1));
  go->transform()->set_localScale(engine::Vector3(1, 1, 1));
}

// The cursor names the last widget handed out, so stepping onto the pool's size means none is free
// and one is added: with two labels, the third call after a reset grows the pool.
toolkit::UILabel* QZUILable::GetLable() {
  if (++curLableIndex == static_cast<int>(lables.size())) {
    engine::GameObject* go = engine::Instantiate(lable->gameObject(), transform(), false);
    Adopt(go);
    lables.emplace_back(go->GetComponent<toolkit::UILabel>());
  }
  return lables[static_cast<std::size_t>(curLableIndex)].get();
}

QZUIExpression* QZUILable::GetExpression() {
  if (++curExpressionIndex == static_cast<int>(expressions.size())) {
    engine::GameObject* go = engine::GameObject::Create("add image");
    Adopt(go);
    expressions.emplace_back(go->AddComponent<QZUIExpression>());
  }
  return expressions[static_cast<std::size_t>(curExpressionIndex)].get();
}

QZUITextButton* QZUILable::GetTextButton() {
  if (++curTextButtonIndex == static_cast<int>(textButtons.size())) {
    // A clone of the template, because QZUITextButton::Awake looks for a label on its own object.
    engine::GameObject* go = engine::Instantiate(lable->gameObject(), transform(), false);
    Adopt(go);
    textButtons.emplace_back(go->AddComponent<QZUITextButton>());
  }
  return textButtons[static_cast<std::size_t>(curTextButtonIndex)].get();
}

QZUIVoice* QZUILable::GetVoice() {
  if (++curVoiceIndex == static_cast<int>(voices.size())) {
    engine::GameObject* go = engine::GameObject::Create("add voice");
    Adopt(go);
    voices.emplace_back(go->AddComponent<QZUIVoice>());
  }
  return voices[static_cast<std::size_t>(curVoiceIndex)].get();
}

// Rewinds the pools and blanks their widgets without destroying them, so that what a shorter text
// does not reuse stops showing. SetId(0) blanks an emoticon as long as the table has no row 0.
void QZUILable::InitLableSprite() {
  curLableIndex = curExpressionIndex = curTextButtonIndex = curVoiceIndex = -1;
  for (auto& l : lables)
    if (l) l->SetRawText("");
  for (auto& x : expressions)
    if (x) x->SetId(0);
  for (auto& b : textButtons)
    if (b) b->Disable();
}

void ReflectQZUILable() {
  engine::Reflect<QZUILable>().Field("Width", &QZUILable::Width);
}

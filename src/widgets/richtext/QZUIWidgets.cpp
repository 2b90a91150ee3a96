/*
 * Drives small widgets for text mixed with pictures; those with a sprite or button add it in
 * Awake. They can be filled again and again: SetId, Init and SetData load new content into a live
 * object, while Disable or an unknown emoticon number blanks it and keeps its components. SetId
 * gives an emoticon only its size; Update picks the picture from the row's frames.
 */
#include "widgets/richtext/QZUIWidgets.h"

#include <cmath>

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/text/Format.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"
#include "widgets/richtext/RichText.h"
#include "widgets/richtext/UIExpressionConfig.h"

// ---- QZUIExpression --------------------------------------------------------------------------

void QZUIExpression::Awake() {
  sprite = gameObject()->AddComponent<toolkit::UISprite>();
  sprite->set_pivot(toolkit::UIWidget::Pivot::BottomLeft);
  richtext::LoadAtlas(ConstDefine::ResourcePaht::UIExpressionAtlas, true, sprite);
  startTime = engine::Time::time();
}

void QZUIExpression::SetId(int id) {
  const UIExpressionConfig* table = UIExpressionConfig::Instance.get();
  Tab = table ? table->GetTab(id) : nullptr;
  if (!sprite) return;
  if (!Tab) {
    sprite->set_spriteName("");
    return;
  }
  sprite->set_width(Tab->Width);
  sprite->set_height(Tab->Height);
}

// Steps one frame once more than Tab->Time has passed, so a blank sprite shows its first picture
// only at such a step.
void QZUIExpression::Update() {
  if (!Tab || !sprite) return;
  const float now = engine::Time::time();
  if (now - startTime <= Tab->Time) return;
  startTime = now;
  if (!Tab->FrameIndex || Tab->FrameIndex->empty()) return;  // a row without frames stands still
  const std::vector<int32_t>& frames = *Tab->FrameIndex;
  // SetId leaves index alone, so the comparison also covers a switch to a shorter row: from 7, a
  // row of 3 frames goes to 0. Names join number and frame, as in "12_3".
  index = index + 1 >= static_cast<int>(frames.size()) ? 0 : index + 1;
  sprite->set_spriteName(std::to_string(Tab->Id) + "_" + std::to_string(frames[static_cast<std::size_t>(index)]));
}

// ---- QZUITextButton --------------------------------------------------------------------------

void QZUITextButton::Awake() {
  button = gameObject()->AddComponent<toolkit::UIButton>();
  // Equal colours keep hovering and pressing from tinting the text; they must be set before
  // SetState applies one.
  button->defaultColor = button->hover = button->pressed = button->disabledColor = engine::Color::white();
  button->SetState(toolkit::UIButton::State::Normal, true);
  lable = GetComponent<toolkit::UILabel>();
  if (lable) {
    lable->set_overflowMethod(toolkit::UILabel::Overflow::ResizeFreely);
    lable->set_pivot(toolkit::UIWidget::Pivot::BottomLeft);
  }
}

void QZUITextButton::Init(const std::string& key, const std::string& text, float width, float height,
                          CallBack callback) {
  auto* box = GetComponent<engine::BoxCollider>();
  if (!box) box = gameObject()->AddComponent<engine::BoxCollider>();
  box->size = engine::Vector3(width, height, 1);
  // The label's pivot is its lower left corner, so the box centre lies half its size away: 60 by
  // 20 gives (30, 10).
  box->center = engine::Vector3(width / 2, height / 2, 0);
  box->set_enabled(true);
  Key = key;
  if (lable) lable->SetRawText(text);
  toolkit::UIEventListener* listener = toolkit::UIEventListener::Get(gameObject());
  // Init may run again on a live button; without the clearing, a click would also call the former
  // callback.
  listener->onClick.Clear();
  // The handler holds a Ref instead of a bare pointer, so it does nothing once the button is
  // destroyed. Key is read at the click.
  engine::Ref<QZUITextButton> self(this);
  listener->onClick += toolkit::UIEventListener::GoEvent::Handler([self, callback](engine::GameObject*) {
    if (QZUITextButton* b = self.get(); b && callback) callback(b->Key);
  });
}

// Keeps the components for the next Init, which enables the box again. Box and listener may be
// absent if Init has not run.
void QZUITextButton::Disable() {
  if (lable) lable->SetRawText("");
  if (auto* box = GetComponent<engine::BoxCollider>()) box->set_enabled(false);
  if (auto* listener = GetComponent<toolkit::UIEventListener>()) listener->onClick.Clear();
}

// ---- QZUIIcon --------------------------------------------------------------------------------

void QZUIIcon::Awake() {
  sprite = gameObject()->AddComponent<toolkit::UISprite>();
  sprite->set_pivot(toolkit::UIWidget::Pivot::Center);
}

void QZUIIcon::SetData(const std::string& atlasName, const std::string& spriteName) {
  richtext::LoadAtlas(atlasName, false, sprite);
  if (sprite) sprite->set_spriteName(spriteName);
}

void QZUIIcon::SetIconScale(float x, float y, float z) { transform()->set_localScale(engine::Vector3(x, y, z)); }

void QZUIIcon::SetIconSize(float w, float h) {
  if (!sprite) return;
  sprite->set_width(static_cast<int>(std::ceil(w)));
  sprite->set_height(static_cast<int>(std::ceil(h)));
}

void QZUIIcon::SetDepth(int d) {
  if (sprite) sprite->set_depth(d);
}

// Clears only the name; the next SetData brings a picture back.
void QZUIIcon::Disable() {
  if (sprite) sprite->set_spriteName("");
}

void ReflectQZUIWidgets() {
  engine::Reflect<QZUIExpression>();
  engine::Reflect<QZUITextButton>();
  engine::Reflect<QZUIVoice>();
  engine::Reflect<QZUIIcon>();
}

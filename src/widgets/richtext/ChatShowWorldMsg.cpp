/*
 * Runs a small state machine in Update: hidden, standing still, or scrolling one line, with
 * escapeTime counting the seconds of the current phase. When a message has stood still on its last
 * line, TakeNext picks another from the two queues, and Show lays it out and works out how many
 * lines it must scroll. With both queues empty, Hide ends the run until a message is added.
 */
#include "widgets/richtext/ChatShowWorldMsg.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "toolkit/UILabel.h"
#include "ui/UITools.h"

namespace {

// Seconds an important message may wait before it is dropped.
constexpr int kImportantLifetime = 10;
constexpr float kLabelWidth = 460;
constexpr float kLabelRest = -10;

}  // namespace

void ChatShowWorldMsg::Awake() {
  if (engine::GameObject* go = UITools::FindGameObject(gameObject(), "LabelContent"))
    showLabel = go->GetComponent<toolkit::UILabel>();
  showUIObj = UITools::FindGameObject(gameObject(), "showUI");
  // One line is the font size plus 10: a size of 20 gives steps of 30.
  lineHeight = showLabel ? static_cast<float>(showLabel->fontSize() + 10) : 10;
}

void ChatShowWorldMsg::SetShowTime(float showTime, float moveTime) {
  stopShowTime = showTime;
  moveStateTime = moveTime;
}

void ChatShowWorldMsg::AddShowMsg(const std::string& channelName, const std::string& content) {
  contents.push_back({channelName, content, 0});
}

void ChatShowWorldMsg::AddImportMsg(const std::string& content, int time) {
  importContents.push_back({"", content, time});
}

void ChatShowWorldMsg::Update() {
  if (!UIShowState) {
    if (contents.empty() && importContents.empty()) return;
    UIShowState = true;
    labelMoveState = false;
    if (showUIObj) showUIObj->SetActive(true);
    TakeNext();
    if (!UIShowState) return;
  }
  escapeTime += engine::Time::deltaTime();
  if (!labelMoveState) {
    if (escapeTime < stopShowTime) return;
    escapeTime = 0;
    if (currentCotentLineIndex >= currentCotentLines) {
      TakeNext();
      return;
    }
    // Raised before the scroll, so ScrollTo counts from the line before it.
    ++currentCotentLineIndex;
    labelMoveState = true;
  }
  if (escapeTime < moveStateTime) {
    ScrollTo(escapeTime);
  } else {
    // Lands exactly on the line; time beyond moveStateTime is dropped.
    ScrollTo(moveStateTime);
    escapeTime = 0;
    labelMoveState = false;
  }
}

void ChatShowWorldMsg::ScrollTo(float elapsed) {
  if (!showLabel) return;
  engine::Transform* t = showLabel->transform();
  engine::Vector3 p = t->localPosition();
  const float progress = moveStateTime > 0 ? elapsed / moveStateTime : 1;
  // At a line height of 30, half-way through the second scroll, y is 15 + 30 - 10 = 35.
  p.y = engine::Mathf::Lerp(0, lineHeight, progress) + lineHeight * static_cast<float>(currentCotentLineIndex - 1) +
        kLabelRest;
  t->set_localPosition(p);
}

// Takes the same step as Update at the end of a still phase, without the wait.
void ChatShowWorldMsg::nextState() {
  escapeTime = 0;
  if (currentCotentLineIndex >= currentCotentLines) {
    TakeNext();
  } else {
    ++currentCotentLineIndex;
    labelMoveState = true;
  }
}

void ChatShowWorldMsg::TakeNext() {
  if (!contents.empty()) {
    // Copied, because pop_front destroys the element.
    const msgData msg = contents.front();
    contents.pop_front();
    Show(msg);
    return;
  }
  if (importContents.empty()) {
    Hide();
    return;
  }
  const msgData msg = importContents.front();
  importContents.pop_front();
  const std::shared_ptr<UITools>& tools = UITools::Instance();
  // Without a UITools instance the age comes out as 0 and the message is shown.
  const int now = tools ? tools->GetServerUtcNow() : msg.chatTime;
  // Stamped 100, a message is still shown at 110 and dropped at 111.
  if (now - msg.chatTime <= kImportantLifetime) {
    ++shownImportant;
    Show(msg);
    return;
  }
  // Stale: the next frame takes the message after it at once.
  ++droppedImportant;
  // With no lines left to scroll, a full still time sends Update straight back to TakeNext.
  escapeTime = stopShowTime;
}

void ChatShowWorldMsg::Show(const msgData& msg) {
  escapeTime = 0;
  currentContent = msg.channelName + msg.content;
  currentCotentLineIndex = 0;
  currentCotentLines = 0;
  labelMoveState = false;
  // Without a label the line count stays 0, so the message passes after one still time and the
  // queue keeps moving.
  if (!showLabel) return;
  showLabel->transform()->set_localPosition(engine::Vector3(0, kLabelRest, 0));
  showLabel->set_width(static_cast<int>(kLabelWidth));
  showLabel->SetRawText(currentContent);
  UITools::FillEmotionLabel(showLabel->gameObject(), currentContent, nullptr, false, false);
  (void)showLabel->processedText();
  // The first line is already in view, so a height of 90 at 30 a line leaves 2 scrolls.
  currentCotentLines = lineHeight > 0 ? static_cast<int>(static_cast<float>(showLabel->height()) / lineHeight) - 1 : 0;
}

// The component itself stays enabled, since Update has to notice new messages.
void ChatShowWorldMsg::Hide() {
  UIShowState = false;
  labelMoveState = false;
  if (showUIObj) showUIObj->SetActive(false);
}

void ReflectChatShowWorldMsg() {
  using C = ChatShowWorldMsg;
  engine::Reflect<ChatShowWorldMsg>()
      .Method("SetShowTime", &C::SetShowTime)
      .Method("AddShowMsg", &C::AddShowMsg)
      .Method("AddImportMsg", &C::AddImportMsg)
      .Field("shownImportant", &C::shownImportant, engine::LuaRead)
      .Field("droppedImportant", &C::droppedImportant, engine::LuaRead);
}

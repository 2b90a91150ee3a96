#pragma once

#include <deque>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}
namespace toolkit {
class UILabel;
}

// The world-chat ticker: one message at a time in a one-line window, each still for a while
// and scrolled up a line at a time when it runs over several. Ordinary messages go first, in
// order; important ones, stamped with the server's time, only when no ordinary one waits, and
// those more than 10 s old by then are dropped.
class ChatShowWorldMsg : public engine::Behaviour {
  MM_OBJECT(ChatShowWorldMsg, engine::Behaviour)
 public:
  struct msgData {
    std::string channelName;
    std::string content;
    int chatTime = 0;  // server UTC seconds; 0 for ordinary messages
  };

  bool UIShowState = false;
  bool labelMoveState = false;
  std::deque<msgData> contents;
  std::deque<msgData> importContents;
  float stopShowTime = 1.5f;
  float moveStateTime = 0.8f;
  std::string currentContent;
  int currentCotentLineIndex = 0;
  int currentCotentLines = 0;
  float escapeTime = 0;
  engine::Ref<toolkit::UILabel> showLabel;
  engine::Ref<engine::GameObject> showUIObj;
  float lineHeight = 0;

  // The important messages shown and dropped so far in this ticker.
  int shownImportant = 0;
  int droppedImportant = 0;

  void SetShowTime(float showTime, float moveTime);
  void AddShowMsg(const std::string& channelName, const std::string& content);
  void AddImportMsg(const std::string& content, int time);
  // Ends the phase under way: the next message, or the next line.
  void nextState();

  void Awake() override;
  void Update() override;

 private:
  void TakeNext();
  void Show(const msgData& msg);
  void Hide();
  void ScrollTo(float elapsed);
};

void ReflectChatShowWorldMsg();

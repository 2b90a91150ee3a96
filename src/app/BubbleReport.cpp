/*
 * Watches the speech bubbles frame by frame and turns them into summary lines. NoteFrame walks the
 * displays of HeadNameManager and keeps one entry per show, overwriting it while the bubble is up
 * so that it ends as the bubble last stood; showing_ maps a role's id to its current entry in
 * bubbles. It then follows the main player's BubbleTime separately until that timer stops. Lines
 * just formats what was gathered.
 */
#include "app/BubbleReport.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "hud/BubbleTime.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

std::string Units(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

}  // namespace

void BubbleReport::NoteFrame() {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  for (const auto& [key, ref] : manager->allHeadName) {
    const HeadName* d = ref.get();
    const RoleObject* role = d ? d->roleObject.get() : nullptr;
    if (!role) continue;
    // Most displays show no bubble and had none: nothing to note or forget.
    const bool bubble = d->IsBubbleShowing();
    if (!bubble && showing_.find(role->UserId) == showing_.end()) continue;
    // A running time bubble is told by its texts.
    if (const BubbleTime* timer = role->gameObject()->GetComponent<BubbleTime>(); timer && !timer->mStop) continue;
    if (!bubble) {
      showing_.erase(role->UserId);
      continue;
    }
    auto at = showing_.find(role->UserId);
    // A changed end time marks a new show for the same role: with an entry ending at 5 and a
    // display now ending at 9, a second entry is appended and showing_ points to it, while the
    // first keeps its last figures.
    if (at == showing_.end() || bubbles[at->second].endTime != d->bubbleEndTime) {
      bubbles.push_back({});
      at = showing_.insert_or_assign(role->UserId, bubbles.size() - 1).first;
    }
    Bubble& b = bubbles[at->second];
    b.id = role->UserId;
    b.name = d->textList[0].empty() ? role->Name : d->textList[0];
    b.lines = d->BubbleLines().size();
    b.emoticons = d->emotionDatas.size();
    b.width = d->bubbleTextWidth;
    b.height = d->bubbleTextHeight;
    b.steps = d->mIndex;
    b.endTime = d->bubbleEndTime;
  }

  const SceneManager* scene = SceneManager::Instance.get();
  const RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  const BubbleTime* timer = main ? main->gameObject()->GetComponent<BubbleTime>() : nullptr;
  if (!timer || timeEnded) return;
  const HeadName* d = timer->mBubbleObj.get();
  if (!timer->mStop && d && d->IsBubbleShowing()) {
    timeSeen_ = true;
    const std::string text = d->BubbleTextUtf8();
    if (timeTexts.empty() || timeTexts.back() != text) timeTexts.push_back(text);
  } else if (timer->mStop && timeSeen_) {
    // A timer that stands stopped before a text was seen does not close the record. Once closed,
    // the early return above keeps later time bubbles out.
    timeEnded = true;
  }
}

std::string BubbleReport::Lines() const {
  std::string s;
  for (const Bubble& b : bubbles)
    s += "mmoclient: bubble " + b.name + ": " + std::to_string(b.lines) + " lines, " + Units(b.width) + " \u00d7 " +
         Units(b.height) + ", " + std::to_string(b.emoticons) + " emoticons, " + std::to_string(b.steps) + " steps\n";
  if (!timeTexts.empty()) {
    s += "mmoclient: time bubble: ";
    for (const std::string& t : timeTexts) s += t + ", ";
    s += timeEnded ? "ended\n" : "running\n";
  }
  return s;
}

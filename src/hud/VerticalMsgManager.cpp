/*
 * Queues short messages and hands a label to one at a time, spaced by the height of the label
 * before it. AddVerticalMsg fills the queue; each LateUpdate starts at most one waiting message
 * and then ages the shown ones. Messages and labels end separately: a message leaves the queue by
 * its age, while its label stays out until ReturnPool is called. A shown message still counts
 * against the limit on identical ones until it leaves.
 */
#include "hud/VerticalMsgManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "toolkit/UIMath.h"
#include "ui/UITools.h"
#include "ui/UiMessageArguments.h"

namespace {

// Lists of different lengths, or an empty one, count as the same arguments.
bool SameArgs(const engine::VariantArray& stored, const engine::VariantArray& added) {
  if (stored.empty() || added.empty() || stored.size() != added.size()) return true;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (!(stored[i] == added[i])) return false;
  return true;
}

}  // namespace

void VerticalMsgManager::Start() {
  Instance = this;
  go_msg = UITools::FindGameObject(gameObject(), "go_msgRoot");
  // The template itself is the first label in the pool, so copies are made only when more labels
  // are needed at once.
  if (go_msg) labelPool.push_back(go_msg);
  else LogManager::LogError("VerticalMsgManager: no template label \"go_msgRoot\" under " + gameObject()->name());
}

void VerticalMsgManager::AddVerticalMsg(const std::string& key, const engine::VariantArray& args) {
  if (!SameCount(key, args)) {
    ++Record.value().refused;
    return;
  }
  item = dicitem{key, args, false, 0};
  li_msg.push_back(item);
}

bool VerticalMsgManager::SameCount(const std::string& strmsg, const engine::VariantArray& args) const {
  int same = 0;
  for (const dicitem& entry : li_msg)
    if (entry.key == strmsg && SameArgs(entry.args, args)) ++same;
  return same < kSameLimit;
}

bool VerticalMsgManager::IsShowNext() const {
  const engine::GameObject* last = lastLabel.go.get();
  // With no label handed out yet, or with the last one gone, there is nothing to keep clear of.
  if (!last) return true;
  if (lastLabel.time <= 0.2f) return false;
  const engine::Bounds bounds = toolkit::UIMath::CalculateRelativeWidgetBounds(last->transform());
  // The division drops the remainder: a height of 70 gives 3 steps, so the next message waits
  // until more than 0.3 s have passed. Below 60 units the 0.2 s above decide.
  const int steps = static_cast<int>(std::trunc(bounds.size().y)) / 20;
  return lastLabel.time > static_cast<float>(steps) * 0.1f;
}

void VerticalMsgManager::ShowNext() {
  auto waiting = std::find_if(li_msg.begin(), li_msg.end(), [](const dicitem& e) { return !e.isShow; });
  if (waiting == li_msg.end()) return;
  engine::GameObject* label = GetLabelPool();
  // The message is marked as shown only after a label was found, so without one it keeps its place
  // and is tried again.
  if (!label) return;
  label->set_name(waiting->key);
  label->SetActive(true);
  lb_struct = showlabel{label, 0};
  // A fresh time of 0 restarts the spacing that IsShowNext measures.
  lastLabel = lb_struct;
  waiting->isShow = true;
  item = *waiting;
  li_label.push_back(lb_struct);
  ++Record.value().shown;
}

void VerticalMsgManager::UpdateShowTime() {
  const float dt = engine::Time::deltaTime();
  lastLabel.time += dt;
  for (dicitem& entry : li_msg)
    if (entry.isShow) entry.time += dt;
  // Waiting messages do not age, so a long queue loses none of them before their turn.
  std::erase_if(li_msg, [this](const dicitem& e) { return e.isShow && e.time >= showTime; });
}

engine::GameObject* VerticalMsgManager::GetLabelPool() {
  // Empty references go first, so that the front of the pool is a label that still exists.
  std::erase_if(labelPool, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  if (labelPool.empty()) {
    engine::GameObject* templ = go_msg.get();
    if (!templ) {
      LogManager::LogError("VerticalMsgManager.GetLabelPool: the template label is gone");
      return nullptr;
    }
    // The copy passes through the pool, so new and returned labels leave by the same path below,
    // the longest waiting first.
    labelPool.push_back(engine::Instantiate(templ, templ->transform()->parent(), true));
  }
  engine::GameObject* label = labelPool.front().get();
  labelPool.erase(labelPool.begin());
  return label;
}

// Give a label back once per hand-out: the pool does not look for duplicates, and a label in it
// twice could serve two messages. Hiding it and resetting its position undo what the scripts did
// to show and move it.
void VerticalMsgManager::ReturnPool(engine::GameObject* go) {
  if (!go) return;
  go->SetActive(false);
  go->transform()->set_localPosition(engine::Vector3(0, 0, 0));
  labelPool.push_back(go);
  std::erase_if(li_label, [go](const showlabel& l) { return l.go == go; });
}

void VerticalMsgManager::LateUpdate() {
  try {
    // Showing comes before ageing, so a new message is charged with this frame's time straight
    // away.
    if (!li_msg.empty() && IsShowNext()) ShowNext();
    UpdateShowTime();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("VerticalMsgManager.LateUpdate: ") + e.what());
  }
}

void ReflectVerticalMsgManager() {
  using T = VerticalMsgManager;
  using engine::Variant;
  // Scripts may leave the arguments out; UiMessageArguments turns what they pass, or the empty
  // default, into the argument list.
  engine::Reflect<T>()
      .StaticProp("Instance", [] { return T::Instance.get(); })
      .Field("isShowNext", &T::isShowNext)
      .Method("AddVerticalMsg", [](T& m, std::string key, Variant args) { m.AddVerticalMsg(key, UiMessageArguments(args)); },
              {Variant()})
      .Method("SameCount", [](T& m, std::string key, Variant args) { return m.SameCount(key, UiMessageArguments(args)); },
              {Variant()})
      .Method("IsShowNext", &T::IsShowNext)
      .Method("ShowNext", &T::ShowNext)
      .Method("UpdateShowTime", &T::UpdateShowTime)
      .Method("GetLabelPool", &T::GetLabelPool)
      .Method("ReturnPool", &T::ReturnPool);
}

/*
 * Hands out floating labels from three pools and takes them back by counting time, not by an
 * explicit release. A pool is built once by a Create call, GetFree or GetFreeExpLabel marks a
 * label as taken by giving it a visible time, and OnUpdate runs that time down and hides the
 * label. OnUpdate has to be called each frame, or labels never become free again. Clear drops the
 * pools, after which they may be built anew. The counters record successful handouts per pool.
 */
#include "skills/UIDamageLabelMgr.h"

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "resource/ResourceManager.h"

namespace {

// The Ref gives null once the object is gone, so a dead label is skipped.
void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
  if (engine::GameObject* go = obj.get()) go->SetActive(shown);
}

// Takes the label for a new number: shown now without a delay, else after it.
engine::GameObject* Take(UIDamageLabel& label, float delayTime, float visableTime) {
  // A label taken over while still on screen is hidden again here when the new number has a delay.
  SetShown(label.obj, delayTime <= 0);
  label.delayShowTime = delayTime;
  label.visableTime = visableTime;
  return label.obj.get();
}

// The delay runs out before the visible time starts. With a delay of 0.5, a visible time of 1 and
// frames of 0.25, the label appears in the second frame and is hidden in the sixth.
void CountDown(UIDamageLabel& label, float dt, bool withDelay) {
  if (withDelay && label.delayShowTime > 0) {
    label.delayShowTime -= dt;
    engine::GameObject* go = label.obj.get();
    if (go && !go->activeSelf() && label.delayShowTime <= 0) go->SetActive(true);
    // The frame that ends the delay takes nothing off the visible time.
    return;
  }
  // A label that is already free is left alone, so its object is not switched off again every
  // frame.
  if (label.visableTime <= 0) return;
  label.visableTime -= dt;
  if (label.visableTime <= 0) SetShown(label.obj, false);
}

}  // namespace

UIDamageLabelStats& UIDamageLabelStats::Current() { return engine::Services::Current().Get<UIDamageLabelStats>(); }

std::shared_ptr<UIDamageLabelMgr> UIDamageLabelMgr::Instance() {
  std::shared_ptr<UIDamageLabelMgr>& instance = InstanceSlot.value();
  // A reference into the slot, so the new manager is stored for later calls.
  if (!instance) instance = std::make_shared<UIDamageLabelMgr>();
  return instance;
}

void UIDamageLabelMgr::Create(LabelList& list, engine::GameObject* parent, const std::string& sourcePath,
                              int32_t num) {
  // An existing pool blocks a second build even if it came out empty; only Clear lifts that.
  if (num < 1 || list) return;
  ResourceManager* resources = ResourceManager::Instance.get();
  auto* templ = dynamic_cast<engine::GameObject*>(resources ? resources->LoadFromCache(sourcePath) : nullptr);
  if (!templ) {
    LogManager::LogError("UIDamageLabelMgr: the label template " + sourcePath +
                         " is not in the resource cache; no labels are made");
    return;
  }
  // The pool comes into being only after the template was found, so a call that failed can be
  // repeated later.
  list.emplace();
  list->reserve(static_cast<std::size_t>(num));
  for (int32_t i = 0; i < num; ++i) {
    engine::GameObject* copy = engine::Instantiate(templ, parent ? parent->transform() : nullptr, false);
    // A failed copy is left out, so the pool may hold fewer than `num` labels.
    if (!copy) continue;
    copy->SetActive(false);
    engine::Object::DontDestroyOnLoad(copy);
    list->push_back(UIDamageLabel{copy, 0, 0});
  }
}

void UIDamageLabelMgr::CreateSingleLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num) {
  Create(mSingleDamageLabelList, parent, sourcePath, num);
}
void UIDamageLabelMgr::CreateDoubleLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num) {
  Create(mDoubleDamageLabelList, parent, sourcePath, num);
}
void UIDamageLabelMgr::CreateExpLabelList(engine::GameObject* parent, const std::string& sourcePath, int32_t num) {
  Create(mExpLabelList, parent, sourcePath, num);
}

// A label still waiting for its delay counts as in use, because its visible time is already set.
// Entries whose object is gone are passed over in the search.
engine::GameObject* UIDamageLabelMgr::GetFree(LabelList& list, float delayTime, float visableTime) {
  if (!list || list->empty()) return nullptr;
  for (UIDamageLabel& label : *list)
    if (label.obj.get() && label.visableTime <= 0) return Take(label, delayTime, visableTime);
  return Take(list->front(), delayTime, visableTime);
}

engine::GameObject* UIDamageLabelMgr::GetFreeSingleLabel(float delayTime, float visableTime) {
  engine::GameObject* label = GetFree(mSingleDamageLabelList, delayTime, visableTime);
  if (label) ++UIDamageLabelStats::Current().single;
  return label;
}
engine::GameObject* UIDamageLabelMgr::GetFreeDoubleLabel(float delayTime, float visableTime) {
  engine::GameObject* label = GetFree(mDoubleDamageLabelList, delayTime, visableTime);
  if (label) ++UIDamageLabelStats::Current().doubled;
  return label;
}

// Experience labels have no delay. When all are in use the first gets a new time and is not
// switched on again, since a label with time left is already shown.
engine::GameObject* UIDamageLabelMgr::GetFreeExpLabel(float visableTime) {
  if (!mExpLabelList || mExpLabelList->empty()) return nullptr;
  for (UIDamageLabel& label : *mExpLabelList) {
    if (label.visableTime > 0) continue;
    SetShown(label.obj, true);
    label.visableTime = visableTime;
    if (label.obj.get()) ++UIDamageLabelStats::Current().exp;
    return label.obj.get();
  }
  UIDamageLabel& first = mExpLabelList->front();
  first.visableTime = visableTime;
  if (first.obj.get()) ++UIDamageLabelStats::Current().exp;
  return first.obj.get();
}

void UIDamageLabelMgr::OnUpdate() {
  const float dt = engine::Time::deltaTime();
  for (LabelList* list : {&mSingleDamageLabelList, &mDoubleDamageLabelList})
    if (*list)
      for (UIDamageLabel& label : **list) CountDown(label, dt, true);
  if (mExpLabelList)
    for (UIDamageLabel& label : *mExpLabelList) CountDown(label, dt, false);
}

void UIDamageLabelMgr::Clear() {
  for (LabelList* list : {&mSingleDamageLabelList, &mDoubleDamageLabelList, &mExpLabelList}) {
    if (!*list) continue;
    for (UIDamageLabel& label : **list) engine::Object::Destroy(label.obj.get());
    // Resetting the optional, rather than emptying the vector, is what lets Create build the pool
    // again.
    list->reset();
  }
}

void ReflectUIDamageLabelMgr() {
  using engine::Reflect;
  Reflect<UIDamageLabelMgr>()
      .Constructor<>()
      .StaticProp("Instance", &UIDamageLabelMgr::Instance,
                  [](std::shared_ptr<UIDamageLabelMgr> m) { UIDamageLabelMgr::InstanceSlot.value() = std::move(m); })
      .Method("CreateSingleLabelList", &UIDamageLabelMgr::CreateSingleLabelList)
      .Method("CreateDoubleLabelList", &UIDamageLabelMgr::CreateDoubleLabelList)
      .Method("CreateExpLabelList", &UIDamageLabelMgr::CreateExpLabelList)
      .Method("GetFreeSingleLabel", &UIDamageLabelMgr::GetFreeSingleLabel)
      .Method("GetFreeDoubleLabel", &UIDamageLabelMgr::GetFreeDoubleLabel)
      .Method("GetFreeExpLabel", &UIDamageLabelMgr::GetFreeExpLabel)
      .Method("OnUpdate", &UIDamageLabelMgr::OnUpdate)
      .Method("Clear", &UIDamageLabelMgr::Clear);
}

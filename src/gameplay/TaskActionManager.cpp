/*
 * Turns a table row into a timed run of actions on roles. LoadText parses the row, BeginTaskAction
 * copies its actions into a list and notes the start time, and Update starts each one when its
 * moment comes and ends the lot when the total time is up. StartTime doubles as the running flag:
 * at kIdle no clock value is greater, so Update does nothing. Effects and sounds arrive through
 * load callbacks, which check that their action is still live before making anything. Every ending
 * goes through OnEnd, which hands each action to EndAction.
 */
#include "gameplay/TaskActionManager.h"

#include <string>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "gameplay/GameplayModule.h"
#include "hud/HeadName.h"
#include "presentation/MovieClip.h"
#include "presentation/SoundManager.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "ui/LanguageConfig.h"
#include "ui/UITools.h"

namespace {

constexpr int32_t kAnimLayer = static_cast<int32_t>(RoleObjectAnimationLayer::Anim);
// Distances from the sound object at which the linear fall-off of volume begins and ends.
constexpr float kSoundNear = 30, kSoundFar = 50;

// A missing parameter reads as one shared empty string. It is static because a reference to it is
// returned and must outlive the call.
const std::string& Param(const TaskActionTab::TaskAction& action, std::size_t i) {
  static const std::string kNone;
  return i < action.ActionParams.size() ? action.ActionParams[i] : kNone;
}

// The second parameter is the loop flag for animations and sounds alike. The match is exact, so
// "run&true" and "run&1" loop, while "run&True" and plain "run" do not.
bool Loops(const TaskActionTab::TaskAction& action) {
  const std::string& flag = Param(action, 1);
  return flag == "true" || flag == "1";
}

// SetParent with false keeps the child's local values, which are then reset so that it sits on the
// parent's origin. The scale is left alone, and the effect sets its own.
void PlaceUnder(engine::Transform* child, engine::Transform* parent) {
  child->SetParent(parent, false);
  child->set_localPosition(engine::Vector3::zero());
  child->set_localRotation(engine::Quaternion::identity());
}

}  // namespace

// ---- the table ----

void TaskActionTab::LoadText() {
  IsLock = ReadBool("IsLock");
  AllTime = ReadFloat("AllTime");
  Movie = ReadString("Movie");
  ActionParams.clear();
  // An entry such as "0;1.5;1;run&true" gives role 0, time 1.5, type 1 (Anim) and the parameters
  // "run" and "true". Entries are split at '|', fields at ';' and parameters at '&', so none of
  // these characters can be part of a parameter.
  const std::optional<std::vector<std::string>> entries = ReadStringList_multiLanguage("ActionParams", '|');
  if (!entries) return;
  for (const std::string& entry : *entries) {
    const std::vector<std::string> fields = engine::Split(entry, ';');
    TaskAction action;
    int32_t type = 0;
    // A bad entry is logged and dropped alone; the row's other actions still load. Fields after
    // the fourth are ignored.
    if (fields.size() < 4 || !engine::TryParseInt32(fields[0], action.Role) || !engine::TryParseFloat(fields[1], action.Time) ||
        !engine::TryParseInt32(fields[2], type)) {
      LogManager::LogError("TaskActionConfig: row " + std::to_string(Id) + ": the action \"" + entry +
                           "\" is not role;time;type;parameters; it is left out");
      continue;
    }
    // The number is not checked against the enum. An unknown type gets as far as StartAction,
    // whose switch does nothing for it.
    action.Type = static_cast<TaskActionType>(type);
    action.ActionParams = engine::Split(fields[3], '&');
    ActionParams.push_back(std::move(action));
  }
}

// ---- the sequences ----

void TaskActionManager::OnDestroy() {
  OnEnd();
  // Cleared only if it still points here, so that a manager that has since taken the slot in Awake
  // keeps it.
  if (Instance.get() == this) Instance = nullptr;
}

void TaskActionManager::BeginTaskAction(int32_t id, uint32_t uniqueId) {
  SceneManager* scene = SceneManager::Instance.get();
  // Without a matching role the other overload is not reached, so a sequence already running goes
  // on undisturbed.
  if (RoleObject* role = scene ? scene->GetRoleObject(uniqueId) : nullptr) BeginTaskAction(id, role);
}

void TaskActionManager::BeginTaskAction(int32_t id, RoleObject* role) {
  // The old sequence ends before the new row is looked up, so an unknown id also stops whatever
  // was running.
  OnEnd();
  const std::shared_ptr<TaskActionConfig>& table = TaskActionConfig::Instance.value();
  std::shared_ptr<TaskActionTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return;
  // A movie row leaves StartTime at kIdle and the action list empty, so Update stays idle and
  // Record still describes the sequence before it.
  if (!row->Movie.empty()) {
    SceneManager* scene = SceneManager::Instance.get();
    auto* movie = scene ? dynamic_cast<MovieClip*>(scene->CreateMovie(id)) : nullptr;
    if (movie) movie->LoadAndPlay(row->Movie);
    else LogManager::LogError("TaskActionManager: there is no movie player for the movie of task action " + std::to_string(id));
    return;
  }
  Record.value() = Activity{id, 0, false};
  StartTime = engine::Time::time();
  ActionTime = row->AllTime;
  for (const TaskActionTab::TaskAction& record : row->ActionParams) {
    auto action = std::make_shared<TaskAction>();
    // The action holds its own copy of the table entry and does not depend on the row once it is
    // queued.
    action->Tab = record;
    action->TrrigerRole = role;
    actionList.push_back(std::move(action));
  }
  Tab = std::move(row);
  // Locking comes last, after the OnEnd above has unlocked the UI; the other way round, the new
  // lock would be lost at once.
  if (Tab->IsLock) {
    UITools::LockUIOpt(true);
    Record.value().locked = true;
  }
}

// Called at the end of the time, before each new sequence and on destruction, also when nothing
// runs; then the list is empty and just the unlock has an effect. Record keeps its id and count,
// and only the lock mark is cleared.
void TaskActionManager::OnEnd() {
  StartTime = kIdle;
  Tab = nullptr;
  // Taken out first: an ending action cannot disturb the walk.
  const std::vector<std::shared_ptr<TaskAction>> ending = std::move(actionList);
  actionList.clear();
  for (const std::shared_ptr<TaskAction>& action : ending) EndAction(*action);
  // Every end unlocks, also of a sequence that never locked: the scripts rely on it.
  UITools::LockUIOpt(false);
  Record.value().locked = false;
}

void TaskActionManager::Update() {
  const float now = engine::Time::time();
  if (!(now > StartTime)) return;
  // The end is tested before any start, so an action whose time is not below AllTime never runs:
  // with AllTime 3, one at 3 is cut off. A long frame that jumps past the end also drops the
  // actions still waiting.
  if (now > StartTime + ActionTime) return OnEnd();
  // Started in table order; a start that begins a new sequence ends this walk.
  const std::vector<std::shared_ptr<TaskAction>> running = actionList;
  for (const std::shared_ptr<TaskAction>& action : running) {
    // IsEnd matters within this walk: if a start begins a new sequence, the rest of this copied
    // list is already marked ended and is skipped.
    if (action->IsAction || action->IsEnd || !(StartTime + action->Tab.Time < now)) continue;
    StartAction(action);
  }
}

// Role -1 is answered before the scene check because it needs no scene. For a positive id, a
// unique id of 0 means no such monster or NPC was found. Other negative numbers resolve to nobody.
RoleObject* TaskActionManager::Resolve(const TaskAction& action) const {
  SceneManager* scene = SceneManager::Instance.get();
  const int32_t who = action.Tab.Role;
  if (who == -1) return action.TrrigerRole.get();
  if (!scene) return nullptr;
  if (who == 0) return scene->MainPlayer.get();
  if (who > 0) {
    const uint32_t uniqueId = scene->GetNpcByTabId(static_cast<uint32_t>(who));
    return uniqueId ? scene->GetRoleObject(uniqueId) : nullptr;
  }
  return nullptr;
}

void TaskActionManager::StartAction(const std::shared_ptr<TaskAction>& action) {
  // Marked and counted before the role is looked up, so an action whose role is absent is spent,
  // not tried again each frame.
  action->IsAction = true;
  ++Record.value().started;
  RoleObject* role = Resolve(*action);
  if (!role) return;
  action->Role = role;
  const TaskActionTab::TaskAction& record = action->Tab;
  const std::string& first = Param(record, 0);
  // The load callbacks hold the action weakly, so a pending load does not keep a finished
  // sequence's actions alive.
  std::weak_ptr<TaskAction> weak = action;
  switch (record.Type) {
    case TaskActionType::Anim:
      role->PlayAnim(first, 1, kAnimLayer, Loops(record) ? engine::WrapMode::Loop : engine::WrapMode::Once);
      break;
    case TaskActionType::Effect:
      role->LoadActionRes(first, engine::Variant(), [weak](engine::Variant, engine::Object* res) {
        const std::shared_ptr<TaskAction> a = weak.lock();
        auto* templ = dynamic_cast<engine::GameObject*>(res);
        RoleObject* owner = a ? a->Role.get() : nullptr;
        // The load may finish after OnEnd. The action is then gone or marked ended, and no effect
        // is made that nobody would remove.
        if (!a || a->IsEnd || !templ || !owner) return;
        // The loaded object is a template; the instance made from it is what EndAction destroys.
        engine::GameObject* effect = engine::Instantiate(templ);
        PlaceUnder(effect->transform(), owner->transform());
        effect->transform()->set_localScale(engine::Vector3(1, 1, 1));
        BaseObject::SetLayer(effect->transform(), ConstDefine::Layer::Effect);
        a->ActionGo = effect;
      });
      break;
    case TaskActionType::Sound:
      role->LoadActionRes(first, engine::Variant(), [weak, first](engine::Variant, engine::Object* res) {
        const std::shared_ptr<TaskAction> a = weak.lock();
        auto* clip = dynamic_cast<engine::AudioClip*>(res);
        RoleObject* owner = a ? a->Role.get() : nullptr;
        if (!a || a->IsEnd || !clip || !owner) return;
        // Clip and path are kept together because EndAction needs the path to give the clip back
        // to the role.
        a->ActionRes = clip;
        a->ActionResPath = first;
        engine::GameObject* go = engine::GameObject::Create("audio_" + first);
        PlaceUnder(go->transform(), owner->transform());
        auto* source = go->AddComponent<engine::AudioSource>();
        source->spatialBlend = 1;
        source->rolloffMode = engine::AudioRolloffMode::Linear;
        source->minDistance = kSoundNear;
        source->maxDistance = kSoundFar;
        // The effects volume is read once, when the sound object is made.
        if (const std::shared_ptr<SoundManager>& sounds = SoundManager::Instance()) source->volume = sounds->SFXVolume();
        a->ActionGo = go;
        // A looping sound needs the clip set on the source itself, since PlayOneShot does not
        // repeat. In both cases the object stays until EndAction.
        if (Loops(a->Tab)) {
          source->set_clip(clip);
          source->loop = true;
          source->Play();
        } else {
          source->PlayOneShot(clip);
        }
      });
      break;
    case TaskActionType::Bubble: {
      const std::shared_ptr<LanguageConfig>& language = LanguageConfig::Instance.value();
      const std::shared_ptr<LanguageTab> text = language ? language->GetTab(first) : nullptr;
      auto* head = dynamic_cast<HeadName*>(role->HeadNameObj.get());
      // The first parameter is the key of a language row and the second the seconds to show it.
      // Missing or unreadable seconds become 0.
      float seconds = 0;
      if (!engine::TryParseFloat(Param(record, 1), seconds)) seconds = 0;
      if (text && head) head->ShowBubbleTextEmotion(text->Text, seconds);
      break;
    }
    case TaskActionType::Camera:
    default:
      break;
  }
}

// Also runs for actions that never started; their object and clip are null and their animation is
// not stopped.
void TaskActionManager::EndAction(TaskAction& action) {
  action.IsEnd = true;
  switch (action.Tab.Type) {
    case TaskActionType::Effect:
    case TaskActionType::Sound:
      // The sound object goes before its clip is given back, so no source is left playing a
      // released clip.
      if (engine::GameObject* go = action.ActionGo.get()) engine::Object::DestroyImmediate(go);
      action.ActionGo = nullptr;
      // The clip is the role's shared resource: it is given back, not destroyed under its other users.
      if (action.ActionRes)
        if (RoleObject* role = action.Role.get()) role->ReleaseActionRes(action.ActionResPath);
      action.ActionRes = nullptr;
      break;
    case TaskActionType::Anim:
      // A one-shot animation is left to run out; only a loop that was really started needs
      // stopping.
      if (action.IsAction && Loops(action.Tab))
        if (RoleObject* role = action.Role.get()) role->StopAnim(Param(action.Tab, 0));
      break;
    default:
      break;
  }
}

// Both overloads are registered under one name and differ in the second argument, a role or a
// unique id. Of the row, the lock, length and movie are exposed but not the action list.
void ReflectTaskActions() {
  using M = TaskActionManager;
  engine::Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance.get(); }, [](M* m) { M::Instance = m; })
      .Method("BeginTaskAction", [](M& m, int32_t id, RoleObject* role) { m.BeginTaskAction(id, role); })
      .Method("BeginTaskAction", [](M& m, int32_t id, uint32_t uniqueId) { m.BeginTaskAction(id, uniqueId); });
  engine::Reflect<TaskActionTab>()
      .Field("IsLock", &TaskActionTab::IsLock)
      .Field("AllTime", &TaskActionTab::AllTime)
      .Field("Movie", &TaskActionTab::Movie);
  engine::Reflect<TaskActionConfig>()
      .StaticProp("Instance", [] { return TaskActionConfig::Instance.value(); })
      .Method("GetTab", [](TaskActionConfig& c, int32_t id) { return c.GetTab(id); });
}

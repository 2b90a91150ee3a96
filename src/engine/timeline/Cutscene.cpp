/*
 * Plays a cutscene by flattening its hierarchy of groups, tracks and items into one list of
 * entries sorted by start time. Play gathers that list and the revert records, then each Advance
 * moves the play head and StepItems makes the calls that have come due. Stop ends the running
 * actions and applies the reverts at once, while a play that reaches its end goes through Finish
 * one frame later. Item code may call back into the player during a step, so playSerial_ marks
 * which play the indices in running_ belong to.
 */
#include "engine/timeline/Cutscene.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/timeline/TimelineTrack.h"
#include "engine/timeline/TimelineTypes.h"

namespace engine {

namespace {
// Authored times: a negative or NaN value counts as 0.
float Seconds(float v) { return v > 0 ? v : 0; }

// Indexed by the value of Call, so the names must stay in the order of that enum.
const char* CallName(int call) {
  static const char* const kNames[] = {"Trigger", "UpdateTime", "End"};
  return kNames[call];
}
}  // namespace

void Cutscene::CollectGroups(std::vector<TrackGroup*>& out) const {
  Transform* t = transform();
  for (int i = 0, n = t->childCount(); i < n; ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    if (!child->activeInHierarchy()) continue;
    for (Component* c : child->components())
      if (auto* g = dynamic_cast<TrackGroup*>(c); g && !g->destroyMarked()) out.push_back(g);
  }
}

// Child counts are read once and groups are held as raw pointers, so f must not remove groups or
// child objects during the walk. Anything inactive in the hierarchy is passed over.
template <class F>
void Cutscene::ForEachTrack(F&& f) const {
  std::vector<TrackGroup*> groups;
  CollectGroups(groups);
  for (TrackGroup* g : groups) {
    Transform* gt = g->transform();
    for (int i = 0, n = gt->childCount(); i < n; ++i) {
      GameObject* child = gt->GetChild(i)->gameObject();
      if (!child->activeInHierarchy()) continue;
      for (Component* c : child->components())
        if (auto* track = dynamic_cast<TimelineTrack*>(c); track && !track->destroyMarked()) f(*g, *track);
    }
  }
}

template <class F>
void Cutscene::ForEachPreloadItem(F&& f) {
  std::vector<TimelineItem*> items;
  ForEachTrack([&](TrackGroup&, TimelineTrack& track) {
    const ClassInfo& cls = track.GetClassInfo();
    // Comparing class records instead of casting leaves out tracks of classes derived from these
    // two.
    if (&cls != &AudioTrack::StaticClass() && &cls != &ActorItemTrack::StaticClass()) return;
    items.clear();
    track.CollectItems(items);
    for (TimelineItem* item : items) {
      try {
        // Caught per item, so one that fails does not keep the rest from being called.
        f(*item);
      } catch (const std::exception& e) {
        LogError("Cutscene '" + name() + "': " + item->GetClassInfo().name() + " '" + item->name() + "' failed: " + e.what());
      }
    }
  });
}

void Cutscene::callPreLoadRes() {
  ForEachPreloadItem([](TimelineItem& item) { item.PreLoadRes(); });
}

void Cutscene::CallLastSaveRes() {
  ForEachPreloadItem([](TimelineItem& item) { item.lastSaveRes(false); });
}

void Cutscene::Gather() {
  // A new serial tells a StepItems or EndRunning still on the call stack that its indices belong
  // to an earlier play.
  ++playSerial_;
  entries_.clear();
  running_.clear();
  next_ = 0;
  std::vector<TimelineItem*> items;
  std::size_t actions = 0;
  end_ = Seconds(duration);
  std::vector<GameObject*> actors;
  ForEachTrack([&](TrackGroup& group, TimelineTrack& track) {
    actors.clear();
    group.Actors(actors);
    // A group without a live actor gets one null actor, so its items still make one entry each and
    // are called.
    if (actors.empty()) actors.push_back(nullptr);
    items.clear();
    track.CollectItems(items);
    for (TimelineItem* item : items) {
      for (GameObject* actor : actors) {
        Entry e;
        e.item = item;
        e.actor = actor;
        e.action = item->isAction();
        e.start = Seconds(item->firetime);
        e.end = e.action ? e.start + Seconds(item->spanDuration()) : e.start;
        // An action that outlasts duration extends the play: with a duration of 30, one starting
        // at 28 for 5 seconds moves end_ to 33.
        end_ = std::max(end_, e.end);
        actions += e.action;
        entries_.push_back(std::move(e));
      }
    }
  });
  // The sort must be stable so that items with equal starts keep the order they were gathered in,
  // and an item with several actors is called in actor order.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
  // Each action entry is triggered at most once per play, so this capacity is enough and inserts
  // during the play do not reallocate.
  running_.reserve(actions);
}

void Cutscene::Play() {
  if (state_ == CutsceneState::Playing) return;
  if (state_ == CutsceneState::Paused) {
    state_ = CutsceneState::Playing;
    return;
  }
  // The list is fixed here: items added or activated later join at the next Play. No item is
  // triggered yet; even those at time 0 wait for the next Advance.
  Gather();
  revert_.clear();
  for (const Entry& e : entries_) {
    TimelineItem* item = e.item.get();
    if (!item) continue;
    try {
      item->RecordRevert(revert_);
    } catch (const std::exception& ex) {
      LogError("Cutscene '" + name() + "': " + item->GetClassInfo().name() + " '" + item->name() +
               "' failed to record its revert state: " + ex.what());
    }
  }
  runningTime_ = 0;
  reachedEnd_ = false;
  state_ = CutsceneState::Playing;
}

void Cutscene::Pause() {
  if (state_ == CutsceneState::Playing) state_ = CutsceneState::Paused;
}

void Cutscene::Stop() {
  if (state_ == CutsceneState::Inactive) return;
  // Set before the Ends run, so that a Stop called from one of them returns at the check above.
  state_ = CutsceneState::Inactive;
  EndRunning();
  ApplyRevert();
  if (state_ != CutsceneState::Inactive) return;  // an End played the cutscene again
  runningTime_ = 0;
  reachedEnd_ = false;
  entries_.clear();
  next_ = 0;
  ++playSerial_;
}

void Cutscene::Skip() {
  if (state_ == CutsceneState::Inactive || reachedEnd_) return;
  // A paused play has to resume first, or StepItems would take the pause for an interruption and
  // return after its first call.
  state_ = CutsceneState::Playing;
  // With end_ at 30 and the head at 12, the items receive a dt of 18. A head already past end_
  // stays put and gives 0.
  float jump = std::max(0.0f, end_ - runningTime_);
  runningTime_ = std::max(runningTime_, end_);
  StepItems(jump);
  reachedEnd_ = true;
}

void Cutscene::Update() { Advance(Time::deltaTime()); }

void Cutscene::Advance(float dt) {
  if (state_ != CutsceneState::Playing) return;
  if (reachedEnd_) {
    // The finishing frame neither moves the play head nor calls items.
    Finish();
    return;
  }
  runningTime_ += dt;
  StepItems(dt);
  if (state_ == CutsceneState::Playing && next_ == entries_.size() && running_.empty() && runningTime_ >= end_)
    reachedEnd_ = true;
}

void Cutscene::StepItems(float dt) {
  const float t = runningTime_;
  const uint32_t play = playSerial_;
  // An item may stop, pause or restart the play; the step ends there.
  auto interrupted = [&] { return state_ != CutsceneState::Playing || playSerial_ != play; };
  // Triggers and ends in time order; an end at the same time as a start comes first, since a span
  // does not hold its end.
  for (;;) {
    const bool startDue = next_ < entries_.size() && entries_[next_].start <= t;
    const bool endDue = !running_.empty() && entries_[running_.front()].end <= t;
    if (!startDue && !endDue) break;
    // Picks the earlier of the next end and the next start. If one frame reaches 5 with A spanning
    // 1 to 3, an event at 2 and B starting at 3, the calls are A's trigger, the event, A's end,
    // then B's trigger.
    if (endDue && (!startDue || entries_[running_.front()].end <= entries_[next_].start)) {
      uint32_t i = running_.front();
      // Taken out before the call, so a Stop made from within this End does not end the action
      // twice.
      running_.erase(running_.begin());
      CallItem(entries_[i], Call::End, dt);
    } else {
      uint32_t i = static_cast<uint32_t>(next_++);
      CallItem(entries_[i], Call::Trigger, dt);
      if (interrupted()) return;
      if (entries_[i].action) {
        // Inserting after equal ends lets actions that finish together end in the order they were
        // triggered, and keeps the earliest end at the front, where the loop above looks.
        auto at = std::upper_bound(running_.begin(), running_.end(), entries_[i].end,
                                   [this](float end, uint32_t k) { return end < entries_[k].end; });
        running_.insert(at, i);
      }
    }
    if (interrupted()) return;
  }
  // Only actions still inside their span at the new time are left here; one that began and ended
  // within this frame gets no update.
  for (std::size_t k = 0; k < running_.size(); ++k) {
    CallItem(entries_[running_[k]], Call::Update, dt);
    if (interrupted()) return;
  }
}

// The entry is not read once the item has been called, because a restart from inside the item
// rebuilds entries_ and would leave the reference dangling.
void Cutscene::CallItem(const Entry& e, Call call, float dt) {
  const ObjectStore* store = ObjectStore::Current();
  auto live = [store](detail::RefKey k) { return k.slot == 0 ? nullptr : store->Get(k.slot, k.generation); };
  auto* item = static_cast<TimelineItem*>(live(e.item.key()));
  if (!item) return;
  // An actor that no longer resolves is passed as null and the item is still called, so items must
  // accept a null actor.
  auto* actor = static_cast<GameObject*>(live(e.actor.key()));
  try {
    switch (call) {
      case Call::Trigger: item->PlayTrigger(actor); break;
      // The item gets time relative to its own start: with a start of 2 and the head at 3.5 it
      // receives 1.5.
      case Call::Update: item->PlayUpdate(actor, runningTime_ - e.start, dt); break;
      case Call::End: item->PlayEnd(actor); break;
    }
  } catch (const std::exception& ex) {
    LogError("Cutscene '" + name() + "': " + item->GetClassInfo().name() + " '" + item->name() + "' failed in " +
             CallName(static_cast<int>(call)) + ": " + ex.what());
  }
}

void Cutscene::EndRunning() {
  std::vector<uint32_t> running;
  // The loop walks a local copy, since an End that plays the cutscene again clears and refills
  // running_.
  running.swap(running_);
  const uint32_t play = playSerial_;
  for (uint32_t i : running) {
    if (playSerial_ != play) return;
    CallItem(entries_[i], Call::End, 0);
  }
}

void Cutscene::ApplyRevert() {
  std::vector<RevertRecord> records;
  // Moving the records out first means each is applied at most once, and an apply that calls back
  // into the player cannot disturb the list being walked.
  records.swap(revert_);
  for (RevertRecord& r : records) {
    if ((isRunningInGame ? r.runtimeMode : r.editorMode) != RevertMode::Revert || !r.target.get() || !r.apply)
      continue;
    try {
      r.apply();
    } catch (const std::exception& ex) {
      LogError("Cutscene '" + name() + "': a revert record failed: " + ex.what());
    }
  }
}

void Cutscene::Finish() {
  ApplyRevert();
  state_ = CutsceneState::Inactive;
  reachedEnd_ = false;
  entries_.clear();
  next_ = 0;
  ++playSerial_;
  // Raised last, with the state already Inactive, so a handler can call Play and nothing here
  // overwrites the new play. Unlike after Stop, runningTime_ still holds its final value.
  finished.InvokeGuarded(
      [this](std::string_view what) { LogError("Cutscene '" + name() + "': a finished handler failed: " + std::string(what)); },
      this, CutsceneEventArgs{});
}

void ReflectCutscene() {
  Reflect<Cutscene>()
      .Field("duration", &Cutscene::duration)
      .Field("isRunningInGame", &Cutscene::isRunningInGame)
      .Prop("state", &Cutscene::state)
      .Prop("runningTime", &Cutscene::runningTime)
      .Method("Play", &Cutscene::Play)
      .Method("Pause", &Cutscene::Pause)
      .Method("Stop", &Cutscene::Stop)
      .Method("Skip", &Cutscene::Skip)
      .Method("callPreLoadRes", &Cutscene::callPreLoadRes)
      .Method("CallLastSaveRes", &Cutscene::CallLastSaveRes)
      .Enum("CutsceneState", {std::pair{"Inactive", CutsceneState::Inactive}, std::pair{"Playing", CutsceneState::Playing},
                              std::pair{"Paused", CutsceneState::Paused}});
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/timeline/TimelineItem.h"

namespace engine {

class TimelineTrack;
class TrackGroup;

enum class CutsceneState { Inactive = 0, Playing = 1, Paused = 2 };

// What the finished event carries besides its sender; nothing so far.
struct CutsceneEventArgs {};

// The player of a cutscene: the component on a cutscene template's root. Its track groups are
// components on its child objects, their tracks on theirs, the tracks' items on theirs. While
// playing, the play head (`runningTime`) moves by each frame's game delta and the items are
// called in time order; `finished` is raised in the frame after the last item is done and the
// play head has reached `duration`.
class Cutscene : public Behaviour {
  MM_OBJECT(Cutscene, Behaviour)
 public:
  Cutscene() = default;

  // Seconds; a negative or NaN value counts as 0.
  float duration = 30;
  // False while the cutscene is previewed outside the running game: items that act only in the
  // game skip their work, and revert records follow their editor mode.
  bool isRunningInGame = true;

  CutsceneState state() const { return state_; }
  float runningTime() const { return runningTime_; }

  // From Inactive: gathers the items, takes their revert records and starts at 0. From Paused:
  // goes on.
  void Play();
  void Pause();
  // Ends every running action, applies the revert records and goes back to Inactive at 0; no
  // finished event.
  void Stop();
  // Moves the play head to the end at once: the items passed fire as in one long frame, and the
  // next frame finishes the play.
  void Skip();
  // One frame of play: the play head moves by `dt` seconds (Update passes the frame's game delta).
  void Advance(float dt);

  // Calls PreLoadRes on every item of every track whose class is exactly AudioTrack or
  // ActorItemTrack, in group then track then item order.
  void callPreLoadRes();
  // Calls lastSaveRes(false) on the same items.
  void CallLastSaveRes();

  // The track groups on the active child objects, in child order.
  void CollectGroups(std::vector<TrackGroup*>& out) const;

  Event<Cutscene*, const CutsceneEventArgs&> finished;

  void Update() override;

 private:
  struct Entry {
    Ref<TimelineItem> item;
    Ref<GameObject> actor;
    float start = 0, end = 0;
    bool action = false;
  };
  enum class Call { Trigger, Update, End };

  void Gather();
  void StepItems(float dt);
  void EndRunning();
  void ApplyRevert();
  void Finish();
  // Calls one item; an exception is reported with the item's class and name and the play goes on.
  void CallItem(const Entry& e, Call call, float dt);
  // Every track of every group, in order: f(group, track).
  template <class F>
  void ForEachTrack(F&& f) const;
  template <class F>
  void ForEachPreloadItem(F&& f);

  CutsceneState state_ = CutsceneState::Inactive;
  float runningTime_ = 0;
  bool reachedEnd_ = false;
  uint32_t playSerial_ = 0;        // changes whenever a play begins or ends
  float end_ = 0;                  // the later of duration and the last item's end
  std::vector<Entry> entries_;     // by start time, then hierarchy order
  std::size_t next_ = 0;           // the first entry not yet triggered
  std::vector<uint32_t> running_;  // actions inside their span, by end time
  std::vector<RevertRecord> revert_;
};

}  // namespace engine

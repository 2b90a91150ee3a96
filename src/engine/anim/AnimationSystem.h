#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipChannels.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Animation;
class AnimState;
class Component;
class GameObject;

// One clip event the frame step fired.
struct ClipEventRecord {
  double time = 0;  // game time of the step that fired it
  std::string object;
  std::string clip;
  std::string function;
  bool received = false;  // some component of the object had the method
};

// The legacy animation of one engine run: the enabled Animation components, stepped in frame
// step 6 (after the routines and the main-thread queue, before LateUpdate), and the trace of the
// clip events they fired. A hidden engine object, so that it goes with its engine.
class AnimationSystem : public Object {
  MM_OBJECT(AnimationSystem, Object)
 public:
  static constexpr std::size_t kTraceSize = 256;
  // A clip this short or shorter plays as a still clip (time 0, its events once per Play): a
  // frame would cross thousands of its wraps.
  static constexpr double kShortestClip = 1e-4;

  AnimationSystem() : Object("AnimationSystem") {}

  // The running engine's system, made (and joined to the frame loop) the first time.
  static AnimationSystem& Get();
  static AnimationSystem* Find();

  void Add(Animation* animation);
  void Remove(Animation* animation);

  // The frame step: every enabled Animation, in instance-id order, by the game delta.
  void Step(float deltaTime);
  // One component: advances its enabled states by deltaTime × speed, applies the wrap modes and
  // the cross-fades, samples the weighted states into the transforms and fires the clip events
  // the play heads crossed, in time order. Skipped while a BasedOnRenderers component has no
  // visible renderer below it.
  void StepAnimation(Animation& animation, float deltaTime);

  // The trace: how many events fired, over how many seconds clips with events were stepped, and
  // the last kTraceSize events in the order they fired.
  std::size_t eventCount() const { return eventCount_; }
  double eventSeconds() const { return eventSeconds_; }
  std::vector<ClipEventRecord> trace() const;
  void ClearTrace();

 private:
  struct Due {
    std::shared_ptr<AnimState> state;
    unsigned serial = 0;
    Ref<AnimationClip> clip;
    AnimationEvent event;
  };
  struct Ending {
    std::shared_ptr<AnimState> state;
    unsigned serial = 0;
  };
  struct Blend {
    const std::string* path = nullptr;
    ClipChannel channel = ClipChannel::Unknown;
    int component = 0;
    float sumWeighted = 0, sumWeights = 0, topWeight = -1, topValue = 0;
    bool applied = false;
  };

  void Advance(Animation& animation, const std::shared_ptr<AnimState>& state, float deltaTime);
  void ReportTooShort(const AnimationClip& clip);
  void QueueEvent(const std::shared_ptr<AnimState>& state, const AnimationClip& clip, const AnimationEvent& e);
  void QueueCrossed(const std::shared_ptr<AnimState>& state, const AnimationClip& clip, WrapMode mode, double from,
                    double to, double length);
  void SampleBlend(Animation& animation);
  void FireDue(Ref<Animation> animation);
  bool Send(GameObject& target, const AnimationEvent& e, const AnimationClip* clip);
  void Record(const GameObject& target, const AnimationClip* clip, const AnimationEvent& e, bool received);

  std::vector<Ref<Animation>> enabled_;
  // Reused each step, so that steady stepping allocates nothing.
  std::vector<Ref<Animation>> stepping_;
  std::vector<Due> due_;
  std::size_t dueCount_ = 0;
  std::vector<Ending> endings_;
  std::vector<Blend> blend_;
  std::size_t blendCount_ = 0;
  std::vector<std::pair<Ref<GameObject>, bool>> activations_;
  std::vector<Ref<Component>> receivers_;
  bool steppedEvents_ = false;
  bool firing_ = false;
  std::vector<int> shortClipsReported_;  // instance ids of the too-short clips already logged

  std::size_t eventCount_ = 0;
  double eventSeconds_ = 0;
  std::vector<ClipEventRecord> trace_;  // a ring of kTraceSize once full
  std::size_t traceNext_ = 0;
};

}  // namespace engine

/*
 * Advances the enabled Animation components once per frame and fires the clip events their play
 * heads pass. For one component, StepAnimation moves each enabled state and queues events and
 * endings, blends the sampled curves into the transforms, sends the queued events, and only then
 * stops the states that ended. The queues and blend entries are members shared by these phases, so
 * a component's step must finish before another begins. Event handlers can play, stop or destroy
 * things, so queued items carry the state's serial and are checked again before use. Fired events
 * also go into a bounded trace.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/anim/Animation.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/core/VariantArgs.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

bool AnyRendererVisible(const GameObject& go) {
  for (Component* c : go.components())
    if (auto* r = dynamic_cast<Renderer*>(c); r && !r->destroyMarked() && r->enabled() && r->isVisible()) return true;
  for (const Transform* child : go.transform()->children())
    if (AnyRendererVisible(*child->gameObject())) return true;
  return false;
}

// Compares identity, not name, so a new state that took over a clip's name does not count as the
// old one.
bool Holds(const std::vector<std::shared_ptr<AnimState>>& states, const std::shared_ptr<AnimState>& s) {
  return std::find(states.begin(), states.end(), s) != states.end();
}

// The one-parameter overload whose parameter an event can give (string, int or float), else the
// one without parameters; null when neither exists.
const MethodInfo* PickHandler(const std::vector<MethodInfo>& overloads, const AnimationEvent& e, Variant& arg) {
  const MethodInfo* none = nullptr;
  for (const MethodInfo& m : overloads) {
    if (m.isStatic) continue;
    // Further parameters are fine if they are optional. The first overload that fits wins, even
    // over an earlier one without parameters, which is only remembered as the fallback.
    if (!m.params.empty() && m.requiredArgs <= 1) {
      switch (m.params[0].kind) {
        case TypeDesc::Kind::String: arg = Variant(e.stringParameter); return &m;
        case TypeDesc::Kind::Integer:
        case TypeDesc::Kind::Enum: arg = Variant(static_cast<int32_t>(e.intParameter)); return &m;
        case TypeDesc::Kind::Number: arg = Variant(e.floatParameter); return &m;
        default: break;
      }
    }
    if (m.requiredArgs == 0 && !none) none = &m;
  }
  // A nil argument tells Send to call the method without arguments.
  arg = Variant();
  return none;
}

}  // namespace

AnimationSystem& AnimationSystem::Get() {
  return GetHiddenService<AnimationSystem>([] {
    AnimationSystem* made = Object::New<AnimationSystem>();
    Ref<AnimationSystem> ref(made);
    Engine& e = Engine::Require();
    // The hook holds a Ref, not a bare pointer, so it does nothing once the system is gone.
    e.hooks.animation.push_back([ref, &e] {
      if (AnimationSystem* s = ref.get()) s->Step(static_cast<float>(e.time.deltaTime));
    });
    return made;
  });
}

AnimationSystem* AnimationSystem::Find() { return FindHiddenService<AnimationSystem>(); }

void AnimationSystem::Add(Animation* animation) {
  const int id = animation->GetInstanceID();
  // Keeps the list sorted by instance id, so the stepping order does not depend on the order of
  // enabling: adding 5 to 3, 9 puts it between them. A component already at its place is not added
  // twice.
  auto at = std::lower_bound(enabled_.begin(), enabled_.end(), id, [](const Ref<Animation>& r, int v) {
    const Animation* a = r.get();
    return a && a->GetInstanceID() < v;
  });
  if (at != enabled_.end() && at->get() == animation) return;
  enabled_.insert(at, Ref<Animation>(animation));
}

void AnimationSystem::Remove(Animation* animation) {
  // Also sweeps out entries whose component no longer exists.
  std::erase_if(enabled_, [&](const Ref<Animation>& r) { return r.get() == animation || !r.get(); });
}

void AnimationSystem::Step(float deltaTime) {
  steppedEvents_ = false;
  // Handlers may enable or disable components and so change enabled_, hence the loop over a copy.
  // A component disabled earlier in the step fails the check below; one newly enabled waits for
  // the next step.
  stepping_.assign(enabled_.begin(), enabled_.end());
  for (const Ref<Animation>& ref : stepping_)
    if (Animation* a = ref.get(); a && a->isActiveAndEnabled()) StepAnimation(*a, deltaTime);
  // Advance sets the flag, so the delta counts once per step however many clips with events were
  // playing.
  if (steppedEvents_) eventSeconds_ += deltaTime;
}

void AnimationSystem::StepAnimation(Animation& animation, float deltaTime) {
  // FireDue is walking due_ at this point, and a nested step would reset that queue and endings_
  // under it.
  if (firing_) {
    Debug::LogError("Animation '" + animation.gameObject()->name() + "' cannot be stepped from inside a clip event");
    return;
  }
  // Returning here also holds the play heads: a culled component resumes where it left off and
  // does not catch up.
  if (animation.cullingType == AnimationCullingType::BasedOnRenderers && !AnyRendererVisible(*animation.gameObject()))
    return;
  dueCount_ = 0;
  endings_.clear();
  bool any = false;
  for (const std::shared_ptr<AnimState>& s : animation.states()) {
    if (!s->enabled) continue;
    any = true;
    Advance(animation, s, deltaTime);
  }
  if (!any) return;
  // Sampling precedes the events, so handlers see this step's pose. Endings come last because
  // FireDue skips states that are no longer enabled, and an event at the very end of a clip must
  // still fire.
  SampleBlend(animation);
  FireDue(Ref<Animation>(&animation));
  // A handler that restarted the state changed its serial, so the old ending no longer applies and
  // the new playback goes on.
  for (const Ending& end : endings_)
    if (end.state->serial == end.serial) end.state->Halt();
  endings_.clear();
}

void AnimationSystem::Advance(Animation& animation, const std::shared_ptr<AnimState>& state, float deltaTime) {
  AnimState& s = *state;
  const AnimationClip* clip = s.clip.get();
  if (!clip) return;
  if (!clip->eventsInOrder().empty()) steppedEvents_ = true;
  const WrapMode mode = animation.EffectiveWrapMode(s);
  const double length = clip->length();
  // Written as a negation so that a NaN length takes this branch too.
  if (!(length > kShortestClip)) {
    // Nothing to wrap: the state holds time 0, and its events fire once per Play.
    if (length > 0) ReportTooShort(*clip);
    s.time = 0;
    s.sampleTime = 0;
    if (!s.zeroLengthDone) {
      s.zeroLengthDone = true;
      for (const AnimationEvent& e : clip->eventsInOrder()) QueueEvent(state, *clip, e);
      // Other wrap modes stay enabled and hold the still pose.
      if (mode == WrapMode::Once) endings_.push_back({state, s.serial});
    }
  } else {
    const double from = s.time;
    const double to = from + static_cast<double>(deltaTime) * s.speed;
    QueueCrossed(state, *clip, mode, from, to, length);
    double sample = 0;
    switch (mode) {
      case WrapMode::Loop:
        // floor also wraps negative times: with length 2, a play head at -0.5 samples 1.5.
        sample = to - std::floor(to / length) * length;
        break;
      case WrapMode::PingPong: {
        // One period is there and back. With length 2, a play head at 3 gives m = 3 and samples 1
        // on the way back; at 5 it gives m = 1 and samples 1 going forwards.
        const double m = to - std::floor(to / (2 * length)) * 2 * length;
        sample = m <= length ? m : 2 * length - m;
        break;
      }
      case WrapMode::ClampForever:
        sample = std::clamp(to, 0.0, length);
        break;
      default:  // Once: plays to its end, samples it and stops
        sample = std::clamp(to, 0.0, length);
        // Backward play ends at 0. The to < from test keeps a state that rests at 0, with zero
        // speed or delta, from ending before it has moved.
        if (to >= length || (to <= 0 && to < from)) endings_.push_back({state, s.serial});
        break;
    }
    // A play head past the float range (a huge speed over many frames) stops at its end.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // The unwrapped time is stored, not the sample, because QueueCrossed derives the cycle number
    // from it.
    s.time = static_cast<float>(std::clamp(to, -kFloatMax, kFloatMax));
    s.sampleTime = static_cast<float>(sample);
  }
  s.fromStart = false;
  if (s.fadeLeft > 0) {
    // Taking a share of the remaining gap over the remaining time makes the fade linear: from 0 to
    // 1 over 0.3 s in steps of 0.1, k is 1/3, 1/2, 1 and the weight 0.33, 0.67, 1.
    const float k = deltaTime >= s.fadeLeft ? 1.0f : deltaTime / s.fadeLeft;
    s.weight += (s.fadeTarget - s.weight) * k;
    s.fadeLeft -= deltaTime;
    // Repeated subtraction can leave a tiny remainder; snapping ends the fade and puts the weight
    // exactly on its target, which the test for 0 below relies on.
    if (s.fadeLeft <= 1e-5f) {
      s.weight = s.fadeTarget;
      s.fadeLeft = 0;
      if (s.stopWhenFaded && s.weight <= 0) endings_.push_back({state, s.serial});
    }
  }
}

void AnimationSystem::ReportTooShort(const AnimationClip& clip) {
  // Advance gets here every step for such a clip, so the id list limits the warning to one per
  // clip.
  const int id = clip.GetInstanceID();
  if (std::find(shortClipsReported_.begin(), shortClipsReported_.end(), id) != shortClipsReported_.end()) return;
  shortClipsReported_.push_back(id);
  char length[32];
  std::snprintf(length, sizeof length, "%g", static_cast<double>(clip.length()));
  Debug::LogWarning("Animation clip '" + clip.name() + "' is " + length +
                    " s long, no longer than the shortest clip that wraps (0.0001 s); it plays as a still clip");
}

void AnimationSystem::QueueEvent(const std::shared_ptr<AnimState>& state, const AnimationClip& clip,
                                 const AnimationEvent& e) {
  // dueCount_ marks the live entries; slots beyond it are kept so that their strings can reuse
  // their buffers. The event is copied, so a handler that edits the clip's events does not disturb
  // the queue.
  if (dueCount_ == due_.size()) due_.emplace_back();
  Due& d = due_[dueCount_++];
  d.state = state;
  d.serial = state->serial;
  d.clip = const_cast<AnimationClip*>(&clip);
  d.event.time = e.time;
  d.event.functionName.assign(e.functionName);
  d.event.stringParameter.assign(e.stringParameter);
  d.event.intParameter = e.intParameter;
  d.event.floatParameter = e.floatParameter;
}

void AnimationSystem::QueueCrossed(const std::shared_ptr<AnimState>& state, const AnimationClip& clip, WrapMode mode,
                                   double from, double to, double length) {
  const std::vector<AnimationEvent>& events = clip.eventsInOrder();
  if (events.empty()) return;
  const bool fromStart = state->fromStart;
  // The events a play head passes going from clip time a to b; a itself counts when included.
  auto span = [&](double a, double b, bool includeA) {
    // The start is normally excluded and the end included, so an event on a step boundary fires
    // once: one at 0.5 fires going from 0.4 to 0.5, not again from 0.5 to 0.6. Backward play walks
    // the events in reverse.
    if (b >= a) {
      for (const AnimationEvent& e : events)
        if ((e.time > a || (includeA && e.time == a)) && e.time <= b) QueueEvent(state, clip, e);
    } else {
      for (auto it = events.rbegin(); it != events.rend(); ++it)
        if ((it->time < a || (includeA && it->time == a)) && it->time >= b) QueueEvent(state, clip, *it);
    }
  };
  if (mode != WrapMode::Loop && mode != WrapMode::PingPong) {
    const double a = std::clamp(from, 0.0, length), b = std::clamp(to, 0.0, length);
    // Without movement only a fresh start can have anything to fire, namely events exactly at the
    // start time.
    if (a != b || fromStart) span(a, b, fromStart);
    return;
  }
  // Unwrapped time runs through cycles of one length each; a ping-pong's odd cycles run backwards.
  // Cycle numbers stay doubles: a long play head or a short clip takes them past any integer.
  const bool forward = to >= from;
  const double first = std::floor(from / length), last = std::floor(to / length);
  if (std::fabs(last - first) > 1) {
    // More than one wrap in one frame: the clip's events fire once, in the direction of play.
    span(forward ? 0 : length, forward ? length : 0, true);
    return;
  }
  // At most two passes, given the check above. Looping a clip of length 2 from 1.5 to 2.5 gives
  // the spans 1.5 to 2 in cycle 0 and 0 to 0.5 in cycle 1.
  for (double k = first;; k += forward ? 1 : -1) {
    const double s0 = k * length, s1 = s0 + length;
    const double u0 = forward ? std::max(from, s0) : std::min(from, s1);
    const double u1 = forward ? std::min(to, s1) : std::max(to, s0);
    double a = u0 - s0, b = u1 - s0;
    // Odd cycles are mirrored: with length 2, unwrapped time 2.5 is 0.5 into cycle 1 and becomes
    // clip time 1.5. The test against 0 also holds for negative odd cycles, where fmod gives -1.
    if (mode == WrapMode::PingPong && std::fmod(k, 2.0) != 0) {
      a = length - a;
      b = length - b;
    }
    // When u0 differs from the start, the cycle was entered through its edge in this step, so an
    // event on that edge counts, such as one at time 0 of a loop.
    span(a, b, fromStart || u0 != from);
    if (k == last) break;
  }
}

void AnimationSystem::SampleBlend(Animation& animation) {
  blendCount_ = 0;
  for (const std::shared_ptr<AnimState>& s : animation.states()) {
    const AnimationClip* clip = s->clip.get();
    if (!s->enabled || !(s->weight > 0) || !clip) continue;
    const float w = s->weight;
    for (const ClipCurve& c : clip->curves()) {
      if (c.channel == ClipChannel::Unknown) continue;
      std::size_t i = 0;
      // Curves from different states that drive the same component of the same path share one
      // entry. The entry points at the path string inside the clip, so the clips' curves must stay
      // unchanged until the poses are written.
      while (i < blendCount_ &&
             (blend_[i].channel != c.channel || blend_[i].component != c.component || *blend_[i].path != c.path))
        ++i;
      if (i == blendCount_) {
        if (blendCount_ == blend_.size()) blend_.emplace_back();
        blend_[blendCount_++] = Blend{&c.path, c.channel, c.component};
      }
      Blend& b = blend_[i];
      const float v = c.curve.Evaluate(s->sampleTime);
      b.sumWeighted += w * v;
      b.sumWeights += w;
      // Strictly greater, so on equal weights the earlier state decides.
      if (w > b.topWeight) {
        b.topWeight = w;
        b.topValue = v;
      }
    }
  }
  // Weights that add up to less than 1 leave the rest to the value the transform holds.
  Transform* root = animation.transform();
  activations_.clear();
  for (std::size_t i = 0; i < blendCount_; ++i) {
    // Each pass takes the first entry not yet applied and gathers the others of its path, so an
    // object is looked up and written once. Entries of a missing object are marked as well, and
    // skipped.
    if (blend_[i].applied) continue;
    const std::string& path = *blend_[i].path;
    Transform* tr = path.empty() ? root : root->Find(path);
    ClipPose pose;
    for (std::size_t j = i; j < blendCount_; ++j) {
      Blend& b = blend_[j];
      if (b.applied || *b.path != path) continue;
      b.applied = true;
      if (!tr) continue;
      // On and off cannot be averaged, so the state with the largest weight decides.
      if (b.channel == ClipChannel::Active) {
        activations_.push_back({Ref<GameObject>(tr->gameObject()), b.topValue > 0.5f});
        continue;
      }
      // Weights 1 and 1 with values 2 and 6 give 8 / 2 = 4. A single weight of 0.5 with value 10
      // over a present value of 4 gives 5 + 0.5 × 4 = 7.
      float v = b.sumWeights >= 1 ? b.sumWeighted / b.sumWeights
                                  : b.sumWeighted + (1 - b.sumWeights) * ClipPose::Read(*tr, b.channel, b.component);
      pose.Set(b.channel, b.component, v);
    }
    if (tr) pose.ApplyTo(*tr);
  }
  // Activation runs other components' callbacks: last, once the clips are no longer read.
  for (const auto& [ref, on] : activations_)
    if (GameObject* go = ref.get()) go->SetActive(on);
  activations_.clear();
}

void AnimationSystem::FireDue(Ref<Animation> animation) {
  firing_ = true;
  for (std::size_t i = 0; i < dueCount_; ++i) {
    Animation* a = animation.get();
    if (!a || !a->isActiveAndEnabled()) break;  // destroyed or disabled by an earlier handler
    Due& d = due_[i];
    const AnimState& s = *d.state;
    // The serial catches a state stopped or restarted by an earlier handler, and Holds one that
    // was removed from the component.
    if (s.serial != d.serial || !s.enabled || !Holds(a->states(), d.state)) continue;  // stopped or removed
    Send(*a->gameObject(), d.event, d.clip.get());
  }
  // Runs after an early break too, so no slot keeps a state alive until the next step.
  for (std::size_t i = 0; i < dueCount_; ++i) due_[i].state.reset();
  dueCount_ = 0;
  firing_ = false;
}

bool AnimationSystem::Send(GameObject& target, const AnimationEvent& e, const AnimationClip* clip) {
  // Handlers may add or remove components, so the calls run over a copy of Refs.
  receivers_.assign(target.components().begin(), target.components().end());
  static const std::string kNoClip;
  const std::string& clipName = clip ? clip->name() : kNoClip;
  bool received = false;
  for (const Ref<Component>& ref : receivers_) {
    if (!ref.get() || !ref->GetClassInfo().FindMethods(e.functionName)) continue;
    received = true;
  }
  // Recorded before the handlers run. Received means that some component has a method of that
  // name, even if none of its overloads fits and only an error is logged.
  Record(target, clip, e, received);
  for (const Ref<Component>& ref : receivers_) {
    Component* c = ref.get();
    if (!c || c->destroyMarked()) continue;
    const std::vector<MethodInfo>* overloads = c->GetClassInfo().FindMethods(e.functionName);
    if (!overloads) continue;
    Variant arg;
    const MethodInfo* m = PickHandler(*overloads, e, arg);
    const std::string& cls = c->GetClassInfo().name();
    if (!m) {
      Debug::LogError("AnimationEvent '" + e.functionName + "' of clip '" + clipName + "': " + cls + "." +
                      e.functionName + " takes no string, int or float parameter");
      continue;
    }
    VariantResultWriter discard;
    // An exception is logged and ends only this call; the remaining components still get the
    // event.
    try {
      if (arg.IsNil()) {
        VariantArgReader none({});
        m->call(c, none, discard);
      } else {
        Variant args[1] = {arg};
        VariantArgReader reader(args);
        m->call(c, reader, discard);
      }
    } catch (const std::exception& ex) {
      Debug::LogError("AnimationEvent '" + e.functionName + "' of clip '" + clipName + "' failed in " + cls + ": " +
                      ex.what());
    }
  }
  return received;
}

void AnimationSystem::Record(const GameObject& target, const AnimationClip* clip, const AnimationEvent& e,
                             bool received) {
  ++eventCount_;
  const Engine* engine = Engine::Current();
  const double now = engine ? engine->time.time : 0;
  if (trace_.size() < kTraceSize) {
    trace_.push_back({now, target.name(), clip ? clip->name() : "", e.functionName, received});
    return;
  }
  // Once full, traceNext_ is the oldest record, which is overwritten in place. eventCount_ goes on
  // counting past the size of the ring.
  ClipEventRecord& r = trace_[traceNext_];
  traceNext_ = (traceNext_ + 1) % kTraceSize;
  r.time = now;
  r.object.assign(target.name());
  r.clip.assign(clip ? clip->name() : "");
  r.function.assign(e.functionName);
  r.received = received;
}

std::vector<ClipEventRecord> AnimationSystem::trace() const {
  // Oldest first: with traceNext_ at 3, records 3 to 255 come before 0 to 2. Until the ring is
  // full traceNext_ is 0, and the second part is empty.
  std::vector<ClipEventRecord> out(trace_.begin() + static_cast<std::ptrdiff_t>(traceNext_), trace_.end());
  out.insert(out.end(), trace_.begin(), trace_.begin() + static_cast<std::ptrdiff_t>(traceNext_));
  return out;
}

void AnimationSystem::ClearTrace() {
  eventCount_ = 0;
  eventSeconds_ = 0;
  trace_.clear();
  // Must go back to 0 along with the clearing, or trace() would start beyond the end of the
  // emptied ring.
  traceNext_ = 0;
}

}  // namespace engine

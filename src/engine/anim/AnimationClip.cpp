/*
 * Turns a clip's curves into transform changes and keeps its events in time order. Setting a curve
 * parses its property string once into a channel and component, so sampling does no property
 * parsing. Sampling evaluates the curves at one time, gathers the values per object in a pose, and
 * then writes the poses out, leaving components without a curve as they are. Events stay sorted
 * whichever way they are added, because the frame step relies on their stored order. The last
 * function exposes clips and events through reflection.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/ClipChannels.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/math/Quaternion.h"

namespace engine {

// "localPosition.x" → (Position, 0); the serialised "m_LocalPosition.x" spelling is accepted too.
ClipChannel ParseClipProperty(const std::string& p, int& component) {
  // The split is at the last dot. The activity names have no dot, so they give component -1 and
  // must be matched before the test that rejects a negative component. "localPosition.w" gives 3,
  // which only a rotation accepts, so the result is Unknown while component still holds 3: check
  // the channel before indexing with it.
  std::size_t dot = p.rfind('.');
  std::string base = dot == std::string::npos ? p : p.substr(0, dot);
  std::string comp = dot == std::string::npos ? "" : p.substr(dot + 1);
  component = comp == "x" ? 0 : comp == "y" ? 1 : comp == "z" ? 2 : comp == "w" ? 3 : -1;
  if (base == "m_IsActive" || base == "active" || base == "m_Active") {
    component = 0;
    return ClipChannel::Active;
  }
  if (component < 0) return ClipChannel::Unknown;
  if (base == "localPosition" || base == "m_LocalPosition")
    return component < 3 ? ClipChannel::Position : ClipChannel::Unknown;
  if (base == "localRotation" || base == "m_LocalRotation") return ClipChannel::Rotation;
  if (base == "localEulerAngles" || base == "localEulerAnglesRaw" || base == "localEulerAnglesBaked")
    return component < 3 ? ClipChannel::Euler : ClipChannel::Unknown;
  if (base == "localScale" || base == "m_LocalScale") return component < 3 ? ClipChannel::Scale : ClipChannel::Unknown;
  return ClipChannel::Unknown;
}

// comp indexes the arrays unchecked, so it must suit the channel, as ParseClipProperty ensures.
// Activity is a threshold: 0.5 is off, 0.6 is on.
void ClipPose::Set(ClipChannel ch, int comp, float v) {
  switch (ch) {
    case ClipChannel::Position: pos[comp] = true; posV[comp] = v; break;
    case ClipChannel::Rotation: rot[comp] = true; rotV[comp] = v; break;
    case ClipChannel::Euler: euler[comp] = true; eulerV[comp] = v; break;
    case ClipChannel::Scale: scale[comp] = true; scaleV[comp] = v; break;
    case ClipChannel::Active: active = true; activeV = v > 0.5f; break;
    case ClipChannel::Unknown: break;
  }
}

float ClipPose::Read(const Transform& tr, ClipChannel ch, int comp) {
  switch (ch) {
    case ClipChannel::Position: return tr.localPosition()[comp];
    case ClipChannel::Rotation: {
      const Quaternion q = tr.localRotation();
      const float c[4] = {q.x, q.y, q.z, q.w};
      return c[comp];
    }
    case ClipChannel::Euler: return tr.localEulerAngles()[comp];
    case ClipChannel::Scale: return tr.localScale()[comp];
    case ClipChannel::Active: return tr.gameObject()->activeSelf() ? 1.0f : 0.0f;
    case ClipChannel::Unknown: break;
  }
  return 0;
}

// Starts from the transform's present value and overrides only the flagged components, so a curve
// on x alone keeps y and z.
void ClipPose::ApplyTo(Transform& tr) const {
  if (pos[0] || pos[1] || pos[2]) {
    Vector3 v = tr.localPosition();
    for (int i = 0; i < 3; ++i)
      if (pos[i]) v[i] = posV[i];
    tr.set_localPosition(v);
  }
  if (rot[0] || rot[1] || rot[2] || rot[3]) {
    Quaternion q = tr.localRotation();
    float c[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i)
      if (rot[i]) c[i] = rotV[i];
    // The four components are animated separately and rarely form a unit quaternion, hence the
    // normalisation.
    tr.set_localRotation(Quaternion::Normalize(Quaternion(c[0], c[1], c[2], c[3])));
  }
  // Runs after the quaternion, so where a pose holds both, the Euler components are laid over the
  // rotation just written.
  if (euler[0] || euler[1] || euler[2]) {
    Vector3 e = tr.localEulerAngles();
    for (int i = 0; i < 3; ++i)
      if (euler[i]) e[i] = eulerV[i];
    tr.set_localEulerAngles(e);
  }
  if (scale[0] || scale[1] || scale[2]) {
    Vector3 s = tr.localScale();
    for (int i = 0; i < 3; ++i)
      if (scale[i]) s[i] = scaleV[i];
    tr.set_localScale(s);
  }
  if (active) tr.gameObject()->SetActive(activeV);
}

float AnimationClip::length() const {
  // A negative length_ means unset. Curves ending at 1 and 2.5 then give 2.5, and a clip without
  // keys gives 0; events do not extend it.
  if (length_ >= 0) return length_;
  float end = 0;
  for (const ClipCurve& c : curves_)
    if (c.curve.length() > 0) end = std::max(end, c.curve.keys().back().time);
  return end;
}

void AnimationClip::set_events(std::vector<AnimationEvent> events) {
  // The stable sort keeps events of equal time in the order given.
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events_ = std::move(events);
}

void AnimationClip::AddEvent(const AnimationEvent& e) {
  // Inserts behind events of the same time: adding 1 to 0, 1, 1, 2 puts it at index 3.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, e);
}

void AnimationClip::SetCurve(const std::string& path, const std::string& property, const AnimationCurve& curve) {
  auto it = std::find_if(curves_.begin(), curves_.end(),
                         [&](const ClipCurve& c) { return c.path == path && c.property == property; });
  if (curve.length() == 0) {
    if (it != curves_.end()) curves_.erase(it);
    return;
  }
  if (it != curves_.end()) {
    // The channel and component stay valid, since the property is the same.
    it->curve = curve;
    return;
  }
  ClipCurve c{path, property, curve};
  c.channel = ParseClipProperty(property, c.component);
  curves_.push_back(std::move(c));
}

void AnimationClip::SampleAnimation(GameObject* root, float t) const {
  if (!root) return;
  // Collecting by path first means one lookup and one write per object, and the writes no longer
  // read curves_.
  std::map<std::string, ClipPose> poses;
  for (const ClipCurve& c : curves_)
    if (c.channel != ClipChannel::Unknown) poses[c.path].Set(c.channel, c.component, c.curve.Evaluate(t));
  for (auto& [path, p] : poses) {
    Transform* tr = path.empty() ? root->transform() : root->transform()->Find(path);
    if (tr) p.ApplyTo(*tr);
  }
}

namespace {

std::shared_ptr<AnimationEvent> Share(const AnimationEvent& e) { return std::make_shared<AnimationEvent>(e); }

}  // namespace

void ReflectAnimationClip() {
  Reflect<AnimationEvent>()
      .Constructor<>()
      .Field("time", &AnimationEvent::time, LuaRead | LuaWrite)
      .Field("functionName", &AnimationEvent::functionName, LuaRead | LuaWrite)
      .Field("stringParameter", &AnimationEvent::stringParameter, LuaRead | LuaWrite)
      .Field("intParameter", &AnimationEvent::intParameter, LuaRead | LuaWrite)
      .Field("floatParameter", &AnimationEvent::floatParameter, LuaRead | LuaWrite);
  Reflect<AnimationClip>()
      .Prop("length", &AnimationClip::length, &AnimationClip::set_length)
      .Field("frameRate", &AnimationClip::frameRate)
      .Field("wrapMode", &AnimationClip::wrapMode)
      .Field("legacy", &AnimationClip::legacy)
      .Prop("empty", &AnimationClip::empty)
      .Prop(
          "events",
          [](AnimationClip& c) {
            std::vector<std::shared_ptr<AnimationEvent>> out;
            for (const AnimationEvent& e : c.events()) out.push_back(Share(e));
            return out;
          },
          [](AnimationClip& c, const std::vector<std::shared_ptr<AnimationEvent>>& list) {
            std::vector<AnimationEvent> events;
            // Null entries are dropped; set_events sorts the rest.
            for (const auto& e : list)
              if (e) events.push_back(*e);
            c.set_events(std::move(events));
          })
      .Method("AddEvent", [](AnimationClip& c, std::shared_ptr<AnimationEvent> e) {
        if (e) c.AddEvent(*e);
      })
      .Method("SampleAnimation", &AnimationClip::SampleAnimation)
      .Method("ClearCurves", &AnimationClip::ClearCurves);
}

}  // namespace engine

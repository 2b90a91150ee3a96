#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"

namespace engine {

namespace {

enum class Channel { Position, Rotation, Euler, Scale, Active, Unknown };

// "localPosition.x" → (Position, 0); the serialised "m_LocalPosition.x" spelling is accepted too.
Channel ParseProperty(const std::string& p, int& component) {
  std::size_t dot = p.rfind('.');
  std::string base = dot == std::string::npos ? p : p.substr(0, dot);
  std::string comp = dot == std::string::npos ? "" : p.substr(dot + 1);
  component = comp == "x" ? 0 : comp == "y" ? 1 : comp == "z" ? 2 : comp == "w" ? 3 : -1;
  if (base == "m_IsActive" || base == "active" || base == "m_Active") {
    component = 0;
    return Channel::Active;
  }
  if (component < 0) return Channel::Unknown;
  if (base == "localPosition" || base == "m_LocalPosition") return component < 3 ? Channel::Position : Channel::Unknown;
  if (base == "localRotation" || base == "m_LocalRotation") return Channel::Rotation;
  if (base == "localEulerAngles" || base == "localEulerAnglesRaw" || base == "localEulerAnglesBaked")
    return component < 3 ? Channel::Euler : Channel::Unknown;
  if (base == "localScale" || base == "m_LocalScale") return component < 3 ? Channel::Scale : Channel::Unknown;
  return Channel::Unknown;
}

struct Pose {
  bool pos[3] = {}, rot[4] = {}, euler[3] = {}, scale[3] = {}, active = false;
  float posV[3] = {}, rotV[4] = {}, eulerV[3] = {}, scaleV[3] = {};
  bool activeV = true;
};

}  // namespace

float AnimationClip::length() const {
  if (length_ >= 0) return length_;
  float end = 0;
  for (const ClipCurve& c : curves_)
    if (c.curve.length() > 0) end = std::max(end, c.curve.keys().back().time);
  return end;
}

void AnimationClip::set_events(std::vector<AnimationEvent> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events_ = std::move(events);
}

void AnimationClip::AddEvent(const AnimationEvent& e) {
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
  if (it != curves_.end()) it->curve = curve;
  else curves_.push_back({path, property, curve});
}

void AnimationClip::SampleAnimation(GameObject* root, float t) const {
  if (!root) return;
  std::map<std::string, Pose> poses;
  for (const ClipCurve& c : curves_) {
    int comp = 0;
    Channel ch = ParseProperty(c.property, comp);
    if (ch == Channel::Unknown) continue;
    float v = c.curve.Evaluate(t);
    Pose& p = poses[c.path];
    switch (ch) {
      case Channel::Position: p.pos[comp] = true; p.posV[comp] = v; break;
      case Channel::Rotation: p.rot[comp] = true; p.rotV[comp] = v; break;
      case Channel::Euler: p.euler[comp] = true; p.eulerV[comp] = v; break;
      case Channel::Scale: p.scale[comp] = true; p.scaleV[comp] = v; break;
      case Channel::Active: p.active = true; p.activeV = v > 0.5f; break;
      case Channel::Unknown: break;
    }
  }
  for (auto& [path, p] : poses) {
    Transform* tr = path.empty() ? root->transform() : root->transform()->Find(path);
    if (!tr) continue;
    if (p.pos[0] || p.pos[1] || p.pos[2]) {
      Vector3 v = tr->localPosition();
      for (int i = 0; i < 3; ++i)
        if (p.pos[i]) v[i] = p.posV[i];
      tr->set_localPosition(v);
    }
    if (p.rot[0] || p.rot[1] || p.rot[2] || p.rot[3]) {
      Quaternion q = tr->localRotation();
      float c[4] = {q.x, q.y, q.z, q.w};
      for (int i = 0; i < 4; ++i)
        if (p.rot[i]) c[i] = p.rotV[i];
      Quaternion r(c[0], c[1], c[2], c[3]);
      tr->set_localRotation(Quaternion::Normalize(r));
    }
    if (p.euler[0] || p.euler[1] || p.euler[2]) {
      Vector3 e = tr->localEulerAngles();
      for (int i = 0; i < 3; ++i)
        if (p.euler[i]) e[i] = p.eulerV[i];
      tr->set_localEulerAngles(e);
    }
    if (p.scale[0] || p.scale[1] || p.scale[2]) {
      Vector3 s = tr->localScale();
      for (int i = 0; i < 3; ++i)
        if (p.scale[i]) s[i] = p.scaleV[i];
      tr->set_localScale(s);
    }
    if (p.active) tr->gameObject()->SetActive(p.activeV);
  }
}

}  // namespace engine

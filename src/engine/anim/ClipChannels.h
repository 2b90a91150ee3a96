#pragma once

#include <string>

namespace engine {

class Transform;

// The transform value a clip curve drives, parsed once from its property name.
enum class ClipChannel : unsigned char { Position, Rotation, Euler, Scale, Active, Unknown };

// "localPosition.x" → (Position, 0); the serialised "m_LocalPosition.x" spelling is accepted too.
ClipChannel ParseClipProperty(const std::string& property, int& component);

// The values one sample writes into one transform; unset components stay as they are.
struct ClipPose {
  bool pos[3] = {}, rot[4] = {}, euler[3] = {}, scale[3] = {}, active = false;
  float posV[3] = {}, rotV[4] = {}, eulerV[3] = {}, scaleV[3] = {};
  bool activeV = true;

  void Set(ClipChannel channel, int component, float value);
  void ApplyTo(Transform& t) const;
  // The value a channel has in a transform now.
  static float Read(const Transform& t, ClipChannel channel, int component);
};

}  // namespace engine

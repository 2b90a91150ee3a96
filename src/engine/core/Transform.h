/*
 * Declares a scene node that stores its placement relative to its parent and works out world
 * values on demand. Setters change the local fields and raise a dirty flag through the subtree;
 * const getters such as position() and rotation() refresh the cached matrix, rotation and scale
 * when the flag is up. Reading a world value can therefore write to this transform and its
 * ancestors, so concurrent reads need outside locking. Hierarchy changes go through SetParent,
 * which keeps both ends of each link in agreement.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// Position, rotation and scale of one object in its parent's space, and the hierarchy links.
// World values are cached and recomputed when a transform or one of its ancestors changes.
class Transform : public Component {
  MM_OBJECT(Transform, Component)
 public:
  Transform() = default;

  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void set_localScale(const Vector3& s);

  Vector3 position() const;
  void set_position(const Vector3& p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void set_eulerAngles(const Vector3& e);
  Vector3 localEulerAngles() const;
  void set_localEulerAngles(const Vector3& e);
  Vector3 lossyScale() const;

  Vector3 forward() const;
  void set_forward(const Vector3& f);
  Vector3 right() const;
  void set_right(const Vector3& r);
  Vector3 up() const;
  void set_up(const Vector3& u);

  Transform* parent() const { return parent_; }
  // Assigning a parent keeps the world placement; call SetParent with false to keep the local
  // values instead.
  void set_parent(Transform* p) { SetParent(p, true); }
  void SetParent(Transform* p, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  // The live list, not a copy: reparenting or reordering a child while looping over it invalidates
  // the iterators.
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();
  Transform* root() const;
  // A path of direct children ("a/b"), inactive ones included; never the transform itself.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* t) const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3(0, 1, 0)) {
    LookAt(target.position(), worldUp);
  }
  enum class Space { World, Self };
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
  void Translate(const Vector3& t, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);

  // Raised by MarkDirty, so also when only an ancestor moved. None of Transform's own methods
  // lowers it.
  bool hasChanged = false;
  // Increases on every change of this transform or an ancestor; caches compare it.
  uint32_t version() const { return version_; }

 private:
  // Friends can reach the fields directly; a write to a local value or link must be followed by
  // MarkDirty, or stale world values are returned.
  friend class GameObject;
  friend class Lifecycle;
  void MarkDirty();
  void UpdateWorld() const;
  void RemoveChild(Transform* child);

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{0, 0, 0, 1};
  Vector3 localScale_{1, 1, 1};
  // Must agree with the parent's children_: this transform is listed there exactly while parent_
  // points at it.
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // Wraps to 0 after 4294967295, so caches should test for a different value, not a larger one.
  uint32_t version_ = 0;
  // Starts true so that the first read fills the cache. It and the fields below are mutable
  // because const getters refresh them.
  mutable bool dirty_ = true;
  mutable Matrix4x4 localToWorld_;
  mutable Quaternion worldRotation_{0, 0, 0, 1};
  mutable Vector3 worldScale_{1, 1, 1};
};

}  // namespace engine

/*
 * Keeps a tree of transforms whose local values are the source of truth and whose world values are
 * a cache. Every change of placement ends in MarkDirty, which flags the transform and its whole
 * subtree; every world read goes through UpdateWorld, which recomputes flagged ancestors first.
 * World setters convert their input into the parent's space and hand it to the local setters, so
 * there is one path for writes. SetParent also keeps the parent's child list, the scene's root
 * list and the scene of each moved object in step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {

// Does not stop at a transform that is already dirty, because version_ counts changes: two moves
// without a read between them must still raise it by two.
void Transform::MarkDirty() {
  // Every descendant's world values depend on this one. Recursion keeps per-frame moves free of
  // allocation; hierarchies are shallow.
  dirty_ = true;
  hasChanged = true;
  ++version_;
  // Counts transforms touched, not calls: moving a parent of three leaf children adds 4. Outside
  // an engine there is nothing to count on.
  if (Engine* e = Engine::Current()) ++e->transformChanges;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  // Returning early relies on a clean transform having only clean ancestors, which holds because
  // MarkDirty reaches every descendant.
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    // The parent's matrix stands on the left, so a point passes through the local placement first
    // and the parent's after it.
    localToWorld_ = parent_->localToWorld_ * local;
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    // Multiplied per axis: a parent scale of (2, 1, 1) and a local one of (3, 1, 1) give (6, 1,
    // 1). Skew from rotated, uneven scales cannot be expressed this way and shows only in the
    // matrix.
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

void Transform::set_localPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::set_localRotation(const Quaternion& q) {
  // Products of many small rotations drift from unit length; normalizing on each write stops the
  // error from building up.
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::set_localScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateWorld();
  // The last column of the matrix is the translation.
  return Vector3(localToWorld_(0, 3), localToWorld_(1, 3), localToWorld_(2, 3));
}

void Transform::set_position(const Vector3& p) {
  // With an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) is stored as
  // (2, 0, 0).
  set_localPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Transform::set_rotation(const Quaternion& q) {
  // World rotation is parent times local, so the parent's inverse on the left leaves the local
  // part.
  set_localRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
// Angles are kept only as a quaternion, so reading them back may give other numbers for the same
// rotation.
void Transform::set_eulerAngles(const Vector3& e) { set_rotation(Quaternion::Euler(e)); }
Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::set_localEulerAngles(const Vector3& e) { set_localRotation(Quaternion::Euler(e)); }

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
void Transform::set_forward(const Vector3& f) { set_rotation(Quaternion::LookRotation(f)); }
Vector3 Transform::right() const { return rotation() * Vector3::right(); }
// Turns from the unrotated axis, not from the current one, so any earlier roll around the axis is
// discarded. set_up works the same way.
void Transform::set_right(const Vector3& r) { set_rotation(Quaternion::FromToRotation(Vector3::right(), r)); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
void Transform::set_up(const Vector3& u) { set_rotation(Quaternion::FromToRotation(Vector3::up(), u)); }

// Moves this transform and its subtree under `p`, or to the scene's roots when `p` is null. The
// order matters: check, record the world placement, unlink, link, fix the local values, then mark
// dirty.
void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // Walks up from the new parent. A cycle would make MarkDirty recurse and root() loop without
  // end.
  for (const Transform* t = p; t; t = t->parent_) {
    if (t == this) {
      LogError("SetParent: a transform cannot become a child of itself or of its own children");
      return;
    }
  }
  GameObject* go = gameObject();
  // An object marked for destruction may still be detached, but not given a new parent.
  if (go && go->destroyMarked() && p) return;
  // Read before unlinking, while parent_ still leads to the old ancestors.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  // A transform in a scene is listed either in its parent's children or among the scene's roots.
  // The root entry is removed while scene() still names the old scene.
  if (parent_) parent_->RemoveChild(this);
  else if (go && go->scene()) go->scene()->RemoveRoot(go);
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
    Scene* target = p->gameObject() ? p->gameObject()->scene() : nullptr;
    if (go && go->scene() != target) {
      // The whole subtree follows the new parent into its scene, which may be none. Only the top
      // object can have been a root, so the descendants need no list changes.
      std::vector<Transform*> stack{this};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject()->scene_ = target;
        for (Transform* c : t->children_) stack.push_back(c);
      }
    }
  } else if (go && go->scene()) {
    // A detached object stays in the scene it was in and becomes one of its roots.
    go->scene()->AddRoot(go);
  }

  // Otherwise the local values stay as they are and the object takes up the same placement
  // relative to its new parent. The fields are written directly so that MarkDirty runs once,
  // below.
  if (worldPositionStays) {
    if (p) {
      localPosition_ = p->InverseTransformPoint(worldPos);
      localRotation_ = (Quaternion::Inverse(p->rotation()) * worldRot).normalized();
      Vector3 ps = p->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3. An axis the parent flattens to 0
      // cannot be recovered and gets 0 instead of a division by zero.
      localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                            ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local values did not change, since the cached world values came from the
  // old parent.
  MarkDirty();
  if (go) go->UpdateActiveInHierarchy();
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) {
    LogError("Transform child out of bounds");
    return nullptr;
  }
  // Reached only with an index from 0 to childCount() - 1; anything else has been logged and
  // answered with null.
  return children_[static_cast<std::size_t>(i)];
}

// Searches the parent's list, or the scene's roots for a transform without a parent, so the cost
// grows with the number of siblings. Without a scene the answer is 0.
int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  const GameObject* go = gameObject();
  if (!go || !go->scene()) return 0;
  auto roots = go->scene()->GetRootGameObjects();
  auto it = std::find(roots.begin(), roots.end(), go);
  return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order follows creation
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // Clamped after the removal, so the index means the final place: in [a, b, c], moving a to 2
  // gives [b, c, a], and so does moving it to 9. World values do not depend on sibling order, so
  // nothing is marked dirty.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  // One past the last index on purpose; SetSiblingIndex clamps it once this transform is out of
  // the list.
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // A copy, because each SetParent call erases from children_ and would upset a loop over it.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// Takes one name per round: "a/b" looks for "a" here, then for "b" below it. The first child with
// a matching name wins and there is no going back, so a second "a" that does hold a "b" is not
// tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  // Still at the start only when the path was empty.
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// A transform counts as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* c = this; c; c = c->parent_)
    if (c == t) return true;
  return false;
}

// Points take translation, rotation and scale; vectors skip the translation; directions are only
// rotated and so keep their length. The inverse forms below divide up the same way.
Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  // Refers to the cache, whose content changes with the next recompute; copy it to keep a
  // snapshot.
  return localToWorld_;
}

// Inverted anew on each call, so take it once when converting many points.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Closer than a millionth of a unit there is no usable direction, and the rotation stays as it
  // was.
  if (dir.sqrMagnitude() < 1e-12f) return;
  set_rotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self) set_localRotation(localRotation_ * q);
  else set_rotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
  if (space == Space::Self) set_localRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else set_rotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::Translate(const Vector3& t, Space space) {
  // The offset is rotated but not scaled, so Self space moves by the full length of `t` whatever
  // the object's scale.
  set_position(position() + (space == Space::Self ? TransformDirection(t) : t));
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  Vector3 pos = position();
  // Swings the offset from the pivot: around the origin, half a turn about y takes (1, 0, 0) to
  // (-1, 0, 0). The same turn is then applied to the object's own rotation.
  set_position(point + q * (pos - point));
  set_rotation(q * rotation());
}

void ReflectTransform() {
  using S = Transform::Space;
  // The braced lists after some methods are defaults for trailing arguments and repeat those of
  // the C++ declarations.
  Reflect<Transform>()
      .Prop("position", &Transform::position, &Transform::set_position)
      .Prop("localPosition", &Transform::localPosition, &Transform::set_localPosition)
      .Prop("rotation", &Transform::rotation, &Transform::set_rotation)
      .Prop("localRotation", &Transform::localRotation, &Transform::set_localRotation)
      .Prop("eulerAngles", &Transform::eulerAngles, &Transform::set_eulerAngles)
      .Prop("localEulerAngles", &Transform::localEulerAngles, &Transform::set_localEulerAngles)
      .Prop("localScale", &Transform::localScale, &Transform::set_localScale)
      .Prop("lossyScale", &Transform::lossyScale)
      .Prop("forward", &Transform::forward, &Transform::set_forward)
      .Prop("right", &Transform::right, &Transform::set_right)
      .Prop("up", &Transform::up, &Transform::set_up)
      .Prop("parent", &Transform::parent, &Transform::set_parent)
      .Prop("root", &Transform::root)
      .Prop("childCount", &Transform::childCount)
      .Method("SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); }, {Variant(true)})
      .Method("GetChild", [](Transform& t, int i) -> Transform* {
        // Scripts get an error here, where the C++ call logs and returns null.
        if (i < 0 || i >= t.childCount()) throw ReflectError("child index " + std::to_string(i) + " is out of range");
        return t.GetChild(i);
      })
      .Method("Find", [](Transform& t, std::string_view path) { return t.Find(path); })
      .Method("IsChildOf", [](Transform& t, Transform* other) { return t.IsChildOf(other); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("InverseTransformVector", &Transform::InverseTransformVector)
      .Method("LookAt", [](Transform& t, Vector3 target, Vector3 up) { t.LookAt(target, up); }, {Variant(Vector3(0, 1, 0))})
      .Method("LookAt", [](Transform& t, Transform* target, Vector3 up) {
        if (target) t.LookAt(*target, up);
      }, {Variant(Vector3(0, 1, 0))})
      // (axis, angle) first: with two arguments a number is an angle more often than a space.
      .Method("Rotate", [](Transform& t, Vector3 axis, float angle, S space) { t.Rotate(axis, angle, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("Rotate", [](Transform& t, Vector3 eulers, S space) { t.Rotate(eulers, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("Translate", [](Transform& t, Vector3 v, S space) { t.Translate(v, space); },
              {Variant(static_cast<int32_t>(S::Self))})
      .Method("RotateAround", &Transform::RotateAround);
  // The defaults above pass S::Self as an int32, so scripts may give a space as its number.
  ReflectEnum<S>("Space", {{"World", S::World}, {"Self", S::Self}});
}

}  // namespace engine

/*
 * Forwards static physics queries to the current PhysicsWorld and offers a set of them to scripts.
 * Loose arguments such as a centre and radius or two end points are packed into a geom::Shape
 * here, while checking the input, keeping the tree current and ordering the hits are left to the
 * world. Ray casts go to the world's Raycast calls, shape casts to its Sweep calls and overlap
 * tests to its overlap calls. The script bindings at the end run through these same functions and
 * turn hits into records.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

namespace {

// Looked up anew on each call rather than kept in a static, so a query goes to whichever world
// PhysicsWorld::Get returns at that moment.
PhysicsWorld& World() { return PhysicsWorld::Get(); }

// A negative or non-finite radius is passed on as it is; PhysicsWorld::IsUsable refuses it later
// and the query comes back empty or false.
geom::Shape SphereAt(const Vector3& c, float r) { return geom::Shape::Of(geom::Sphere{c, r}); }
geom::Shape CapsuleOf(const Vector3& a, const Vector3& b, float r) { return geom::Shape::Of(geom::Capsule{a, b, r}); }
// The rotation is normalised because Obb expects unit axes: a quaternion of length 2 stands for
// the same turn as its unit form but could stretch the axes, and with them the box. Half sizes run
// from the centre, so (1, 1, 1) makes a box 2 units wide.
geom::Shape BoxOf(const Vector3& c, const Vector3& half, const Quaternion& q) {
  return geom::Shape::Of(geom::Obb::From(c, q.normalized(), half));
}

}  // namespace

// Both switches live on the world, so C++ callers and scripts read and change the same values.
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers; }
void Physics::set_queriesHitTriggers(bool on) { World().queriesHitTriggers = on; }
bool Physics::queriesHitBackfaces() { return World().queriesHitBackfaces; }
void Physics::set_queriesHitBackfaces(bool on) { World().queriesHitBackfaces = on; }

// The world needs somewhere to put the hit; this form drops it and keeps the answer, at the same
// cost as the form that returns it.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask, QTI t) {
  RaycastHit hit;
  return World().Raycast(origin, direction, hit, maxDistance, layerMask, t);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QTI t) {
  return World().Raycast(origin, direction, hit, maxDistance, layerMask, t);
}

// The ray's direction needs no unit length, as PhysicsWorld::CleanRay normalises it and distances
// stay in world units.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QTI t) {
  return World().Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, t);
}

// The list comes sorted by distance, with ties broken by collider instance ID. It is empty on
// refused input as well as when nothing was met.
std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QTI t) {
  return World().RaycastAll(origin, direction, maxDistance, layerMask, t);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QTI t) {
  return World().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, t);
}

// Returns how many entries of `results` were written. When there are more hits than slots the
// nearest ones stay: with 2 slots and hits arriving at 8, 3 and 5, the buffer ends as 3, 5 and the
// result is 2.
int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance, int layerMask, QTI t) {
  return World().RaycastNonAlloc(ray.origin, ray.direction, results, maxDistance, layerMask, t);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QTI t) {
  return World().RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, t);
}

// `maxDistance` limits the path of the sphere's centre, so the front reaches a radius farther:
// radius 0.5 and distance 10 can touch a wall 10.5 away.
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QTI t) {
  return World().Sweep(SphereAt(origin, radius), direction, hit, maxDistance, layerMask, t);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask, QTI t) {
  return World().Sweep(SphereAt(ray.origin, radius), ray.direction, hit, maxDistance, layerMask, t);
}

// The range is not cut at the nearest hit as in the single form, so this costs more where many
// colliders lie in the path.
std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QTI t) {
  return World().SweepAll(SphereAt(origin, radius), direction, maxDistance, layerMask, t);
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask, QTI t) {
  return World().SweepNonAlloc(SphereAt(origin, radius), direction, results, maxDistance, layerMask, t);
}

// The direction is in world space and is not turned by the box's orientation.
bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation, float maxDistance, int layerMask, QTI t) {
  return World().Sweep(BoxOf(center, halfExtents, orientation), direction, hit, maxDistance, layerMask, t);
}

std::vector<RaycastHit> Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction, const Quaternion& orientation,
                                            float maxDistance, int layerMask, QTI t) {
  return World().SweepAll(BoxOf(center, halfExtents, orientation), direction, maxDistance, layerMask, t);
}

int Physics::BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             std::span<RaycastHit> results, const Quaternion& orientation, float maxDistance,
                             int layerMask, QTI t) {
  return World().SweepNonAlloc(BoxOf(center, halfExtents, orientation), direction, results, maxDistance, layerMask,
                               t);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance, int layerMask, QTI t) {
  return World().Sweep(CapsuleOf(point1, point2, radius), direction, hit, maxDistance, layerMask, t);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance, int layerMask, QTI t) {
  return World().SweepAll(CapsuleOf(point1, point2, radius), direction, maxDistance, layerMask, t);
}

int Physics::CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                 std::span<RaycastHit> results, float maxDistance, int layerMask, QTI t) {
  return World().SweepNonAlloc(CapsuleOf(point1, point2, radius), direction, results, maxDistance, layerMask, t);
}

// There is no distance to sort by, so the colliders come in order of instance ID, which keeps the
// list the same from call to call while nothing changes. The pointers are borrowed, not owned.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask, QTI t) {
  return World().OverlapAll(SphereAt(position, radius), layerMask, t);
}

// With too few slots the colliders with the lowest instance IDs are kept, so a count equal to the
// buffer's size may mean that some were left out.
int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask, QTI t) {
  return World().OverlapNonAlloc(SphereAt(position, radius), results, layerMask, t);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QTI t) {
  return World().OverlapAll(BoxOf(center, halfExtents, orientation), layerMask, t);
}

int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, int layerMask, QTI t) {
  return World().OverlapNonAlloc(BoxOf(center, halfExtents, orientation), results, layerMask, t);
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                               int layerMask, QTI t) {
  return World().OverlapAll(CapsuleOf(point0, point1, radius), layerMask, t);
}

int Physics::OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Collider*> results, int layerMask, QTI t) {
  return World().OverlapNonAlloc(CapsuleOf(point0, point1, radius), results, layerMask, t);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QTI t) {
  return World().CheckOverlap(SphereAt(position, radius), layerMask, t);
}

// Each list in braces gives the defaults of the last parameters in order, so Raycast's two entries
// fill `maxDistance` and `mask`. The trigger argument is not offered, which leaves scripts with
// QTI::UseGlobal. These defaults repeat those in Physics.h by hand, so a change there has to be
// made here too.
void ReflectPhysics() {
  constexpr float kInf = Physics::kInfinity;
  constexpr int kDefaultLayers = Physics::DefaultRaycastLayers;
  // Lists cross to the scripts as copies, so the scripts get the all-hits forms rather than the
  // NonAlloc ones; an out hit is nil when nothing was met.
  Reflect<Physics>(DeclareStaticClass("Physics"))
      .StaticProp("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::set_queriesHitTriggers)
      .StaticProp("queriesHitBackfaces", &Physics::queriesHitBackfaces, &Physics::set_queriesHitBackfaces)
      .StaticProp("AllLayers", [] { return Physics::AllLayers; })
      .StaticProp("DefaultRaycastLayers", [] { return Physics::DefaultRaycastLayers; })
      .Static(
          "Raycast",
          [](Vector3 origin, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            // The record is made whether or not something was found, so `out` keeps no value from
            // an earlier call; the C++ form in contrast leaves `hit` as it was.
            RaycastHit h;
            bool found = Physics::Raycast(origin, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "RaycastAll",
          [](Vector3 origin, Vector3 dir, float maxDistance, int mask) {
            return Records(Physics::RaycastAll(origin, dir, maxDistance, mask));
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "SphereCast",
          [](Vector3 origin, float radius, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            RaycastHit h;
            bool found = Physics::SphereCast(origin, radius, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "SphereCastAll",
          [](Vector3 origin, float radius, Vector3 dir, float maxDistance, int mask) {
            return Records(Physics::SphereCastAll(origin, radius, dir, maxDistance, mask));
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "BoxCast",
          [](Vector3 center, Vector3 half, Vector3 dir, HitRecord& out, Quaternion orientation, float maxDistance,
             int mask) {
            RaycastHit h;
            bool found = Physics::BoxCast(center, half, dir, h, orientation, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(Quaternion::identity()), Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "BoxCastAll",
          [](Vector3 center, Vector3 half, Vector3 dir, Quaternion orientation, float maxDistance, int mask) {
            return Records(Physics::BoxCastAll(center, half, dir, orientation, maxDistance, mask));
          },
          {Variant(Quaternion::identity()), Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "CapsuleCast",
          [](Vector3 p1, Vector3 p2, float radius, Vector3 dir, HitRecord& out, float maxDistance, int mask) {
            RaycastHit h;
            bool found = Physics::CapsuleCast(p1, p2, radius, dir, h, maxDistance, mask);
            out = Record(found, h);
            return found;
          },
          {Variant(kInf), Variant(kDefaultLayers)})
      .Static(
          "OverlapSphere",
          [](Vector3 position, float radius, int mask) { return Physics::OverlapSphere(position, radius, mask); },
          {Variant(Physics::AllLayers)})
      .Static(
          "OverlapBox",
          [](Vector3 center, Vector3 half, Quaternion orientation, int mask) {
            // Returned as colliders with no records in between, since an overlap yields no hit to
            // describe. The default mask here is AllLayers, so layer 2 is found too, unlike in the
            // casts.
            return Physics::OverlapBox(center, half, orientation, mask);
          },
          {Variant(Quaternion::identity()), Variant(Physics::AllLayers)})
      .Static(
          "OverlapCapsule",
          [](Vector3 p0, Vector3 p1, float radius, int mask) { return Physics::OverlapCapsule(p0, p1, radius, mask); },
          {Variant(Physics::AllLayers)})
      .Static(
          "CheckSphere",
          [](Vector3 position, float radius, int mask) { return Physics::CheckSphere(position, radius, mask); },
          {Variant(kDefaultLayers)});
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Bvh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

struct LayerChanges;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// The colliders of one engine run and the queries over them. A hidden engine object, made on
// first use. A tree over the colliders' boxes is kept lazily, before a query: built again when the
// set of colliders changed, refitted to the new boxes when only boxes moved (checked when any
// transform changed, and once a frame for shape fields), and built again when the moves spread
// the tree's nodes. Results are sorted by distance, ties by collider instance id; a full
// buffer keeps the nearest. Every query allocates nothing once its scratch has grown, except the
// forms that return a list.
class PhysicsWorld : public Object {
  MM_OBJECT(PhysicsWorld, Object)
 public:
  PhysicsWorld() : Object("PhysicsWorld") {}
  ~PhysicsWorld() override;

  static PhysicsWorld& Get();

  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;

  // What the queries did, for tests and benchmarks.
  struct Counters {
    uint64_t queries = 0;
    uint64_t treeBuilds = 0;
    uint64_t treeRefits = 0;  // moved boxes fitted into the tree as it was
    uint64_t colliderTests = 0;  // narrow-phase tests of one collider
  };
  Counters counters;

  // Rays. `direction` need not be unit length; a zero, NaN or infinite direction, a NaN or
  // negative maxDistance find nothing; +infinity is unbounded.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers);
  int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     int layerMask, QueryTriggerInteraction triggers);

  // Sweeps of a sphere, capsule or box; colliders the shape overlaps at its start are reported at
  // distance 0 with point (0, 0, 0) and the normal against the move.
  bool Sweep(const geom::Shape& shape, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers);
  int SweepNonAlloc(const geom::Shape& shape, const Vector3& direction, std::span<RaycastHit> results,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  std::vector<RaycastHit> SweepAll(const geom::Shape& shape, const Vector3& direction, float maxDistance,
                                   int layerMask, QueryTriggerInteraction triggers);

  // Colliders that overlap a shape, by instance id; a full buffer keeps the lowest ids.
  int OverlapNonAlloc(const geom::Shape& shape, std::span<Collider*> results, int layerMask,
                      QueryTriggerInteraction triggers);
  std::vector<Collider*> OverlapAll(const geom::Shape& shape, int layerMask, QueryTriggerInteraction triggers);
  bool CheckOverlap(const geom::Shape& shape, int layerMask, QueryTriggerInteraction triggers);

  std::size_t colliderCount() const { return colliders_.size(); }
  ShapeQuery shapeQuery() { return {queriesHitBackfaces, &innerStack_}; }

  // A usable unit direction and distance, or false when the ray can find nothing.
  static bool CleanRay(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& dir);
  static bool IsUsable(const geom::Shape& shape);

 private:
  friend class Collider;
  void Add(Collider* c);
  void Remove(Collider* c);

  bool Accepts(const Collider* c, int layerMask, bool triggers) const;
  bool HitsTriggers(QueryTriggerInteraction t) const {
    return t == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : t == QueryTriggerInteraction::Collide;
  }
  void Refresh();
  void Rebuild();
  // The layers' bits of the leaves, read again, into the tree.
  void RefreshLayers();
  // Offers every hit of the ray to sink(hit, maxT&) by tree walk.
  template <class Sink>
  void WalkRay(const Vector3& origin, const Vector3& dir, float maxT, int layerMask, bool triggers, Sink&& sink);
  template <class Sink>
  void WalkSweep(const geom::Shape& shape, const Vector3& dir, float maxT, int layerMask, bool triggers, Sink&& sink);
  template <class Sink>
  void WalkOverlap(const geom::Shape& shape, int layerMask, bool triggers, Sink&& sink);
  // How far a sweep can go and still meet something.
  float Reach(const geom::Shape& shape, float maxT) const;

  std::vector<Collider*> colliders_;
  std::vector<Collider*> leaves_;  // the tree's items
  std::vector<geom::Aabb> boxes_;  // of the leaves, as built
  std::vector<uint32_t> layers_;   // of the leaves: their layer's bit, as last seen
  Bvh tree_;
  geom::Aabb worldBox_ = geom::Aabb::Empty();
  bool dirty_ = true;
  uint64_t seenTransformChanges_ = 0;
  const LayerChanges* layerChanges_ = nullptr;  // the run's, which outlives its objects
  uint64_t seenLayerChanges_ = 0;
  int64_t seenFrame_ = -1;
  std::vector<int32_t> stack_;  // tree walk scratch, kept
  std::vector<int32_t> innerStack_;  // the triangle trees' scratch under a collider walk
};

}  // namespace engine

/*
 * Answers ray, sweep and overlap queries over the registered colliders by way of a tree of their
 * bounding boxes. A query checks its input, calls Refresh to bring the tree up to date, then walks
 * it; each candidate has to pass Accepts and a test against its own shape before a sink receives
 * it. The arrays leaves_, boxes_ and layers_ run in parallel, and the tree's item index is valid
 * in all three. Add and Remove just mark the world dirty, so the cost of building falls on the
 * next query.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/core/LayerChanges.h"
#include "engine/physics/Sweep.h"

namespace engine {

namespace {

// Equal distances fall back to the instance ID, so the order of hits does not depend on the order
// in which the tree yields them. A hit without a collider counts as ID 0.
bool Before(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  const Collider* ca = a.colliderRef.get();
  const Collider* cb = b.colliderRef.get();
  return (ca ? ca->GetInstanceID() : 0) < (cb ? cb->GetInstanceID() : 0);
}

// Keeps the nearest hits in a caller's buffer, sorted.
struct NearestHits {
  std::span<RaycastHit> out;
  int count = 0;
  // The distance a new hit must beat once the buffer is full.
  float Limit(float maxT) const {
    // Stays at `maxT` while slots are free, since even a far hit still has a place.
    return count == static_cast<int>(out.size()) && count > 0 ? out[static_cast<std::size_t>(count - 1)].distance
                                                               : maxT;
  }
  // One step of an insertion sort. A full buffer gives up its last hit for a better one: with 2,
  // 5, 9 and a new 4, the 9 goes, 5 moves to the third slot and 4 takes the second.
  void Offer(const RaycastHit& h) {
    if (out.empty()) return;
    auto n = static_cast<std::size_t>(count);
    if (n == out.size()) {
      if (!Before(h, out[n - 1])) return;
      --n;
    } else {
      ++count;
    }
    while (n > 0 && Before(h, out[n - 1])) {
      out[n] = out[n - 1];
      --n;
    }
    out[n] = h;
  }
};

// The bit a layer mask must hold for a query to see the collider.
uint32_t LayerBit(const Collider* c) {
  const GameObject* go = c->gameObject();
  return go ? 1u << go->layer() : 0;
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  return GetHiddenService<PhysicsWorld>([] { return Object::New<PhysicsWorld>(); });
}

PhysicsWorld::~PhysicsWorld() {
  // The world does not own the colliders, and they may outlive it; clearing their links keeps them
  // from pointing to a world that is gone.
  for (Collider* c : colliders_) {
    c->world_ = nullptr;
    c->worldIndex_ = -1;
  }
}

void PhysicsWorld::Add(Collider* c) {
  c->world_ = this;
  c->worldIndex_ = static_cast<int32_t>(colliders_.size());
  colliders_.push_back(c);
  dirty_ = true;
}

// Fills the gap with the last collider, which takes constant time but changes the order. If `c` is
// itself the last, it gets its index back for a moment, which is why its own fields are cleared
// afterwards. leaves_ keeps the pointer until the dirty flag makes the next Refresh rebuild.
void PhysicsWorld::Remove(Collider* c) {
  auto i = static_cast<std::size_t>(c->worldIndex_);
  if (c->worldIndex_ < 0 || i >= colliders_.size() || colliders_[i] != c) return;
  colliders_[i] = colliders_.back();
  colliders_[i]->worldIndex_ = static_cast<int32_t>(i);
  colliders_.pop_back();
  c->world_ = nullptr;
  c->worldIndex_ = -1;
  dirty_ = true;
}

// Zero and infinity pass as distances. `dir` is set on success alone, so (0, 0, 5) becomes (0, 0,
// 1) and hit distances come in world units.
bool PhysicsWorld::CleanRay(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& dir) {
  if (std::isnan(maxDistance) || maxDistance < 0 || !geom::IsFinite(origin) || !geom::IsFinite(direction))
    return false;
  float len = direction.magnitude();
  // Written as a negation so that a NaN length fails too; the second test catches finite
  // components whose length overflows.
  if (!(len > 1e-20f) || !std::isfinite(len)) return false;
  dir = direction / len;
  return true;
}

// Checks the members of the active kind alone. For a box the axes are included, since that is
// where a bad rotation shows up.
bool PhysicsWorld::IsUsable(const geom::Shape& s) {
  switch (s.kind) {
    case geom::Shape::Kind::Sphere:
      return geom::IsFinite(s.sphere.center) && std::isfinite(s.sphere.radius) && s.sphere.radius >= 0;
    case geom::Shape::Kind::Capsule:
      return geom::IsFinite(s.capsule.a) && geom::IsFinite(s.capsule.b) && std::isfinite(s.capsule.radius) &&
             s.capsule.radius >= 0;
    case geom::Shape::Kind::Box:
      return geom::IsFinite(s.box.center) && geom::IsFinite(s.box.half) && geom::IsFinite(s.box.axis[0]) &&
             geom::IsFinite(s.box.axis[1]) && geom::IsFinite(s.box.axis[2]);
  }
  return false;
}

// The tree's masks cover layers alone, so the enabled, trigger and active states are read here
// afresh for each candidate.
bool PhysicsWorld::Accepts(const Collider* c, int layerMask, bool triggers) const {
  if (!c->enabled() || c->destroyMarked() || (c->isTrigger && !triggers)) return false;
  const GameObject* go = c->gameObject();
  return go && go->activeInHierarchy() && !go->destroyMarked() && (layerMask & (1 << go->layer())) != 0;
}

void PhysicsWorld::Refresh() {
  Engine& e = Engine::Require();
  const int64_t frame = e.time.frameCount;
  if (!layerChanges_) layerChanges_ = &e.services.Get<LayerChanges>();
  // A layer change moves no box, so new masks are enough; when the world is dirty, Rebuild reads
  // the layers itself.
  if (!dirty_ && layerChanges_->count != seenLayerChanges_) RefreshLayers();
  seenLayerChanges_ = layerChanges_->count;
  // A new frame forces a look at the boxes even with no transform change, which finds those that
  // changed in some other way.
  if (!dirty_ && e.transformChanges == seenTransformChanges_ && frame == seenFrame_) return;
  bool rebuild = dirty_, moved = false;
  if (!rebuild) {
    // Which boxes moved or changed? Colliders without a box stay out of the tree until they get
    // one; one that gains or loses its box changes the tree's items, so the tree is built again.
    std::size_t leaf = 0;
    for (const Collider* c : colliders_) {
      geom::Aabb b;
      const bool has = c->QueryBounds(b);
      // leaves_ keeps the order of colliders_, so one index follows both. With colliders A, B, C
      // and leaves A, C, a B that gains a box meets leaf C, and the mismatch asks for a rebuild.
      if (has != (leaf < leaves_.size() && leaves_[leaf] == c)) {
        rebuild = true;
        break;
      }
      if (!has) continue;
      geom::Aabb& was = boxes_[leaf++];
      if (!(b.min == was.min) || !(b.max == was.max)) {
        was = b;
        moved = true;
      }
    }
    rebuild = rebuild || leaf != leaves_.size();
  }
  seenTransformChanges_ = e.transformChanges;
  seenFrame_ = frame;
  if (rebuild) {
    Rebuild();
  } else if (moved) {
    // The same colliders with moved boxes: the tree keeps its shape unless the moves spread it.
    if (!tree_.Refit(boxes_)) {
      Rebuild();
      return;
    }
    // Reach measures against this box, so it has to follow the moved colliders.
    worldBox_ = tree_.bounds();
    ++counters.treeRefits;
  }
}

void PhysicsWorld::RefreshLayers() {
  for (std::size_t i = 0; i < leaves_.size(); ++i) layers_[i] = LayerBit(leaves_[i]);
  tree_.SetMasks(layers_);
}

// The three arrays get their entries in the same turn, which keeps the indices aligned. A collider
// without bounds is skipped here but stays in colliders_, so Refresh can notice when it gains a
// box.
void PhysicsWorld::Rebuild() {
  leaves_.clear();
  boxes_.clear();
  layers_.clear();
  worldBox_ = geom::Aabb::Empty();
  for (Collider* c : colliders_) {
    geom::Aabb b;
    if (!c->QueryBounds(b)) continue;
    leaves_.push_back(c);
    boxes_.push_back(b);
    layers_.push_back(LayerBit(c));
    worldBox_.Grow(b);
  }
  tree_.Build(boxes_, layers_);
  dirty_ = false;
  ++counters.treeBuilds;
}

float PhysicsWorld::Reach(const geom::Shape& shape, float maxT) const {
  if (std::isfinite(maxT) || tree_.empty()) return tree_.empty() ? 0 : maxT;
  // Nothing lies beyond the world's box: an unbounded sweep ends where it leaves it.
  geom::Aabb sb = shape.bounds();
  // Largest gap on one axis between opposite sides of the two boxes. With a world of 0 to 10 and a
  // shape of -5.5 to -4.5 on each axis it is 15.5; times the square root of 3 for the diagonal,
  // plus 1 as margin, the reach is about 27.85.
  float far = 0;
  for (int i = 0; i < 3; ++i)
    far = std::max({far, std::fabs(worldBox_.max[i] - sb.min[i]), std::fabs(sb.max[i] - worldBox_.min[i])});
  return far * 1.7320509f + 1.0f;
}

// `limit` is shared with the tree: when the sink lowers it, the rest of the walk gets the shorter
// range. stack_ is one buffer used by all the walks, so a collider's shape test must not start
// another query on this world.
template <class Sink>
void PhysicsWorld::WalkRay(const Vector3& origin, const Vector3& dir, float maxT, int layerMask, bool triggers,
                           Sink&& sink) {
  ShapeQuery q = shapeQuery();
  tree_.WalkRay(origin, geom::Inverse(dir), maxT, Vector3(0, 0, 0), stack_, [&](int32_t i, float& limit) {
    Collider* c = leaves_[static_cast<std::size_t>(i)];
    if (!Accepts(c, layerMask, triggers)) return;
    ++counters.colliderTests;
    RaycastHit hit;
    if (!c->RaycastShape(origin, dir, limit, q, hit)) return;
    // Set before the sink runs, as Before needs the collider's ID to settle equal distances.
    hit.colliderRef = c;
    sink(hit, limit);
  }, static_cast<uint32_t>(layerMask));
}

template <class Sink>
void PhysicsWorld::WalkSweep(const geom::Shape& shape, const Vector3& dir, float maxT, int layerMask, bool triggers,
                             Sink&& sink) {
  ShapeQuery q = shapeQuery();
  geom::Aabb sb = shape.bounds();
  // The walk follows the centre of the shape's box and gets its half size to allow for the width,
  // where WalkRay passes zero for a bare line. SweepShape then tests the shape itself.
  Vector3 half = (sb.max - sb.min) * 0.5f;
  tree_.WalkRay(sb.center(), geom::Inverse(dir), maxT, half, stack_, [&](int32_t i, float& limit) {
    Collider* c = leaves_[static_cast<std::size_t>(i)];
    if (!Accepts(c, layerMask, triggers)) return;
    ++counters.colliderTests;
    RaycastHit hit;
    if (!c->SweepShape(shape, dir, limit, q, hit)) return;
    hit.colliderRef = c;
    sink(hit, limit);
  }, static_cast<uint32_t>(layerMask));
}

template <class Sink>
void PhysicsWorld::WalkOverlap(const geom::Shape& shape, int layerMask, bool triggers, Sink&& sink) {
  ShapeQuery q = shapeQuery();
  tree_.WalkBox(shape.bounds(), stack_, [&](int32_t i) {
    Collider* c = leaves_[static_cast<std::size_t>(i)];
    if (!Accepts(c, layerMask, triggers)) return;
    ++counters.colliderTests;
    if (c->OverlapsShape(shape, q)) sink(c);
  }, static_cast<uint32_t>(layerMask));
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
  // A buffer of one slot makes this a nearest-hit search, since the limit drops with each better
  // hit. The comma expression below writes `hit` on success alone.
  RaycastHit best;
  return RaycastNonAlloc(origin, direction, std::span<RaycastHit>(&best, 1), maxDistance, layerMask, triggers) == 1 &&
         (hit = best, true);
}

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  ++counters.queries;
  Vector3 dir;
  // A refused query is counted but leaves before Refresh, so it costs no work on the tree.
  if (results.empty() || !CleanRay(origin, direction, maxDistance, dir)) return 0;
  Refresh();
  NearestHits hits{results};
  WalkRay(origin, dir, maxDistance, layerMask, HitsTriggers(triggers), [&](const RaycastHit& h, float& limit) {
    hits.Offer(h);
    limit = hits.Limit(maxDistance);
  });
  return hits.count;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction triggers) {
  ++counters.queries;
  std::vector<RaycastHit> out;
  Vector3 dir;
  if (!CleanRay(origin, direction, maxDistance, dir)) return out;
  Refresh();
  WalkRay(origin, dir, maxDistance, layerMask, HitsTriggers(triggers),
          [&](const RaycastHit& h, float&) { out.push_back(h); });
  std::sort(out.begin(), out.end(), Before);
  return out;
}

bool PhysicsWorld::Sweep(const geom::Shape& shape, const Vector3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction triggers) {
  RaycastHit best;
  return SweepNonAlloc(shape, direction, std::span<RaycastHit>(&best, 1), maxDistance, layerMask, triggers) == 1 &&
         (hit = best, true);
}

int PhysicsWorld::SweepNonAlloc(const geom::Shape& shape, const Vector3& direction, std::span<RaycastHit> results,
                                float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  ++counters.queries;
  Vector3 dir;
  if (results.empty() || !IsUsable(shape) || !CleanRay(shape.center(), direction, maxDistance, dir)) return 0;
  Refresh();
  // Taken after Refresh, as worldBox_ must be current. The limit below falls back to `reach`
  // rather than `maxDistance`, which may be infinite.
  const float reach = Reach(shape, maxDistance);
  NearestHits hits{results};
  WalkSweep(shape, dir, reach, layerMask, HitsTriggers(triggers), [&](const RaycastHit& h, float& limit) {
    hits.Offer(h);
    limit = hits.Limit(reach);
  });
  return hits.count;
}

std::vector<RaycastHit> PhysicsWorld::SweepAll(const geom::Shape& shape, const Vector3& direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
  ++counters.queries;
  std::vector<RaycastHit> out;
  Vector3 dir;
  if (!IsUsable(shape) || !CleanRay(shape.center(), direction, maxDistance, dir)) return out;
  Refresh();
  WalkSweep(shape, dir, Reach(shape, maxDistance), layerMask, HitsTriggers(triggers),
            [&](const RaycastHit& h, float&) { out.push_back(h); });
  std::sort(out.begin(), out.end(), Before);
  return out;
}

int PhysicsWorld::OverlapNonAlloc(const geom::Shape& shape, std::span<Collider*> results, int layerMask,
                                  QueryTriggerInteraction triggers) {
  ++counters.queries;
  if (results.empty() || !IsUsable(shape)) return 0;
  Refresh();
  int count = 0;
  WalkOverlap(shape, layerMask, HitsTriggers(triggers), [&](Collider* c) {
    auto n = static_cast<std::size_t>(count);
    auto before = [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); };
    // Keeps the lowest instance IDs in order, however the tree yields them. With 2 slots and IDs
    // 9, 4, 6 arriving, the buffer holds 9, then 4, 9, then 4, 6.
    if (n == results.size()) {
      if (!before(c, results[n - 1])) return;
      --n;
    } else {
      ++count;
    }
    while (n > 0 && before(c, results[n - 1])) {
      results[n] = results[n - 1];
      --n;
    }
    results[n] = c;
  });
  return count;
}

std::vector<Collider*> PhysicsWorld::OverlapAll(const geom::Shape& shape, int layerMask,
                                                QueryTriggerInteraction triggers) {
  ++counters.queries;
  std::vector<Collider*> out;
  if (!IsUsable(shape)) return out;
  Refresh();
  WalkOverlap(shape, layerMask, HitsTriggers(triggers), [&](Collider* c) { out.push_back(c); });
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return out;
}

bool PhysicsWorld::CheckOverlap(const geom::Shape& shape, int layerMask, QueryTriggerInteraction triggers) {
  Collider* any = nullptr;
  // One slot is enough for a yes or no, though the walk does not end at the first overlap.
  return OverlapNonAlloc(shape, std::span<Collider*>(&any, 1), layerMask, triggers) > 0;
}

}  // namespace engine

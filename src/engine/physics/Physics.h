/*
 * Declares a static facade over the running world; it holds no state of its own, so callers share
 * the same colliders and settings. Ray and shape casts move along a direction and answer with
 * RaycastHit or a bool, while overlaps and checks look at one place and answer with colliders or a
 * bool. The families share a pattern of trailing defaults, so layers and trigger handling can be
 * left out from the right.
 */
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

// The physics queries of the running engine's world (see PhysicsWorld for the rules).
class Physics {
 public:
  // In two's complement -1 has all 32 bits set, and bit n stands for layer n, so no layer is left
  // out.
  static constexpr int AllLayers = -1;
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  // Bit 2 is cleared and the rest are set: 1 << 2 is 4 and ~4 is -5, so an object on layer 2 fails
  // the mask test (4 & -5 is 0) and one on layer 3 passes (8 & -5 is 8).
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  // Accepted as a distance by rays and sweeps alike; sweeps replace it with a finite reach taken
  // from the world's box.
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  using QTI = QueryTriggerInteraction;
  // The default of each query below, which leaves the choice about triggers to the shared setting.
  static constexpr QTI kGlobal = QTI::UseGlobal;

  static bool queriesHitTriggers();
  static void set_queriesHitTriggers(bool on);
  static bool queriesHitBackfaces();
  static void set_queriesHitBackfaces(bool on);

  // False also covers refused input: a NaN or negative distance, a non-finite origin or direction,
  // or a direction of zero length.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                            QTI triggers = kGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  // An empty span gives 0 without a search. The caller owns the buffer, and the hits lie in it
  // nearest first.
  static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                             int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                             QTI triggers = kGlobal);

  // The radius may be 0; a negative one makes the cast return false.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                               QTI triggers = kGlobal);
  static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                std::span<RaycastHit> results, float maxDistance = kInfinity,
                                int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);

  // The orientation stands before the distance, so a call that sets a distance must also give a
  // rotation, if need be Quaternion::identity().
  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation = Quaternion::identity(), float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static std::vector<RaycastHit> BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction,
                                            const Quaternion& orientation = Quaternion::identity(),
                                            float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                                            QTI triggers = kGlobal);
  // Here the buffer comes before the orientation, as it does in OverlapBoxNonAlloc, because C++
  // wants parameters with defaults to stand last.
  static int BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             std::span<RaycastHit> results, const Quaternion& orientation = Quaternion::identity(),
                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                             QTI triggers = kGlobal);

  // The capsule is moved without being turned, so both points travel by the same offset.
  static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                          QTI triggers = kGlobal);
  static std::vector<RaycastHit> CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance = kInfinity,
                                                int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);
  static int CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                 std::span<RaycastHit> results, float maxDistance = kInfinity,
                                 int layerMask = DefaultRaycastLayers, QTI triggers = kGlobal);

  // Overlap queries take all layers by default, where casts and CheckSphere leave out layer 2.
  // Touching counts as overlap.
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                              QTI triggers = kGlobal);
  // Returns the number of slots filled, at most `results.size()`; slots past that number keep
  // their old content.
  static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask = AllLayers, QTI triggers = kGlobal);
  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Quaternion::identity(),
                                           int layerMask = AllLayers, QTI triggers = kGlobal);
  static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation = Quaternion::identity(), int layerMask = AllLayers,
                                QTI triggers = kGlobal);
  static std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                               int layerMask = AllLayers, QTI triggers = kGlobal);
  static int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Collider*> results, int layerMask = AllLayers, QTI triggers = kGlobal);
  // Uses the mask of the casts by default, so it can answer false where OverlapSphere with the
  // same sphere returns a collider on layer 2.
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                          QTI triggers = kGlobal);
};

}  // namespace engine

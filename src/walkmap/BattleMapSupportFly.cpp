#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/WalkGeometry.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

const Vector3 kUp(0, 1, 0);

constexpr float kLevelStep = 10;        // height between cruise levels
constexpr int kLevels = 11;             // cruise levels tried
constexpr int kFirstClimb = 1;          // climb angles 1, 11, ... 91 degrees
constexpr int kLastClimb = 91;
constexpr int kSteepestClimb = 89;      // a blocked climb steeper than this fails the search
constexpr int kAngleStep = 10;
constexpr int kMinDescent = 45;         // the first descent angle is at least 40 (45 truncated to tens)
constexpr int kLastDescent = 140;       // measured from the reverse direction
constexpr float kSameStartSqr = 0.01f;  // a climb end this close to the start is the start

// dir turned upward by deg degrees about the horizontal axis dir x up.
Vector3 Raised(Vector3 dir, int deg) {
  const float r = static_cast<float>(deg) * Mathf::Deg2Rad;
  return dir * std::cos(r) + kUp * std::sin(r);
}

}  // namespace

bool BattleMapSupport::SphereHits(Vector3 from, Vector3 dir, float length, float radius) {
  ++casts_;
  return engine::Physics::SphereCastNonAlloc(from, radius, dir, HitArray, length, GroundMask()) > 0;
}

bool BattleMapSupport::FlyFindPath(Vector3 start, Vector2 end, float fRadius, std::optional<std::vector<Vector3>>& list) {
  const Vector2 startGround(start.x, start.z);
  if (IsPosOutRange(startGround, end)) return false;
  const Vector3 e = GetHeightLowest(end) + Vector3(0, m_fFlyDownHeightOffset, 0);

  std::vector<Vector3> straight;
  if (IsDirectReackTarget(start, e, fRadius, straight)) {
    list = std::move(straight);
    return true;
  }

  // The walking path, on the lowest ground: the answer whenever the flight is refused.
  const std::optional<Route> walkPath = FindPath(startGround, end);
  if (walkPath) {
    if (!list) list.emplace();
    list->clear();
    for (const Vector2& p : *walkPath) list->push_back(GetHeightLowest(p));
  } else {
    list.reset();
  }

  // Start and target above one ground point have no cruise direction; the straight line above
  // was the only flight there is.
  if (WalkGeometry::Unit(end - startGround) == Vector2(0, 0)) return false;

  const float h0 = std::max(start.y, e.y);
  float h = h0;
  Vector3 a, b;
  bool levelFound = false;
  for (int i = 0; i < kLevels && !levelFound; ++i) {
    h = h0 + kLevelStep * static_cast<float>(i);
    a = Vector3(start.x, h, start.z);
    b = Vector3(end.x, h, end.y);
    const Vector3 ab = b - a;
    levelFound = !SphereHits(a, ab.normalized(), ab.magnitude(), fRadius);
  }
  if (!levelFound) return false;

  const float l = (b - a).magnitude();
  const Vector3 t = (b - a).normalized();
  const Vector3 m = (a + b) * 0.5f;
  const float elevation = Mathf::Acos(0.5f * l / (m - e).magnitude()) * Mathf::Rad2Deg;

  // Climb from the start to height h.
  Vector3 s = start;
  const float climb = h - start.y;
  const float climbLimit = std::sqrt(l * l + climb * climb);
  for (int k = kFirstClimb; k <= kLastClimb; k += kAngleStep) {
    const Vector3 d = Raised(t, k);
    const float len = climb / std::sin(static_cast<float>(k) * Mathf::Deg2Rad);
    if (SphereHits(start, d, len, fRadius)) {
      if (k > kSteepestClimb) return false;
      continue;
    }
    s = start + d * len;
    if (climbLimit >= len) break;
  }

  // Descent from height h to the end point, searched from the end back up.
  Vector3 e2 = e;
  const float descent = h - e.y;
  const float descentLimit = std::sqrt(l * l + descent * descent);
  const int firstDescent = kAngleStep * static_cast<int>(std::max(static_cast<float>(kMinDescent), elevation) * 0.1f);
  for (int k = firstDescent; k <= kLastDescent; k += kAngleStep) {
    const Vector3 d2 = Raised(t * -1.0f, k);
    const float len2 = descent / std::sin(static_cast<float>(k) * Mathf::Deg2Rad);
    if (!SphereHits(e, d2, len2, fRadius)) {
      e2 = e + d2 * len2;
      break;
    }
    if (k == kLastDescent && descentLimit >= len2) return false;
  }

  const float fly = (s - start).magnitude() + (s - e2).magnitude() + (e2 - e).magnitude();
  float walk = std::numeric_limits<float>::max();
  if (walkPath && !walkPath->empty()) {
    walk = std::abs(start.y - (*list)[0].y);
    for (std::size_t k = 1; k < walkPath->size(); ++k) walk += ((*walkPath)[k] - (*walkPath)[k - 1]).magnitude();
  }
  if (fly >= walk) return false;

  if (!list) list.emplace();
  list->clear();
  list->push_back(start);
  if ((start - s).sqrMagnitude() >= kSameStartSqr) list->push_back(s);
  list->push_back(e2);
  list->push_back(e);
  return true;
}

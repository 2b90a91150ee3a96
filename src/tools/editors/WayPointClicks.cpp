/*
 * Turns mouse releases into way-point graph edits. Hits on markers pass through MarkerId, so names
 * of other objects never reach the graph. The class holds only the last right press and the chosen
 * first link end; the points belong to the graph, which must outlive it.
 */
#include "tools/editors/WayPointClicks.h"

#include <charconv>

namespace editors {

std::optional<int> WayPointClicks::MarkerId(const std::optional<std::string>& name) const {
  if (!name || name->empty()) return std::nullopt;
  int id = 0;
  const char* end = name->data() + name->size();
  const auto r = std::from_chars(name->data(), end, id);
  if (r.ec != std::errc{} || r.ptr != end || !graph_.IsRegistered(id)) return std::nullopt;
  return id;
}

std::optional<int> WayPointClicks::LeftReleased(std::optional<engine::Vector2> groundHit) {
  if (!groundHit) return std::nullopt;
  return graph_.PlaceWayPoint(*groundHit);
}

std::optional<int> WayPointClicks::RightReleased(float gameTime, const std::optional<std::string>& hitName) {
  // Needs RightPressed first: pressed at 10.0, a release at 10.3 deletes, one at 10.5 does not.
  if (gameTime - clickTime_ >= kShortClick) return std::nullopt;  // a camera drag
  const auto id = MarkerId(hitName);
  if (!id || !graph_.DeleteWayPoint(*id)) return std::nullopt;
  return id;
}

void WayPointClicks::MiddleReleased(const std::optional<std::string>& hitName) {
  if (const auto id = MarkerId(hitName)) graph_.RemoveWayPointLines(*id);
}

void WayPointClicks::LinkClick(const std::optional<std::string>& hitName) {
  if (!hitName) {
    clickFirst_ = -1;
    return;
  }
  const auto id = MarkerId(hitName);
  if (!id) return;  // not a registered marker: the choice stays
  if (clickFirst_ < 0) {
    clickFirst_ = *id;
    return;
  }
  // Clicking the same marker twice keeps it chosen instead of linking it to itself.
  if (*id == clickFirst_) return;
  graph_.AddWayPointLines(clickFirst_, *id);
  clickFirst_ = -1;
}

}  // namespace editors

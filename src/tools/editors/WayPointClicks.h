#pragma once

#include <optional>
#include <string>

#include "engine/math/Vector2.h"
#include "tools/editors/WayPointGraph.h"

// The obstacle editor's way-point clicks. In the way-point mode a left release places a point, a
// short right click (under 0.4 s of game time) deletes the marker hit, a middle release unlinks
// it; a longer right press is a camera drag. In the link mode two left releases on markers link
// them; a release on nothing drops the chosen first end. A hit is given by the name of the object
// hit: a marker is named by its id in decimal.
namespace editors {

class WayPointClicks {
 public:
  static constexpr float kShortClick = 0.4f;

  explicit WayPointClicks(WayPointGraph& graph) : graph_(graph) {}

  // Way-point mode. A left release on the ground gives the id placed (nothing past the id limit);
  // a short right click gives the id deleted.
  std::optional<int> LeftReleased(std::optional<engine::Vector2> groundHit);
  void RightPressed(float gameTime) { clickTime_ = gameTime; }
  std::optional<int> RightReleased(float gameTime, const std::optional<std::string>& hitName);
  void MiddleReleased(const std::optional<std::string>& hitName);

  // Link mode: a left release that hit the named object, or nothing.
  void LinkClick(const std::optional<std::string>& hitName);

  // The chosen first end of a link (its marker shows red), -1 for none. It may name a marker that
  // has gone since it was chosen.
  int ClickFirst() const { return clickFirst_; }

  // The registered id an object name stands for.
  std::optional<int> MarkerId(const std::optional<std::string>& name) const;

 private:
  WayPointGraph& graph_;
  float clickTime_ = 0;
  int clickFirst_ = -1;
};

}  // namespace editors

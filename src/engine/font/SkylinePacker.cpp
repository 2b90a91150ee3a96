/*
 * Packs rectangles by remembering only the upper outline of the filled area, as segments running
 * left to right across the full width. Insert asks Find for the lowest place, in one or both
 * orientations, and Place raises the outline there. Gaps left beneath a raised segment are not
 * used again until Reset.
 */
#include "engine/font/SkylinePacker.h"

#include <algorithm>

namespace engine {

void SkylinePacker::Reset(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  usedArea_ = 0;
  skyline_.clear();
  if (width_ > 0) skyline_.push_back({0, 0, width_});
}

// The rect starts at the segment's left edge and rests on the highest segment under it: over
// widths 10 and 10 at heights 0 and 5, a width of 15 gets y = 5.
bool SkylinePacker::FitAt(std::size_t index, int width, int height, int& y) const {
  const int x = skyline_[index].x;
  if (x + width > width_) return false;
  int top = 0;
  int left = width;
  for (std::size_t i = index; left > 0 && i < skyline_.size(); ++i) {
    top = std::max(top, skyline_[i].y);
    if (top + height > height_) return false;
    left -= skyline_[i].width;
  }
  y = top;
  return true;
}

bool SkylinePacker::Better(const Spot& a, const Spot& b) {
  if (!b.found) return a.found;
  if (!a.found) return false;
  if (a.top != b.top) return a.top < b.top;
  return a.segmentWidth < b.segmentWidth;
}

SkylinePacker::Spot SkylinePacker::Find(int width, int height) const {
  Spot best;
  for (std::size_t i = 0; i < skyline_.size(); ++i) {
    int y = 0;
    if (!FitAt(i, width, height, y)) continue;
    Spot s{true, i, y, y + height, skyline_[i].width};
    // A full tie does not replace the earlier spot, so the leftmost wins.
    if (Better(s, best)) best = s;
  }
  return best;
}

bool SkylinePacker::Insert(int width, int height, bool allowTurned, PackedRect& out) {
  if (width <= 0 || height <= 0) return false;
  Spot spot = Find(width, height);
  bool turned = false;
  if (allowTurned && width != height) {
    Spot t = Find(height, width);
    if (t.found && (!spot.found || t.top < spot.top)) {
      spot = t;
      turned = true;
    }
  }
  if (!spot.found) return false;
  const int w = turned ? height : width, h = turned ? width : height;
  const int x = skyline_[spot.index].x;
  Place(spot.index, x, spot.y, w, h);
  out = {x, spot.y, w, h, turned};
  usedArea_ += static_cast<long long>(w) * h;
  return true;
}

void SkylinePacker::Place(std::size_t index, int x, int y, int width, int height) {
  // Placing 30x10 on one segment of width 100 inserts {0, 10, 30} and cuts the old one to {30, 0,
  // 70}, keeping the list sorted and without overlaps.
  skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(index), Segment{x, y + height, width});
  // Segments now under the new one shrink from the left or go.
  for (std::size_t i = index + 1; i < skyline_.size();) {
    Segment& s = skyline_[i];
    const int coveredTo = x + width;
    if (s.x >= coveredTo) break;
    const int cut = coveredTo - s.x;
    if (cut >= s.width) {
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    s.x += cut;
    s.width -= cut;
    break;
  }
  // Neighbours at the same height become one segment.
  for (std::size_t i = 0; i + 1 < skyline_.size();) {
    // The index stays after a merge, so a third segment of equal height joins too.
    if (skyline_[i].y == skyline_[i + 1].y) {
      skyline_[i].width += skyline_[i + 1].width;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      ++i;
    }
  }
}

}  // namespace engine

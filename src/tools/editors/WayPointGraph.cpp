/*
 * Holds the editable way-point graph and converts it to and from the walk map's form. Points sit
 * in an ordered map by id and links in a list of texts, so most link work goes through LinkText
 * and ParseLink. Ids may have gaps after deletions, while the saved form is a dense list whose
 * links refer to positions, so saving renumbers.
 */
#include "tools/editors/WayPointGraph.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "engine/log/Log.h"

namespace editors {

std::string WayPointGraph::LinkText(int first, int second) {
  return std::to_string(first) + "," + std::to_string(second);
}

std::optional<std::pair<int, int>> WayPointGraph::ParseLink(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  int a = 0, b = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto ra = std::from_chars(begin, begin + comma, a);
  auto rb = std::from_chars(begin + comma + 1, end, b);
  // Both numbers must fill their side of the comma exactly, so "3, 4" and "3,4,5" are refused.
  if (ra.ec != std::errc{} || ra.ptr != begin + comma || rb.ec != std::errc{} || rb.ptr != end) return std::nullopt;
  return std::pair{a, b};
}

std::optional<int> WayPointGraph::PlaceWayPoint(engine::Vector2 ground) {
  if (maxKey_ > kMaxId) {
    engine::LogError("way point refused: id " + std::to_string(maxKey_) +
                     " is past the walk map's 16-bit numbering (" + std::to_string(kMaxId) + ")");
    return std::nullopt;
  }
  const int id = maxKey_;
  points_[id] = ground;
  // Must follow the registration, as links need both ends registered. For id 1 in a fresh graph,
  // id 0 is absent and no link is made.
  AddWayPointLines(id - 1, id);
  ++maxKey_;
  return id;
}

bool WayPointGraph::DeleteWayPoint(int id) {
  if (!IsRegistered(id)) return false;
  // Links go first: RemoveWayPointLines does nothing for an id that is no longer registered.
  RemoveWayPointLines(id);
  points_.erase(id);
  return true;
}

void WayPointGraph::AddWayPointLines(int first, int second) {
  if (!IsRegistered(first) || !IsRegistered(second)) return;
  const std::string forward = LinkText(first, second), backward = LinkText(second, first);
  if (std::find(lines_.begin(), lines_.end(), forward) != lines_.end()) return;
  if (std::find(lines_.begin(), lines_.end(), backward) != lines_.end()) return;
  lines_.push_back(forward);
}

void WayPointGraph::RemoveWayPointLines(int key) {
  if (!IsRegistered(key)) return;
  // Walks backwards so that an erase shifts only entries already visited.
  for (size_t i = lines_.size(); i-- > 0;) {
    const auto ends = ParseLink(lines_[i]);
    if (ends && (ends->first == key || ends->second == key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void WayPointGraph::Replace(std::map<int, engine::Vector2> points, std::vector<std::string> lines) {
  points_ = std::move(points);
  lines_ = std::move(lines);
  // Ids 3 and 7 give 8 as the next one.
  maxKey_ = points_.empty() ? 1 : points_.rbegin()->first + 1;
}

void WayPointGraph::SaveWayPoint(SceneData& data) const {
  data.WayPoints = {};
  data.WayLines = {};
  std::unordered_map<int, uint16_t> number;
  for (const auto& [id, ground] : points_) {
    // The size before the push is the point's new index: ids 2, 5 and 9 become 0, 1 and 2, and the
    // link "5,9" is saved as (1, 2).
    number[id] = static_cast<uint16_t>(data.WayPoints.size());
    data.WayPoints.push_back(ground);
  }
  for (const std::string& line : lines_) {
    const auto ends = ParseLink(line);
    if (!ends) continue;
    const auto a = number.find(ends->first), b = number.find(ends->second);
    // Replace takes link texts unchecked, so one naming an absent point is dropped here.
    if (a == number.end() || b == number.end()) continue;
    data.WayLines.emplace_back(a->second, b->second);
  }
}

void WayPointGraph::LoadWayPoint(const SceneData& data) {
  maxKey_ = static_cast<int>(data.WayPoints.size());
  points_.clear();
  for (size_t i = 0; i < data.WayPoints.size(); ++i) points_[static_cast<int>(i)] = data.WayPoints[i];
  lines_.clear();
  for (const auto& [a, b] : data.WayLines) lines_.push_back(LinkText(a, b));
}

}  // namespace editors

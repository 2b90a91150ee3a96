#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "walkmap/SceneData.h"

// The obstacle editor's way points: ids with their ground-plane positions and undirected links,
// each kept as the text "a,b". Placed points take the next id (a fresh graph numbers them 1, 2,
// 3, ...); a deleted id is never given again. The registry iterates in ascending id order, which
// is the numbering SaveWayPoint writes.
namespace editors {

class WayPointGraph {
 public:
  // The walk map numbers way points with 16 bits: ids above this are refused.
  static constexpr int kMaxId = 65535;

  // Registers a way point at `ground` under the next id and links it to the previous id when that
  // one is still registered. Returns the id, or nothing (with an error in the log) past kMaxId.
  std::optional<int> PlaceWayPoint(engine::Vector2 ground);
  // Removes the way point and every link naming it. Returns whether it was registered.
  bool DeleteWayPoint(int id);

  // Appends the link (first, second) unless an end is unregistered or the link exists either way.
  void AddWayPointLines(int first, int second);
  // Removes every link naming `key` at either end; the way point stays.
  void RemoveWayPointLines(int key);

  // Replaces the walk map's way points and links by this graph, renumbered 0..n-1.
  void SaveWayPoint(SceneData& data) const;
  // Replaces this graph by the walk map's: ids 0..n-1, the next id n.
  void LoadWayPoint(const SceneData& data);

  // Replaces this graph by the given points and link texts; the next id is one past the greatest.
  void Replace(std::map<int, engine::Vector2> points, std::vector<std::string> lines);

  bool IsRegistered(int id) const { return points_.count(id) != 0; }
  const std::map<int, engine::Vector2>& Points() const { return points_; }
  std::map<int, engine::Vector2>& MutablePoints() { return points_; }  // markers moved by hand
  const std::vector<std::string>& Lines() const { return lines_; }
  int MaxKey() const { return maxKey_; }

  static std::string LinkText(int first, int second);
  // The two ids of a link text; nothing when it is not "<int>,<int>".
  static std::optional<std::pair<int, int>> ParseLink(const std::string& text);

 private:
  std::map<int, engine::Vector2> points_;
  std::vector<std::string> lines_;
  int maxKey_ = 1;
};

}  // namespace editors

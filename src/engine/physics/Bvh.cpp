#include "engine/physics/Bvh.h"

#include <algorithm>
#include <numeric>

namespace engine {

namespace {
constexpr int32_t kLeafSize = 4;
}

void Bvh::Build(std::span<const geom::Aabb> boxes) {
  nodes_.clear();
  items_.resize(boxes.size());
  std::iota(items_.begin(), items_.end(), 0);
  if (boxes.empty()) return;
  std::vector<Vector3> centers(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) centers[i] = boxes[i].center();
  nodes_.reserve(boxes.size() / 2 + 1);
  BuildRange(boxes, centers, 0, static_cast<int32_t>(boxes.size()));
}

int32_t Bvh::BuildRange(std::span<const geom::Aabb> boxes, std::vector<Vector3>& centers, int32_t first,
                        int32_t count) {
  const auto index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  geom::Aabb box = geom::Aabb::Empty(), spread = geom::Aabb::Empty();
  for (int32_t i = first; i < first + count; ++i) {
    const auto item = static_cast<std::size_t>(items_[static_cast<std::size_t>(i)]);
    box.Grow(boxes[item]);
    spread.Grow(centers[item]);
  }
  nodes_[static_cast<std::size_t>(index)].box = box;
  Vector3 extent = spread.max - spread.min;
  if (count <= kLeafSize || !(extent.x > 0 || extent.y > 0 || extent.z > 0)) {
    nodes_[static_cast<std::size_t>(index)].first = first;
    nodes_[static_cast<std::size_t>(index)].count = count;
    return index;
  }
  int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
  int32_t half = count / 2;
  auto begin = items_.begin() + first;
  std::nth_element(begin, begin + half, begin + count, [&](int32_t a, int32_t b) {
    return centers[static_cast<std::size_t>(a)][axis] < centers[static_cast<std::size_t>(b)][axis];
  });
  BuildRange(boxes, centers, first, half);
  int32_t right = BuildRange(boxes, centers, first + half, count - half);
  nodes_[static_cast<std::size_t>(index)].right = right;
  return index;
}

}  // namespace engine

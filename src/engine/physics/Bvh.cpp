/*
 * Builds the tree and keeps it current while items move. Build reorders items_ so that a leaf owns
 * one contiguous run, and appends nodes parent first; SetMasks and Refit depend on that order to
 * work from the back without recursion. A caller refits after movement and builds again when Refit
 * returns false.
 */
#include "engine/physics/Bvh.h"

#include <algorithm>
#include <numeric>

namespace engine {

namespace {

constexpr int32_t kLeafSize = 4;
// A refit that grows the nodes' summed area past this factor of the built tree's asks for a build.
constexpr float kRefitGrowthLimit = 2;
// So does the refit after this many.
constexpr int kRefitsPerBuild = 30;

float SurfaceArea(const geom::Aabb& b) {
  const Vector3 d = b.max - b.min;
  return 2 * (d.x * d.y + d.y * d.z + d.z * d.x);
}

}  // namespace

void Bvh::Build(std::span<const geom::Aabb> boxes, std::span<const uint32_t> masks) {
  nodes_.clear();
  items_.resize(boxes.size());
  std::iota(items_.begin(), items_.end(), 0);
  builtArea_ = 0;
  refits_ = 0;
  if (boxes.empty()) return;
  std::vector<Vector3> centers(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) centers[i] = boxes[i].center();
  nodes_.reserve(boxes.size() / 2 + 1);
  BuildRange(boxes, centers, 0, static_cast<int32_t>(boxes.size()));
  // The sum over all nodes, inner ones included, is what Refit measures against: with 100 here, a
  // refit that sums to 201 is refused.
  for (const Node& n : nodes_) builtArea_ += SurfaceArea(n.box);
  // Without one mask per item, the nodes keep their default of all bits set.
  if (masks.size() == boxes.size()) SetMasks(masks);
}

void Bvh::SetMasks(std::span<const uint32_t> masks) {
  if (masks.size() != items_.size()) return;
  // Children lie after their parent: one pass from the back sets every child first.
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    Node& n = nodes_[i];
    uint32_t mask = 0;
    if (n.right < 0) {
      for (int32_t k = n.first; k < n.first + n.count; ++k)
        mask |= masks[static_cast<std::size_t>(items_[static_cast<std::size_t>(k)])];
    } else {
      mask = nodes_[i + 1].mask | nodes_[static_cast<std::size_t>(n.right)].mask;
    }
    n.mask = mask;
  }
}

bool Bvh::Refit(std::span<const geom::Aabb> boxes) {
  if (boxes.size() != items_.size() || refits_ >= kRefitsPerBuild) return false;
  // Children lie after their parent, so one pass from the back fits every child first.
  refitted_.resize(nodes_.size());
  float area = 0;
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    geom::Aabb box = geom::Aabb::Empty();
    if (n.right < 0) {
      for (int32_t k = n.first; k < n.first + n.count; ++k)
        box.Grow(boxes[static_cast<std::size_t>(items_[static_cast<std::size_t>(k)])]);
    } else {
      box.Grow(refitted_[i + 1]);
      box.Grow(refitted_[static_cast<std::size_t>(n.right)]);
    }
    area += SurfaceArea(box);
    // The new boxes go to scratch space because the verdict needs the whole sum, and nodes_ must
    // be untouched if it is a refusal.
    refitted_[i] = box;
  }
  if (area > kRefitGrowthLimit * builtArea_) return false;
  for (std::size_t i = 0; i < nodes_.size(); ++i) nodes_[i].box = refitted_[i];
  ++refits_;
  return true;
}

int32_t Bvh::BuildRange(std::span<const geom::Aabb> boxes, std::vector<Vector3>& centers, int32_t first,
                        int32_t count) {
  // The node is addressed by index because the recursive calls append to nodes_ and may reallocate
  // it, which would invalidate a reference held across them.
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
  // Items whose centers all coincide cannot be told apart by position, so they stay in one leaf
  // even beyond kLeafSize.
  if (count <= kLeafSize || !(extent.x > 0 || extent.y > 0 || extent.z > 0)) {
    nodes_[static_cast<std::size_t>(index)].first = first;
    nodes_[static_cast<std::size_t>(index)].count = count;
    return index;
  }
  int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
  int32_t half = count / 2;
  auto begin = items_.begin() + first;
  // Partitions around the median without a full sort: five items give two on the left and three on
  // the right. The split is by count, so neither side is empty even when many centers tie.
  std::nth_element(begin, begin + half, begin + count, [&](int32_t a, int32_t b) {
    return centers[static_cast<std::size_t>(a)][axis] < centers[static_cast<std::size_t>(b)][axis];
  });
  // The left half must be built first, so that its root lands at index + 1, where SetMasks, Refit
  // and the walks look for it.
  BuildRange(boxes, centers, first, half);
  int32_t right = BuildRange(boxes, centers, first + half, count - half);
  nodes_[static_cast<std::size_t>(index)].right = right;
  return index;
}

}  // namespace engine

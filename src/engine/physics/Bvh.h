#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/Geometry.h"

namespace engine {

// A bounding-volume tree over boxes, built top-down by median splits on the longest axis. Nodes
// lie depth first: a node's left child follows it, `right` names the other. Walks take the
// caller's stack, so that they allocate nothing once it has grown.
//
// Each item may carry a mask (a physics collider: its layer's bit); a node holds the union of
// its items' masks, and a walk with a mask skips the nodes that share no bit with it.
class Bvh {
 public:
  // No masks: every item matches every walk.
  void Build(std::span<const geom::Aabb> boxes, std::span<const uint32_t> masks = {});
  // New masks for the same items as built, by index; the boxes stay.
  void SetMasks(std::span<const uint32_t> masks);
  // Keeps the tree's shape and fits every node to the items' new boxes (the same items as built,
  // by index). False, with the tree left as it was, once the items have likely moved too far
  // from where they were split, so that the caller builds the tree again: when the nodes' summed
  // surface area (what a walk is likely to visit) would grow past twice the built tree's, or
  // after 30 refits (one second of frames), since a large box such as a terrain's can hide the
  // growth of the small ones from the sum.
  bool Refit(std::span<const geom::Aabb> boxes);
  bool empty() const { return nodes_.empty(); }
  std::size_t size() const { return items_.size(); }
  // The box around every item; empty for an empty tree.
  geom::Aabb bounds() const { return nodes_.empty() ? geom::Aabb::Empty() : nodes_.front().box; }

  // Calls visit(item, maxT&) for every item whose box, grown by `grow` on each side, the ray
  // (origin, 1/dir) meets within maxT, and whose node's mask shares a bit with `mask`; the
  // visitor may shorten maxT to prune the rest. Items of a node that passes are all visited,
  // whatever their own masks.
  template <class Visit>
  void WalkRay(const Vector3& origin, const Vector3& invDir, float maxT, const Vector3& grow,
               std::vector<int32_t>& stack, Visit&& visit, uint32_t mask = ~0u) const;
  // Calls visit(item) for every item whose box overlaps `box`, pruned by `mask` as above.
  template <class Visit>
  void WalkBox(const geom::Aabb& box, std::vector<int32_t>& stack, Visit&& visit, uint32_t mask = ~0u) const;

 private:
  struct Node {
    geom::Aabb box;
    int32_t right = -1;  // -1: a leaf
    int32_t first = 0, count = 0;
    uint32_t mask = ~0u;  // the union of the items' masks
  };
  int32_t BuildRange(std::span<const geom::Aabb> boxes, std::vector<Vector3>& centers, int32_t first, int32_t count);

  std::vector<Node> nodes_;
  std::vector<int32_t> items_;
  std::vector<geom::Aabb> refitted_;  // Refit's scratch, kept
  float builtArea_ = 0;  // the nodes' summed surface area when built
  int refits_ = 0;       // since the build
};

template <class Visit>
void Bvh::WalkRay(const Vector3& origin, const Vector3& invDir, float maxT, const Vector3& grow,
                  std::vector<int32_t>& stack, Visit&& visit, uint32_t mask) const {
  if (nodes_.empty()) return;
  const std::size_t base = stack.size();
  stack.push_back(0);
  while (stack.size() > base) {
    int32_t index = stack.back();
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    stack.pop_back();
    if (!(n.mask & mask)) continue;
    float t0, t1;
    const geom::Aabb box{n.box.min - grow, n.box.max + grow};
    if (!box.Slab(origin, invDir, maxT, t0, t1)) continue;
    if (n.right < 0) {
      for (int32_t i = n.first; i < n.first + n.count; ++i) visit(items_[static_cast<std::size_t>(i)], maxT);
      continue;
    }
    stack.push_back(n.right);
    stack.push_back(index + 1);
  }
}

template <class Visit>
void Bvh::WalkBox(const geom::Aabb& box, std::vector<int32_t>& stack, Visit&& visit, uint32_t mask) const {
  if (nodes_.empty()) return;
  const std::size_t base = stack.size();
  stack.push_back(0);
  while (stack.size() > base) {
    int32_t index = stack.back();
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    stack.pop_back();
    if (!(n.mask & mask) || !n.box.Overlaps(box)) continue;
    if (n.right < 0) {
      for (int32_t i = n.first; i < n.first + n.count; ++i) visit(items_[static_cast<std::size_t>(i)]);
      continue;
    }
    stack.push_back(n.right);
    stack.push_back(index + 1);
  }
}

}  // namespace engine

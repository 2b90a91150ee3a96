#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "engine/physics/Bvh.h"
#include "engine/physics/Sweep.h"
#include "engine/sys/Random.h"

using namespace engine;

namespace {

geom::Aabb Cube(const Vector3& c, float half) { return {c - Vector3(half, half, half), c + Vector3(half, half, half)}; }

// The items a vertical ray down through (x, z) meets, and those a box overlaps, in item order:
// the tree offers the items of the leaves it reaches, and each item's own box decides, as a
// world's narrow phase does.
std::vector<int32_t> Down(const Bvh& tree, std::span<const geom::Aabb> boxes, float x, float z,
                          std::vector<int32_t>& stack) {
  std::vector<int32_t> met;
  tree.WalkRay(Vector3(x, 100, z), geom::Inverse(Vector3(0, -1, 0)), 200, Vector3(0, 0, 0), stack,
               [&](int32_t i, float&) {
                 const geom::Aabb& b = boxes[static_cast<std::size_t>(i)];
                 if (b.min.x <= x && x <= b.max.x && b.min.z <= z && z <= b.max.z) met.push_back(i);
               });
  std::sort(met.begin(), met.end());
  return met;
}
std::vector<int32_t> Inside(const Bvh& tree, std::span<const geom::Aabb> boxes, const geom::Aabb& box,
                            std::vector<int32_t>& stack) {
  std::vector<int32_t> met;
  tree.WalkBox(box, stack, [&](int32_t i) {
    if (boxes[static_cast<std::size_t>(i)].Overlaps(box)) met.push_back(i);
  });
  std::sort(met.begin(), met.end());
  return met;
}

// A crowd of small boxes on a ground box, walking a step at a time: after every refit the tree
// finds what a tree built from the same boxes finds.
TEST(BvhTest, ARefittedTreeFindsWhatAFreshTreeFinds) {
  RandomGenerator random(7);
  std::vector<geom::Aabb> boxes{{Vector3(0, -1, 0), Vector3(40, 0, 40)}};
  std::vector<Vector3> at, step;
  for (int i = 0; i < 200; ++i) {
    at.emplace_back(random.Range(1.0f, 39.0f), 0.5f, random.Range(1.0f, 39.0f));
    step.emplace_back(random.Range(-0.2f, 0.2f), 0, random.Range(-0.2f, 0.2f));
    boxes.push_back(Cube(at.back(), 0.5f));
  }
  Bvh tree;
  tree.Build(boxes);
  std::vector<int32_t> stack;
  int refits = 0;
  for (int frame = 0; frame < 60; ++frame) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      at[i] = at[i] + step[i];
      boxes[i + 1] = Cube(at[i], 0.5f);
    }
    if (tree.Refit(boxes)) {
      ++refits;
    } else {
      tree.Build(boxes);
    }
    Bvh fresh;
    fresh.Build(boxes);
    for (float x = 0.25f; x < 40; x += 3.1f)
      for (float z = 0.25f; z < 40; z += 2.7f) {
        ASSERT_EQ(Down(tree, boxes, x, z, stack), Down(fresh, boxes, x, z, stack))
            << "frame " << frame << " at " << x << ", " << z;
        const geom::Aabb probe = Cube(Vector3(x, 0.5f, z), 1.5f);
        ASSERT_EQ(Inside(tree, boxes, probe, stack), Inside(fresh, boxes, probe, stack)) << "frame " << frame;
      }
  }
  EXPECT_GE(refits, 50) << "steps this small keep the tree's shape for a while";
  EXPECT_LT(refits, 60) << "and a tree refitted 30 times is built again";
}

// Cases of moves: what the tree does with them and what it finds afterwards.
TEST(BvhTest, MovesFarFromTheSplitsAskForABuild) {
  struct Case {
    const char* what;
    Vector3 to;  // where the first of four boxes in a row goes
    bool refits;
  };
  const Case cases[] = {
      {"a move within the row", {0.5f, 0, 0}, true},
      {"a move toward its neighbour", {1, 0, 0}, true},
      {"a move far out of the row", {200, 0, 0}, false},
  };
  for (const Case& c : cases) {
    std::vector<geom::Aabb> boxes;
    for (int i = 0; i < 4; ++i) boxes.push_back(Cube(Vector3(static_cast<float>(i) * 2, 0, 0), 0.5f));
    Bvh tree;
    tree.Build(boxes);
    boxes[0] = Cube(c.to, 0.5f);
    EXPECT_EQ(tree.Refit(boxes), c.refits) << c.what;
    if (!c.refits) tree.Build(boxes);
    std::vector<int32_t> stack;
    EXPECT_EQ(Down(tree, boxes, c.to.x, c.to.z, stack), std::vector<int32_t>{0}) << c.what;
    EXPECT_EQ(tree.bounds().min.x, std::min(c.to.x, 2.0f) - 0.5f) << c.what;
  }
  Bvh tree;
  EXPECT_TRUE(tree.Refit({})) << "an empty tree stays empty";
  tree.Build(std::vector<geom::Aabb>{Cube(Vector3(0, 0, 0), 1)});
  EXPECT_FALSE(tree.Refit({})) << "other items than built";
}

}  // namespace

/*
 * Checks where a SkylinePacker puts rectangles and when it refuses them. A table of short
 * sequences pins exact positions, a long pseudo-random run checks that results stay in bounds and
 * apart, and a last test covers reuse after a reset. Each insertion depends on those before it, so
 * the order of steps matters.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/font/SkylinePacker.h"

using namespace engine;

namespace {

// Edges that merely touch don't overlap: a rect at x 0 of width 4 and one at x 4 are neighbours,
// since 4 < 4 is false.
bool Overlap(const PackedRect& a, const PackedRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The size is given upright, but expected holds the stored one: 2 x 8 placed turned is expected as
// 8 x 2. When fits is false, expected isn't read.
struct Step {
  int width, height;
  bool allowTurned;
  bool fits;
  PackedRect expected;  // as stored
};

struct Case {
  const char* name;
  int areaWidth, areaHeight;
  std::vector<Step> steps;
};

TEST(SkylinePackerTest, PlacesBottomLeftAndTurnsOnlyWhenThatSitsLower) {
  // The spot with the lowest resulting top wins. Above an 8 x 2 rect in an 8 x 8 area, a 2 x 6 one
  // would end at 8 upright but at 4 turned, so it is turned; a 6 x 2 one already ends at 4 upright
  // and stays so.
  const Case cases[] = {
      {"rows fill left to right, then stack",
       10, 10,
       {{4, 3, false, true, {0, 0, 4, 3, false}},
        {4, 3, false, true, {4, 0, 4, 3, false}},
        {4, 3, false, true, {0, 3, 4, 3, false}},
        {2, 9, false, true, {8, 0, 2, 9, false}}}},
      {"the lowest top wins over the leftmost spot",
       10, 10,
       {{6, 5, false, true, {0, 0, 6, 5, false}},
        {3, 2, false, true, {6, 0, 3, 2, false}}}},
      {"too wide, too tall and empty sizes do not fit",
       10, 10,
       {{11, 1, false, false, {}}, {1, 11, true, false, {}}, {0, 3, false, false, {}}, {3, -1, false, false, {}}}},
      {"a glyph too tall upright fits turned",
       10, 4,
       {{2, 8, false, false, {}}, {2, 8, true, true, {0, 0, 8, 2, true}}}},
      {"turned when that ends lower",
       8, 8,
       {{8, 2, false, true, {0, 0, 8, 2, false}}, {2, 6, true, true, {0, 2, 6, 2, true}}}},
      {"upright when turning gains nothing",
       8, 8,
       {{8, 2, false, true, {0, 0, 8, 2, false}}, {6, 2, true, true, {0, 2, 6, 2, false}}}},
      {"exactly full, then nothing more",
       4, 4,
       {{4, 2, false, true, {0, 0, 4, 2, false}}, {4, 2, false, true, {0, 2, 4, 2, false}},
        {1, 1, true, false, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkylinePacker packer(c.areaWidth, c.areaHeight);
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(i++);
      // The -1 values mark the rect, so that a refused insertion can be seen to leave it alone.
      PackedRect r{-1, -1, -1, -1, false};
      ASSERT_EQ(packer.Insert(s.width, s.height, s.allowTurned, r), s.fits);
      if (!s.fits) {
        EXPECT_EQ(r.x, -1);  // untouched
        continue;
      }
      EXPECT_EQ(r.x, s.expected.x);
      EXPECT_EQ(r.y, s.expected.y);
      EXPECT_EQ(r.width, s.expected.width);
      EXPECT_EQ(r.height, s.expected.height);
      EXPECT_EQ(r.turned, s.expected.turned);
    }
  }
}

TEST(SkylinePackerTest, ManyRandomRectsStayInsideAndApart) {
  for (bool allowTurned : {false, true}) {
    SkylinePacker packer(128, 96);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(1, 17);
    std::vector<PackedRect> placed;
    long long area = 0;
    int refused = 0;
    // Sides average 9, so 400 rects come to about 32,400 pixels against an area of 12,288: some
    // must be refused.
    for (int i = 0; i < 400; ++i) {
      const int w = side(rng), h = side(rng);
      PackedRect r;
      if (!packer.Insert(w, h, allowTurned, r)) {
        ++refused;
        continue;
      }
      // Swaps the stored sides back when turned, to compare with the requested size.
      EXPECT_EQ(r.turned ? std::make_pair(r.height, r.width) : std::make_pair(r.width, r.height), std::make_pair(w, h));
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, 128);
      EXPECT_LE(r.y + r.height, 96);
      for (const PackedRect& o : placed) ASSERT_FALSE(Overlap(r, o));
      placed.push_back(r);
      area += static_cast<long long>(w) * h;
    }
    EXPECT_GT(refused, 0);  // the area did fill up
    // Refused rects must not count. The bound below works out to 7372 of 12,288 pixels.
    EXPECT_EQ(packer.usedArea(), area);
    // A skyline packer with tallest-agnostic input still covers most of the area.
    EXPECT_GT(area, 128 * 96 * 6 / 10);
  }
}

TEST(SkylinePackerTest, ResetEmptiesTheArea) {
  SkylinePacker packer(8, 8);
  PackedRect r;
  ASSERT_TRUE(packer.Insert(8, 8, false, r));
  ASSERT_FALSE(packer.Insert(1, 1, false, r));
  packer.Reset(16, 4);
  EXPECT_EQ(packer.usedArea(), 0);
  // Too wide for the old 8 x 8 area, so this fits only if the reset applied the new size as well.
  // Filling the full width leaves a flat skyline of one segment.
  ASSERT_TRUE(packer.Insert(16, 4, false, r));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(packer.segmentCount(), 1u);
}

}  // namespace

/*
 * Tables of cases check whether a figure may take a step, on single-layer ground and on ground
 * with several floors. A fake ground answers height, normal, floor and ray queries from lambdas,
 * so each case sets exactly what the step check sees and no scene is needed.
 */
#include "tools/editors/StepCheck.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FakeGround.h"

using editors::PreMove;
using editors::PreMoveMultiLayer;
using engine::Vector2;
using engine::Vector3;

namespace {

// A normal tilted from up so that normal · up = cosine.
Vector3 Tilted(float cosine) { return {std::sqrt(1 - cosine * cosine), cosine, 0}; }

}  // namespace

TEST(StepCheckTest, SingleLayerStepsRiseAtMostOnePointTwoOnGroundUpToFortyFiveDegrees) {
  struct Case {
    const char* what;
    float stepHeight;  // ground height at the step target (x >= 1)
    float slope;       // normal · up at the target
    float aheadSlope;  // normal · up one unit ahead of the figure (x >= 1 too)
    bool passes;
  } cases[] = {
      {"flat rise of 1.2", 1.2f, 1, 1, true},
      {"rise above 1.2", 1.21f, 1, 1, false},
      {"slope at 0.707", 0.5f, 0.707f, 0.707f, true},
      {"steep rise ahead steep", 0.5f, 0.70f, 0.70f, false},
      {"steep but not rising", 0.0f, 0.5f, 0.5f, true},
      {"steep dip", -1.0f, 0.5f, 0.5f, true},
  };
  for (const Case& c : cases) {
    edittest::FakeGround ground;
    // The ground changes at x = 1, so the figure at x 0 stands at height 0 and the target has the
    // case's height. A slope of 0.5 still passes when the target is level or lower: steepness
    // counts only on a rise.
    ground.height = [&](Vector2 g) { return g.x >= 1 ? c.stepHeight : 0.0f; };
    ground.normal = [&](Vector2 g) { return g.x >= 1 ? Tilted(c.slope) : Vector3::up(); };
    EXPECT_EQ(PreMove(ground, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}), c.passes) << c.what;
  }
}

TEST(StepCheckTest, MultiLayerStepsCheckTheWallTheFloorsAndTheGround) {
  struct Case {
    const char* what;
    bool wall;
    float floorAhead, floorBehind, ground;
    bool passes;
  } cases[] = {
      {"level floor", false, 0, 0, 0.3f, true},
      {"wall ahead", true, 0, 0, 0, false},
      {"floor ahead too high", false, 1.3f, 1.3f, 0, false},
      {"floor ahead above the one behind", false, 1.1f, -0.2f, 0, false},
      {"ground too high", false, 0, 0, 1.3f, false},
  };
  for (const Case& c : cases) {
    edittest::FakeGround ground;
    ground.rayHits = c.wall;
    // The figure stands at x 5, so larger x is the floor ahead. With 1.1 ahead and -0.2 behind the
    // floors are 1.3 apart, which is refused just like a floor 1.3 high.
    ground.floorHeight = [&](Vector2 g) { return g.x > 5 ? c.floorAhead : c.floorBehind; };
    ground.height = [&](Vector2) { return c.ground; };
    // A start value that no case expects shows that the call writes the height both when it passes
    // and when it refuses.
    float height = -99;
    EXPECT_EQ(PreMoveMultiLayer(ground, {5, 0, 0}, {5, 0, 0}, {1, 0, 0}, height), c.passes) << c.what;
    EXPECT_FLOAT_EQ(height, c.passes ? c.ground : 0.0f) << c.what;
  }
}

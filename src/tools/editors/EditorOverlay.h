#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tools/editors/EditorGround.h"
#include "tools/editors/OutlineEdit.h"
#include "tools/editors/WayPointGraph.h"

// What the obstacle editor shows each frame: the pending outline, the area outlines and the way
// links as debug lines (issued again every frame, each lasting 0.1 s), and where its labels go.
namespace editors {

constexpr float kLineDuration = 0.1f;
constexpr float kLineLift = 0.1f;

// The drawing point of a ground-plane point: the lowest floor under it, raised by 0.1.
engine::Vector3 GetLinePos(EditorGround& ground, engine::Vector2 point);

struct OverlayOptions {
  bool depthTest = true;    // lines hidden behind scene geometry
  bool showWayLine = true;  // way links drawn
};

// The pending outline (open, red), every area the filter shows (closed; red when selected, blue
// otherwise; the selected one is left out during an outline edit), then the way links (magenta;
// a link with an unregistered end is left out).
void DrawEditorLines(const OutlineEdit& edit, const WayPointGraph& way, OverlayOptions options, EditorGround& ground);

// A 50 x 20 label with its top-left corner at (x, screen height - y) of a projected point.
engine::Rect LabelRect(engine::Vector3 screenPoint, float screenHeight);
// Whether a projected point is in front of the camera and strictly inside the screen.
bool LabelVisible(engine::Vector3 screenPoint, float screenWidth, float screenHeight);

}  // namespace editors

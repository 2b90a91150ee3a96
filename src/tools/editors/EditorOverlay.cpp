/*
 * Turns the outline and way-point state into short-lived debug lines and places labels over
 * projected points. DrawEditorLines only reads that state; line ends go through GetLinePos, so
 * each segment costs two ground queries.
 */
#include "tools/editors/EditorOverlay.h"

#include "engine/core/Debug.h"

using engine::Color;
using engine::Debug;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr float kLabelWidth = 50, kLabelHeight = 20;

void Line(EditorGround& ground, Vector2 a, Vector2 b, const Color& color, bool depthTest) {
  Debug::DrawLine(GetLinePos(ground, a), GetLinePos(ground, b), color, kLineDuration, depthTest);
}

}  // namespace

Vector3 GetLinePos(EditorGround& ground, Vector2 point) {
  Vector3 p = ground.HeightLowest(point);
  p.y += kLineLift;
  return p;
}

void DrawEditorLines(const OutlineEdit& edit, const WayPointGraph& way, OverlayOptions options, EditorGround& ground) {
  const auto& pending = edit.PendingOutline();
  // Writing i + 1 < size() avoids size() - 1, which would wrap round to a huge number for an empty
  // outline.
  for (size_t i = 0; i + 1 < pending.size(); ++i)
    Line(ground, pending[i], pending[i + 1], Color::red(), options.depthTest);

  if (const SceneData* data = edit.TerrainData()) {
    for (size_t a = 0; a < data->MoveAreaData.size(); ++a) {
      const auto& area = data->MoveAreaData[a];
      const bool selected = static_cast<int>(a) == edit.CurAreaIndex();
      if ((selected && edit.IsEditorArea()) || !edit.IsAreaShow(area.AreaType)) continue;
      const Color color = selected ? Color::red() : Color::blue();
      const size_t n = area.Points.size();
      // The modulo closes the outline: with 4 points, i = 3 joins point 3 to point 0. An area
      // without points never enters the loop, so n is not 0 in the division.
      for (size_t i = 0; i < n; ++i) Line(ground, area.Points[i], area.Points[(i + 1) % n], color, options.depthTest);
    }
  }

  if (!options.showWayLine) return;
  for (const std::string& text : way.Lines()) {
    const auto ends = WayPointGraph::ParseLink(text);
    if (!ends) continue;
    const auto a = way.Points().find(ends->first), b = way.Points().find(ends->second);
    if (a == way.Points().end() || b == way.Points().end()) continue;
    Line(ground, a->second, b->second, Color::magenta(), options.depthTest);
  }
}

engine::Rect LabelRect(Vector3 screenPoint, float screenHeight) {
  // Projected y counts up from the bottom and GUI y down from the top: on a 1080-high screen, y =
  // 1000 becomes 80.
  return engine::Rect(screenPoint.x, screenHeight - screenPoint.y, kLabelWidth, kLabelHeight);
}

bool LabelVisible(Vector3 screenPoint, float screenWidth, float screenHeight) {
  return screenPoint.x > 0 && screenPoint.z > 0 && screenPoint.y > 0 && screenPoint.x < screenWidth &&
         screenPoint.y < screenHeight;
}

}  // namespace editors

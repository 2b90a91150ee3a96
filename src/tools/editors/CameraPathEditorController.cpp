/*
 * Carries a camera-path graph between its stored form and the editable markers, and draws its
 * links. LoadPoint rebuilds the points, link texts and markers from a CameraFollowData, and
 * SavePoint fills one from them. In between, graph_ holds the links as text, which is parsed back
 * into id pairs for drawing and saving.
 */
#include "tools/editors/CameraPathEditorController.h"

#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "tools/editors/EditorOverlay.h"
#include "walkmap/BattleMapSupport.h"

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace editors {

void CameraPathEditorController::Awake() {
  Instance = engine::Ref<CameraPathEditorController>(this);
  TakeOverCamera(false);
}

bool CameraPathEditorController::FigureInMultiLayerZone(Vector2 ground) const {
  const BattleMapSupport& map = *BattleMapSupport::Instance();
  // The scene data is tested first, so without it the answer is false and no layer lookup is made.
  return map.CurSceneData && map.GetIsMultiLayer(ground);
}

void CameraPathEditorController::DrawLines(EditorGround& ground) {
  // The false turns off the shared magenta way links, which would otherwise be drawn along with
  // the two-coloured ones below.
  DrawEditorLines(Edit(), graph_, OverlayOptions{lineDepthTest, false}, ground);  // the pending outline
  if (!ShowWayLine) return;
  for (const std::string& text : graph_.Lines()) {
    const auto ends = WayPointGraph::ParseLink(text);
    if (!ends) continue;
    const auto a = graph_.Points().find(ends->first), b = graph_.Points().find(ends->second);
    if (a == graph_.Points().end() || b == graph_.Points().end()) continue;
    const Vector3 from = GetLinePos(ground, a->second), to = GetLinePos(ground, b->second);
    // The middle lies on the straight line between the raised ends and is not itself set on the
    // ground: ends at heights 2 and 6 meet at 4.
    const Vector3 middle = (from + to) * 0.5f;
    engine::Debug::DrawLine(from, middle, Color::red(), kLineDuration, lineDepthTest);
    engine::Debug::DrawLine(middle, to, Color::green(), kLineDuration, lineDepthTest);
  }
}

void CameraPathEditorController::SavePoint(CameraFollowData& data) {
  // Marker positions must reach graph_ before its points are copied out.
  FollowMarkers();
  data.Clean();
  // Ids of the registry are 1..65535 (placing refuses more), so they fit the graph's.
  for (const auto& [id, ground] : graph_.Points()) data.AddPoint(ground, static_cast<uint16_t>(id));
  // Links come after all the points, because AddLine joins only ids that already exist.
  for (const std::string& text : graph_.Lines())
    if (const auto ends = WayPointGraph::ParseLink(text))
      data.AddLine(static_cast<uint16_t>(ends->first), static_cast<uint16_t>(ends->second));
}

void CameraPathEditorController::LoadPoint(const CameraFollowData& data) {
  for (const auto& [id, ref] : wayPoints_)
    if (engine::GameObject* marker = ref.get()) engine::Object::Destroy(marker);
  wayPoints_.clear();
  std::map<int, Vector2> points;
  std::vector<std::string> lines;
  for (const auto& p : data.mPointList()) {
    // emplace keeps the first point of an id, the same one CameraFollowData::getPoint returns.
    if (!points.emplace(p->Index, p->Position).second)
      engine::LogWarning("CameraPathEditorController.LoadPoint: a second point with id " + std::to_string(p->Index) +
                         " is left out");
    for (const CameraFollowData::cpPoint* next : p->NextPoints)
      lines.push_back(WayPointGraph::LinkText(p->Index, next->Index));
  }
  graph_.Replace(std::move(points), std::move(lines));
  BattleMapSupport& map = *BattleMapSupport::Instance();
  for (const auto& [id, ground] : graph_.Points()) CreateMarker(id, map.GetHeightLowest(ground));
}

}  // namespace editors

#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "tools/editors/CameraFollowData.h"
#include "tools/editors/TerrainEditorController.h"

namespace editors {

// The makers' camera-path editor: the obstacle editor's frame (its views, mode keys and way-point
// markers) drawing a camera-path graph. Markers are the graph's points; links are directed, each
// drawn red from its start to its middle and green from there to its end, and two points are
// joined one way at most. The walking figure moves only with the middle button held. Outline
// editing never starts here. The tool window reads the graph out with SavePoint and writes it.
class CameraPathEditorController : public TerrainEditorController {
  MM_OBJECT(CameraPathEditorController, TerrainEditorController)
 public:
  static inline engine::PerEngine<engine::Ref<CameraPathEditorController>> Instance;

  void SetData(CameraFollowData* data) { sceneData = data; }
  // Replaces the graph's contents by the markers (where they stand, under their ids) and links.
  void SavePoint(CameraFollowData& data);
  // Replaces the markers and links by the graph's; the old markers go at the end of the frame and
  // the next placed point takes one more than the greatest id.
  void LoadPoint(const CameraFollowData& data);
  using TerrainEditorController::SavePoint;  // ends the edit states
  void SavaArea() {}

  CameraFollowData* sceneData = nullptr;  // the graph being edited, owned by the tool window

  void Awake() override;
  void OnGUI() override { DrawHelp(); }

 protected:
  bool FigureMovesOnlyFreely() const override { return true; }
  bool FigureInMultiLayerZone(engine::Vector2 ground) const override;
  bool MiddleClickUnlinks() const override { return false; }
  void DrawLines(EditorGround& ground) override;
};

}  // namespace editors

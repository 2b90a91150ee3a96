#include "tools/editors/ToolsModule.h"

#include "engine/core/Reflect.h"
#include "tools/editors/CameraPathEditorController.h"
#include "tools/editors/RectEditorContoller.h"
#include "tools/editors/TerrainCutController.h"
#include "tools/editors/TerrainEditorController.h"
#include "tools/editors/WayEditorController.h"
#include "walkmap/WalkMapModule.h"

namespace {

void RegisterTypes() {
  using E = editors::TerrainEditorController;
  // Tunable in a tool scene; the walk map, figure and marker template come from the tool window.
  engine::Reflect<E>()
      .Field("cameraMoveSpeed", &E::cameraMoveSpeed, engine::Serialized)
      .Field("cameraRotationSpeed", &E::cameraRotationSpeed, engine::Serialized)
      .Field("cameraScaleSpeed", &E::cameraScaleSpeed, engine::Serialized)
      .Field("cameraOrthSizeSpeed", &E::cameraOrthSizeSpeed, engine::Serialized)
      .Field("playerMoveSpeed", &E::playerMoveSpeed, engine::Serialized)
      .Field("lineDepthTest", &E::lineDepthTest, engine::Serialized)
      .Field("ShowWayLine", &E::ShowWayLine, engine::Serialized);
  engine::Reflect<editors::CameraPathEditorController>();
  engine::Reflect<editors::TerrainCutController>();
  engine::Reflect<editors::WayEditorController>();
  engine::Reflect<editors::RectEditorContoller>();
}

}  // namespace

const engine::Module& ToolsModule() {
  static const engine::Module m{"tools", {&WalkMapModule()}, &RegisterTypes};
  return m;
}

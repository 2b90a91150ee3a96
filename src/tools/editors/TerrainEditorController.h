#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/gui/GUIStyle.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "tools/editors/EditorGround.h"
#include "tools/editors/OutlineEdit.h"
#include "tools/editors/WayPointClicks.h"
#include "tools/editors/WayPointGraph.h"
#include "walkmap/SceneData.h"

namespace editors {

// The makers' obstacle and way-point editor in a tool scene: it takes over the main camera and,
// by the mode chosen with F1 to F5, flies it freely, walks a figure under an orbit camera or looks
// straight down orthographically, turning left clicks on the terrain into outline points, or
// places, links and deletes way-point markers. Each frame it draws the outlines and links as
// debug lines; its GUI pass numbers the areas and the selected area's points and shows the help.
// It edits a walk map in memory; the tool window that drives it has the walk map written.
class TerrainEditorController : public engine::Behaviour {
  MM_OBJECT(TerrainEditorController, engine::Behaviour)
 public:
  enum class Mode : int { ColliderNormal = 1, ColliderPlayer = 2, ColliderOrth = 3, WayPoint = 4, WayLine = 5 };

  // The single editor of the running engine, set when the component is created.
  static inline engine::PerEngine<engine::Ref<TerrainEditorController>> Instance;

  // --- the tool window's operations ---
  // The walk map being edited; shared with the tool window, which writes it afterwards.
  void SetTerrainData(std::shared_ptr<SceneData> data);
  void SelectArea(int index) { edit_.SelectArea(index); }
  void SelectPoint(int index) { edit_.SelectPoint(index); }
  void BeginEditorArea() { edit_.BeginEditorArea(); }
  void BeginEditorPoint() { edit_.BeginEditorPoint(); }
  void SavaArea() { edit_.SavaArea(); }
  void SavePoint() { edit_.SavePoint(); }
  void ReturnArea() { edit_.ReturnArea(); }
  void SetShowType(int type) { edit_.SetShowType(type); }
  void SetShowWay(bool show) { ShowWayLine = show; }
  void AddWayPointLines(int first, int second) { graph_.AddWayPointLines(first, second); }
  void RemoveWayPointLines(int key) { graph_.RemoveWayPointLines(key); }
  // Replaces the walk map's way points and links by the markers (where they stand) and links.
  void SaveWayPoint(SceneData& data);
  // Replaces the markers and links by the walk map's; the old markers go at the end of the frame.
  void LoadWayPoint(const SceneData& data);
  // One new area per object that carries a mesh itself; null entries and objects without a mesh
  // are skipped.
  void CreateEveryMeshMoveData(std::span<engine::GameObject* const> objects);
  // One new area around every mesh of the objects and their descendants, inactive ones included.
  void CreateMeshMoveData(std::span<engine::GameObject* const> objects);

  // --- set in the tool scene ---
  engine::Ref<engine::GameObject> player;       // the walking figure of the orbit mode
  engine::Ref<engine::GameObject> wayPointObj;  // copied for every way-point marker

  Mode mode = Mode::ColliderNormal;
  bool lineDepthTest = true;
  bool ShowWayLine = true;

  float cameraMoveSpeed = 50;
  float cameraRotationSpeed = 0.3f;
  float cameraScaleSpeed = 2000;
  float cameraOrthSizeSpeed = 100;
  float CameraAngleY = 10;
  float CameraAngleX = 30;
  float playerMoveSpeed = 10;
  float CameraDistance = 10;
  float CameraColliderDistance = 10;
  static constexpr float AngleMinX = -10, AngleMaxX = 60;
  static constexpr float AngleSpeedY = 0.25f, AngleSpeedX = 0.25f;
  static constexpr float DistanceMin = 3, DistanceMax = 40;
  float ScaleDistanceSpeed = 1;
  float ColliderDistanceSpeed = 15;

  engine::GUIStyle linecolor;  // help texts and point numbers
  engine::GUIStyle areacolor;  // area numbers

  // --- what the editor holds ---
  const OutlineEdit& Edit() const { return edit_; }
  const WayPointGraph& Graph() const { return graph_; }
  int ClickFirst() const { return clicks_.ClickFirst(); }
  // The marker of a registered way point (null once it has gone).
  engine::GameObject* Marker(int id) const;
  engine::Camera* EditorCamera() const { return camera_.get(); }

  void Awake() override;
  void Update() override;
  void OnGUI() override;

 protected:
  // The set-up both editors share: the main camera taken over, the terrain and fog, the styles.
  // A terrain without data is reported only when `reportTerrainWithoutData`.
  void TakeOverCamera(bool reportTerrainWithoutData);
  // What the editors built on this frame change.
  virtual bool FigureMovesOnlyFreely() const { return false; }  // only with the middle button held
  virtual bool FigureInMultiLayerZone(engine::Vector2 ground) const;
  virtual bool MiddleClickUnlinks() const { return true; }
  virtual void DrawLines(EditorGround& ground);
  void DrawHelp();

  engine::Ref<engine::Camera> camera_;
  WayPointGraph graph_;
  std::map<int, engine::Ref<engine::GameObject>> wayPoints_;
  void CreateMarker(int id, engine::Vector3 position);
  void DestroyMarker(int id);
  // Markers may be moved by hand: the graph follows where they stand.
  void FollowMarkers();

 private:
  // The camera steps (TerrainEditorCameras.cpp).
  void UpdateNormalMode();
  void UpdateOrthMode();
  void UpdatePlayerMode();
  void MovePlayer(engine::Transform& figure);
  void UpdateOrbitCamera(engine::Vector3 figure);

  // The click steps.
  void UpdateInputCollider();
  void UpdateInputPoint();
  void UpdateInputLine();
  void UpdateOther();

  // Where the camera ray through the mouse first meets the mask's layers.
  bool MouseHit(int32_t mask, engine::RaycastHit& hit) const;
  // The name of the object the camera ray through the mouse meets first on the player layer.
  std::optional<std::string> MarkerUnderMouse() const;
  void SetMarkerColour(int id, const engine::Color& colour);
  void LabelAt(engine::Vector2 ground, int number, const engine::GUIStyle& style, EditorGround& ground_);

  engine::Ref<engine::Transform> cameraTrans_;
  engine::Vector3 clickPos_;  // mouse at the right press, free camera
  float CameraAngleStartY = 0, CameraAngleStartX = 0;
  engine::Vector3 ClickPosition;  // mouse at the right press, orbit camera

  std::shared_ptr<SceneData> sceneData_;
  OutlineEdit edit_;
  WayPointClicks clicks_{graph_};
};

}  // namespace editors

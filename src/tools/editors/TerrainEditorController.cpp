/*
 * Drives an in-scene editor for walk-map outlines and way points. Awake takes over the main
 * camera, and SetTerrainData supplies the walk map that the outline steps and area labels need.
 * Each Update runs the mode's camera step, then its click step, then UpdateOther, which handles
 * the keys and draws. Ground clicks go to edit_ in the outline modes and to clicks_ in the
 * way-point mode. graph_ holds the way points as data and wayPoints_ their scene objects under the
 * same ids; FollowMarkers copies positions from the objects to the data.
 */
#include "tools/editors/TerrainEditorController.h"

#include <string>
#include <utility>
#include <vector>

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tools/editors/EditorOverlay.h"
#include "tools/editors/MeshOutline.h"
#include "tools/editors/SceneMeshes.h"
#include "walkmap/BattleMapSupport.h"

using engine::Color;
using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr float kCullDistance = 2000;
constexpr float kFarClip = 2000;
constexpr float kStartOrthographicSize = 100;
constexpr float kRayLength = 10000;
constexpr int kLeft = 0, kRight = 1, kMiddle = 2;

// Walk-map points are flat: the y of the result is world z.
Vector2 Ground(Vector3 p) { return {p.x, p.z}; }

// The number shown matches the key that chose the mode, as the Mode values run from 1 for F1 to 5
// for F5.
std::string ModeHelp(int mode) {
  return "F1:上帝视角编辑障碍边\r\nF2:玩家视角编辑障碍边\r\nF3正交视角编辑障碍边\r\nF4编辑路点\r\nF5:编辑路点连线\r\n当前模式：" +
         std::to_string(mode);
}

std::string DepthHelp(bool depthTest) {
  return std::string("F6切换障碍边显示模式，当前模式：") + (depthTest ? "遮挡" : "穿透");
}

}  // namespace

void TerrainEditorController::Awake() {
  Instance = engine::Ref<TerrainEditorController>(this);
  TakeOverCamera(true);
}

void TerrainEditorController::TakeOverCamera(bool reportTerrainWithoutData) {
  if (engine::Camera* cam = engine::Camera::main()) {
    cam->layerCullDistances.fill(kCullDistance);
    cam->set_farClipPlane(kFarClip);
    cam->set_orthographicSize(kStartOrthographicSize);
    // The view starts in perspective to match the starting mode; the size set above shows only
    // after F3.
    cam->set_orthographic(false);
    camera_ = cam;
    cameraTrans_ = cam->transform();
    cam->transform()->set_rotation(Quaternion::AngleAxis(90, Vector3::right()));
  } else {
    engine::LogError("TerrainEditorController: the scene has no main camera; the editor cannot look or click");
  }

  if (engine::Terrain* terrain = engine::Terrain::activeTerrain()) {
    engine::TerrainData* data = terrain->terrainData.get();
    if (!data) {
      if (reportTerrainWithoutData) engine::LogError("TerrainData为空");
    } else {
      const Vector3 size = data->size();
      // Half the size is the terrain's middle when its corner lies at the world origin: a size of
      // 1000 by 800 gives x 500 and z 400. This relies on cameraTrans_ having been set above.
      if (cameraTrans_)
        cameraTrans_->set_position(BattleMapSupport::Instance()->GetHeight(Vector2(size.x / 2, size.z / 2)));
      terrain->heightmapPixelError = 0;
      terrain->basemapDistance = 5000;
    }
  }

  engine::RenderSettings::state().fog = false;
  linecolor.normal.textColor = Color::white();
  areacolor.normal.textColor = Color::red();
}

void TerrainEditorController::SetTerrainData(std::shared_ptr<SceneData> data) {
  sceneData_ = std::move(data);
  // edit_ gets a bare pointer, while sceneData_ keeps the walk map alive for it; the two must
  // change together.
  edit_.SetTerrainData(sceneData_.get());
}

// --- each frame ---

void TerrainEditorController::Update() {
  // The steps below use the camera unchecked, so without it the whole frame is skipped, mode keys
  // and line drawing included.
  if (!camera_ || !cameraTrans_) return;
  switch (mode) {
    case Mode::ColliderNormal:
      UpdateNormalMode();
      UpdateInputCollider();
      break;
    case Mode::ColliderPlayer:
      UpdatePlayerMode();
      UpdateInputCollider();
      break;
    case Mode::ColliderOrth:
      UpdateOrthMode();
      UpdateInputCollider();
      break;
    case Mode::WayPoint:
      UpdateNormalMode();
      UpdateInputPoint();
      break;
    case Mode::WayLine:
      UpdateNormalMode();
      UpdateInputLine();
      break;
  }
  // Running last, a mode key changes the projection at once, but the new mode's camera and click
  // steps start with the next frame.
  UpdateOther();
}

void TerrainEditorController::UpdateOther() {
  // Modes change on key release; only the top-down view is orthographic.
  constexpr std::pair<KeyCode, Mode> kModeKeys[] = {{KeyCode::F1, Mode::ColliderNormal},
                                                    {KeyCode::F2, Mode::ColliderPlayer},
                                                    {KeyCode::F3, Mode::ColliderOrth},
                                                    {KeyCode::F4, Mode::WayPoint},
                                                    {KeyCode::F5, Mode::WayLine}};
  // There is no early exit, so if two keys are released in the same frame the later one in the
  // table wins: F1 with F3 ends in the top-down view.
  for (const auto& [key, m] : kModeKeys) {
    if (!Input::GetKeyUp(key)) continue;
    mode = m;
    camera_->set_orthographic(m == Mode::ColliderOrth);
  }
  if (Input::GetKeyUp(KeyCode::F6)) lineDepthTest = !lineDepthTest;

  // Comes before the drawing, so that links follow a marker moved by hand in the same frame.
  FollowMarkers();
  BattleMapGround ground(*BattleMapSupport::Instance());
  DrawLines(ground);
}

void TerrainEditorController::DrawLines(EditorGround& ground) {
  DrawEditorLines(edit_, graph_, OverlayOptions{lineDepthTest, ShowWayLine}, ground);
}

bool TerrainEditorController::FigureInMultiLayerZone(Vector2 ground) const {
  // Without a walk map the ground counts as single-layer.
  return sceneData_ && sceneData_->IsPositionMultiLayer(ground) != SceneData::MultyLayerTypeEnum::Single;
}

bool TerrainEditorController::MouseHit(int32_t mask, RaycastHit& hit) const {
  // The camera must exist here; the click steps that lead to this run behind the check in Update.
  const engine::Ray ray = camera_->ScreenPointToRay(Input::mousePosition());
  return engine::Physics::Raycast(ray, hit, kRayLength, mask);
}

std::optional<std::string> TerrainEditorController::MarkerUnderMouse() const {
  RaycastHit hit;
  // The ray tests the player layer alone, so a marker can be picked only if its collider is on
  // that layer. Whatever is hit first gives the name, whether or not it is a marker.
  if (!MouseHit(ConstDefine::LayerMask::Player, hit)) return std::nullopt;
  engine::Transform* t = hit.transform();
  return t ? std::optional<std::string>(t->gameObject()->name()) : std::nullopt;
}

void TerrainEditorController::UpdateInputCollider() {
  RaycastHit hit;
  // The button is tested first, so a ray is cast only in the frame of the release. A click that
  // misses the terrain does nothing.
  if (Input::GetMouseButtonUp(kLeft) && MouseHit(ConstDefine::LayerMask::Terrain, hit)) edit_.ClickGround(Ground(hit.point));
}

void TerrainEditorController::UpdateInputPoint() {
  if (Input::GetMouseButtonUp(kLeft)) {
    RaycastHit hit;
    // A marker is made only when clicks_ answers with an id, and it takes that id, which keeps the
    // data and the scene object paired.
    if (MouseHit(ConstDefine::LayerMask::Terrain, hit))
      if (const auto id = clicks_.LeftReleased(Ground(hit.point)))
        CreateMarker(*id, BattleMapSupport::Instance()->GetHeight(hit.point));
  }
  // Both the press and the release are reported with their time. clicks_ decides from them whether
  // a point goes, and only an id it returns has its marker destroyed.
  if (Input::GetMouseButtonDown(kRight)) clicks_.RightPressed(engine::Time::time());
  if (Input::GetMouseButtonUp(kRight))
    if (const auto gone = clicks_.RightReleased(engine::Time::time(), MarkerUnderMouse())) DestroyMarker(*gone);
  if (Input::GetMouseButtonUp(kMiddle) && MiddleClickUnlinks()) clicks_.MiddleReleased(MarkerUnderMouse());
}

void TerrainEditorController::UpdateInputLine() {
  if (!Input::GetMouseButtonUp(kLeft)) return;
  // The pending first point is compared before and after the click, so the colours follow whatever
  // clicks_ decided. From -1 to 3, marker 3 turns red; from 3 back to -1, it turns white again.
  const int before = clicks_.ClickFirst();
  clicks_.LinkClick(MarkerUnderMouse());
  const int after = clicks_.ClickFirst();
  if (after == before) return;
  if (before >= 0) SetMarkerColour(before, Color::white());
  if (after >= 0) SetMarkerColour(after, Color::red());
}

// --- markers ---

GameObject* TerrainEditorController::Marker(int id) const {
  const auto it = wayPoints_.find(id);
  // Null covers both an unknown id and a marker whose object has gone, so callers need a single
  // check.
  return it == wayPoints_.end() ? nullptr : it->second.get();
}

void TerrainEditorController::CreateMarker(int id, Vector3 position) {
  GameObject* marker = nullptr;
  if (GameObject* tmpl = wayPointObj.get()) {
    marker = engine::Instantiate(tmpl);
    // The template may be inactive in the scene, and its copy would then be inactive too.
    marker->SetActive(true);
  } else {
    engine::LogError("TerrainEditorController: no way-point marker template; way point " + std::to_string(id) +
                     " gets a bare marker");
    marker = GameObject::Create();
  }
  // The name must be the id in digits: picking a marker with the mouse yields nothing but this
  // name.
  marker->set_name(std::to_string(id));
  marker->transform()->set_position(position);
  // Must come before the colouring, which finds the marker through this map.
  wayPoints_[id] = marker;
  SetMarkerColour(id, Color::white());
}

void TerrainEditorController::SetMarkerColour(int id, const Color& colour) {
  GameObject* marker = Marker(id);
  if (!marker) return;
  // A marker without a renderer or material, such as a bare one, keeps working and merely shows no
  // colour.
  if (auto* renderer = marker->GetComponent<engine::Renderer>())
    if (engine::Material* material = renderer->material()) material->set_color(colour);
}

void TerrainEditorController::DestroyMarker(int id) {
  if (GameObject* marker = Marker(id)) engine::Object::DestroyImmediate(marker);
  // The entry goes even when its object had already gone; an unknown id changes nothing.
  wayPoints_.erase(id);
}

void TerrainEditorController::FollowMarkers() {
  auto& points = graph_.MutablePoints();
  for (const auto& [id, ref] : wayPoints_) {
    const GameObject* marker = ref.get();
    const auto point = points.find(id);
    // Only points already in the graph are updated, so a marker left without a point does not
    // bring it back. A marker that has gone leaves its point at the last known place.
    if (marker && point != points.end()) point->second = Ground(marker->transform()->position());
  }
}

void TerrainEditorController::SaveWayPoint(SceneData& data) {
  // Markers may have been moved since the last Update, and saving without this would write their
  // old places.
  FollowMarkers();
  graph_.SaveWayPoint(data);
}

void TerrainEditorController::LoadWayPoint(const SceneData& data) {
  for (const auto& [id, ref] : wayPoints_)
    if (GameObject* marker = ref.get()) engine::Object::Destroy(marker);
  // The old objects last until the end of the frame, so they must leave the map now. Otherwise
  // FollowMarkers could write their positions into loaded points that have the same ids.
  wayPoints_.clear();
  graph_.LoadWayPoint(data);
  BattleMapSupport& map = *BattleMapSupport::Instance();
  // This loop walks the graph while CreateMarker changes only wayPoints_, so the iteration stays
  // valid.
  for (const auto& [id, ground] : graph_.Points()) CreateMarker(id, map.GetHeightLowest(ground));
}

// --- outlines from meshes ---

void TerrainEditorController::CreateEveryMeshMoveData(std::span<GameObject* const> objects) {
  if (!sceneData_) {
    engine::LogError("TerrainEditorController.CreateEveryMeshMoveData: no walk map is being edited");
    return;
  }
  std::vector<MeshSource> meshes;
  meshes.reserve(objects.size());
  std::vector<const MeshSource*> own;
  for (GameObject* go : objects) {
    if (auto mesh = OwnMesh(go, *BattleMapSupport::Instance())) meshes.push_back(std::move(*mesh));
  }
  // The pointers are taken only when the vector is complete, because growing it could move the
  // elements they point to.
  for (const MeshSource& m : meshes) own.push_back(&m);
  // The qualified name reaches the free function; without it the call would look up this method
  // instead.
  editors::CreateEveryMeshMoveData(own, *sceneData_);
}

void TerrainEditorController::CreateMeshMoveData(std::span<GameObject* const> objects) {
  if (!sceneData_) {
    engine::LogError("TerrainEditorController.CreateMeshMoveData: no walk map is being edited");
    return;
  }
  std::vector<MeshObject> gathered;
  gathered.reserve(objects.size());
  for (GameObject* go : objects)
    if (go) gathered.push_back(AllMeshes(*go, *BattleMapSupport::Instance()));
  editors::CreateMeshMoveData(gathered, *sceneData_);
}

// --- the GUI pass ---

void TerrainEditorController::LabelAt(Vector2 point, int number, const engine::GUIStyle& style, EditorGround& ground) {
  // The flat point is first lifted to the position its outline is drawn at, so the number sits on
  // the line's corner. The camera must exist, which OnGUI checks.
  const Vector3 screen = camera_->WorldToScreenPoint(GetLinePos(ground, point));
  const float height = static_cast<float>(engine::Screen::height());
  if (!LabelVisible(screen, static_cast<float>(engine::Screen::width()), height)) return;
  engine::GUI::Label(LabelRect(screen, height), std::to_string(number), style);
}

void TerrainEditorController::OnGUI() {
  if (camera_ && sceneData_) {
    BattleMapGround ground(*BattleMapSupport::Instance());
    const auto& areas = sceneData_->MoveAreaData;
    // Numbers shown start at 1, so the area at index 0 is labelled 1. Areas of a hidden type get
    // no number.
    for (size_t a = 0; a < areas.size(); ++a)
      if (edit_.IsAreaShow(areas[a].AreaType)) LabelAt(areas[a].CenterPosition, static_cast<int>(a) + 1, areacolor, ground);
    const int selected = edit_.CurAreaIndex();
    // A negative index means that no area is selected; the upper bound covers an index beyond the
    // current list.
    if (selected >= 0 && static_cast<size_t>(selected) < areas.size()) {
      const auto& points = areas[static_cast<size_t>(selected)].Points;
      for (size_t i = 0; i < points.size(); ++i) LabelAt(points[i], static_cast<int>(i) + 1, linecolor, ground);
    }
  }
  // Outside the check above, so the help shows even before a walk map is set.
  DrawHelp();
}

void TerrainEditorController::DrawHelp() {
  engine::GUI::Label(Rect(50, 50, 500, 800), ModeHelp(static_cast<int>(mode)), linecolor);
  engine::GUI::Label(Rect(50, 150, 500, 500), DepthHelp(lineDepthTest), linecolor);
}

}  // namespace editors

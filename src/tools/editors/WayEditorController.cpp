/*
 * Lets a maker look down on a loaded map and edit its way lines with the mouse. The tool window
 * supplies a shared list of ways, picks a way or point by index and switches between redrawing and
 * moving; Update turns ground clicks into changes and draws the lines, and OnGUI adds the numbers.
 * A redraw gathers its points in a separate buffer until SavaArea commits them, whereas a move
 * writes straight into the shared list. Since that list can change outside this class, indices are
 * checked at each use and not just when they are selected.
 */
#include "tools/editors/WayEditorController.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Input.h"
#include "engine/gui/Gui.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Light.h"
#include "tools/editors/EditorOverlay.h"
#include "tools/editors/FreeCamera.h"
#include "walkmap/BattleMapSupport.h"

using engine::Color;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr float kCullDistance = 2000;
constexpr float kFarClip = 2000;
// Much longer than the clip distance, so a click can reach ground that lies beyond what is drawn.
constexpr float kRayLength = 10000;
constexpr int32_t kGroundMask = 256;  // layer 8 only
constexpr int kLeft = 0;
constexpr float kWayLabelAhead = 1.5f;

}  // namespace

// The camera part must run before the terrain part, which positions the camera through
// cameraTrans_. Without a main camera both references stay empty, and Update and OnGUI then return
// at once.
void WayEditorController::Awake() {
  Instance = engine::Ref<WayEditorController>(this);
  if (engine::Camera* cam = engine::Camera::main()) {
    cam->layerCullDistances.fill(kCullDistance);
    cam->set_farClipPlane(kFarClip);
    cam->transform()->set_rotation(engine::Quaternion::AngleAxis(90, Vector3::right()));
    camera_ = cam;
    cameraTrans_ = cam->transform();
  } else {
    engine::LogError("WayEditorController: the scene has no main camera; the editor cannot look or click");
  }
  if (engine::Terrain* terrain = engine::Terrain::activeTerrain()) {
    if (engine::TerrainData* data = terrain->terrainData.get()) {
      const Vector3 size = data->size();
      // Starts over the middle of the terrain's extent: a size of 400 by 600 gives the ground
      // point (200, 300), and GetHeight turns it into a world position.
      if (cameraTrans_)
        cameraTrans_->set_position(BattleMapSupport::Instance()->GetHeight(Vector2(size.x / 2, size.z / 2)));
    } else {
      engine::LogWarning("WayEditorController: the active terrain has no data; the camera stays where it stands");
    }
  }
  engine::RenderSettings::state().fog = false;
  linecolor.normal.textColor = Color::black();
  areacolor.normal.textColor = Color::red();
}

// --- the tool window's operations ---

WayTab* WayEditorController::SelectedWay() const {
  // The sign test comes before the cast, since a negative index would become a huge unsigned one.
  // The pointer leads into the shared vector, so use it at once and do not keep it across calls
  // that may resize the list.
  if (!CurWayTabs_ || curAreaIndex_ < 0 || static_cast<size_t>(curAreaIndex_) >= CurWayTabs_->size()) return nullptr;
  return &(*CurWayTabs_)[static_cast<size_t>(curAreaIndex_)];
}

// The index is stored unchecked; SelectedWay gives null for one that is out of range.
void WayEditorController::SelectArea(int index) {
  curAreaIndex_ = index;
  isEditorArea_ = false;
  curPoints_.clear();
}

void WayEditorController::BeginEditorArea() {
  if (!SelectedWay()) return;
  isEditorArea_ = true;
  isEditorPoint_ = false;
}

void WayEditorController::BeginEditorPoint() {
  const WayTab* way = SelectedWay();
  // The point index is tested against the way selected now, because SelectArea does not reset it
  // and the new way may have fewer points.
  if (!way || curPointIndex_ < 0 || static_cast<size_t>(curPointIndex_) >= way->Positions.size()) return;
  isEditorPoint_ = true;
  isEditorArea_ = false;
}

void WayEditorController::SavaArea() {
  WayTab* way = SelectedWay();
  // Returning before the reset keeps the clicked points when there is no way to store them in.
  if (!isEditorArea_ || !way) return;
  // The points are replaced, not appended to: three clicks turn a ten-point way into a three-point
  // one, and no clicks leave it empty.
  way->Positions = curPoints_;
  isEditorArea_ = isEditorPoint_ = false;
  curPoints_.clear();
}

void WayEditorController::ReturnArea() {
  if (!curPoints_.empty()) curPoints_.pop_back();
}

void WayEditorController::ClickGround(Vector2 ground) {
  if (isEditorArea_) {
    curPoints_.push_back(ground);
    return;
  }
  WayTab* way = SelectedWay();
  // Checked again although BeginEditorPoint did so, because another way may have been selected
  // while the move stayed on.
  if (!isEditorPoint_ || !way || curPointIndex_ < 0 || static_cast<size_t>(curPointIndex_) >= way->Positions.size())
    return;
  way->Positions[static_cast<size_t>(curPointIndex_)] = ground;
}

// --- each frame ---

void WayEditorController::Update() {
  if (!camera_ || !cameraTrans_) return;
  // The camera steps first, so the ray below is cast from this frame's view.
  StepFreeCamera(*cameraTrans_, FreeCameraSpeeds{cameraMoveSpeed, cameraRotationSpeed, cameraScaleSpeed},
                 FreeCameraAngles{CameraAngleY, CameraAngleX, CameraAngleStartY, CameraAngleStartX, clickPos_});
  if (Input::GetMouseButtonUp(kLeft)) {
    engine::RaycastHit hit;
    // The hit's world z becomes the y of the ground point, as in WayTab. A ray that meets nothing
    // on the ground layer changes nothing.
    if (engine::Physics::Raycast(camera_->ScreenPointToRay(Input::mousePosition()), hit, kRayLength, kGroundMask))
      ClickGround(Vector2(hit.point.x, hit.point.z));
  }
  BattleMapGround ground(*BattleMapSupport::Instance());
  // Drawn after the click is handled, so a new or moved point shows in the same frame.
  DrawLines(ground);
}

void WayEditorController::DrawLines(EditorGround& ground) const {
  auto polyline = [&ground](const std::vector<Vector2>& points, const Color& color) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. Fewer than
    // two points draw nothing.
    for (size_t i = 0; i + 1 < points.size(); ++i)
      engine::Debug::DrawLine(GetLinePos(ground, points[i]), GetLinePos(ground, points[i + 1]), color);
  };
  polyline(curPoints_, Color::red());
  if (!CurWayTabs_) return;
  for (size_t i = 0; i < CurWayTabs_->size(); ++i) {
    const bool selected = static_cast<int>(i) == curAreaIndex_;
    // The old course is hidden during its redraw; both would be red and could not be told apart.
    if (selected && isEditorArea_) continue;
    polyline((*CurWayTabs_)[i].Positions, selected ? Color::red() : Color::blue());
  }
}

// --- the GUI pass ---

void WayEditorController::Label(Vector3 world, int number, const engine::GUIStyle& style) const {
  // Uses camera_ without a test, so callers must have checked it, as OnGUI does.
  const Vector3 screen = camera_->WorldToScreenPoint(world);
  const float height = static_cast<float>(engine::Screen::height());
  if (!LabelVisible(screen, static_cast<float>(engine::Screen::width()), height)) return;
  engine::GUI::Label(LabelRect(screen, height), std::to_string(number), style);
}

void WayEditorController::OnGUI() {
  if (!camera_ || !CurWayTabs_) return;
  BattleMapGround ground(*BattleMapSupport::Instance());
  const std::vector<WayTab>& ways = *CurWayTabs_;
  // Numbers shown are the index plus one. The way's number is shifted forward because the selected
  // way's first point carries its own number at the same spot.
  for (size_t i = 0; i < ways.size(); ++i)
    if (!ways[i].Positions.empty())
      Label(GetLinePos(ground, ways[i].Positions.front()) + Vector3::forward() * kWayLabelAhead,
            static_cast<int>(i) + 1, areacolor);
  if (const WayTab* way = SelectedWay())
    for (size_t j = 0; j < way->Positions.size(); ++j)
      Label(GetLinePos(ground, way->Positions[j]), static_cast<int>(j) + 1, linecolor);
}

}  // namespace editors

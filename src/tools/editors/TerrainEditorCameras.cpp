// The obstacle editor's three views: the free camera, the top-down orthographic camera and the
// walking figure with its orbit camera.
#include <algorithm>
#include <cmath>

#include "core/ConstDefine.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "tools/editors/FreeCamera.h"
#include "tools/editors/StepCheck.h"
#include "tools/editors/TerrainEditorController.h"
#include "walkmap/BattleMapSupport.h"

using engine::Input;
using engine::KeyCode;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr int kRight = 1, kMiddle = 2;
constexpr float kOrthLift = 500;
constexpr float kBodyHeight = 1.8f;
constexpr float kFreeClimb = 2.4f;
constexpr float kTurnMin = 0.001f;
constexpr float kScrollMin = 0.0001f;
constexpr float kCameraStandOff = 0.5f;

}  // namespace

void TerrainEditorController::UpdateNormalMode() {
  StepFreeCamera(*cameraTrans_, FreeCameraSpeeds{cameraMoveSpeed, cameraRotationSpeed, cameraScaleSpeed},
                 FreeCameraAngles{CameraAngleY, CameraAngleX, CameraAngleStartY, CameraAngleStartX, clickPos_});
}

void TerrainEditorController::UpdateOrthMode() {
  engine::Transform& cam = *cameraTrans_;
  const float dt = engine::Time::deltaTime();
  Vector3 p = cam.position() + KeyMove(Vector3::forward(), Vector3::right()) * (cameraMoveSpeed * dt);
  // The height is taken afresh from the ground below, so the camera stays 500 above the map as it
  // pans over hills and valleys.
  p = BattleMapSupport::Instance()->GetHeight(Vector2(p.x, p.z));
  p.y += kOrthLift;
  cam.set_position(p);
  cam.set_rotation(Quaternion::Euler(90, 0, 0));  // straight down, world +z at the top
  // In an orthographic view the size, not the camera's height, sets the zoom: a positive wheel
  // value shrinks it and brings the map closer.
  camera_->set_orthographicSize(camera_->orthographicSize() -
                                Input::GetAxis("Mouse ScrollWheel") * cameraOrthSizeSpeed * dt);
}

void TerrainEditorController::UpdatePlayerMode() {
  engine::GameObject* figure = player.get();
  if (!figure) return;
  MovePlayer(*figure->transform());
  UpdateOrbitCamera(figure->transform()->position());
}

void TerrainEditorController::MovePlayer(engine::Transform& figure) {
  BattleMapSupport& map = *BattleMapSupport::Instance();
  BattleMapGround ground(map);
  Vector3 f = cameraTrans_->forward();
  // Dropping the vertical part before normalizing keeps W and S level and at full speed when the
  // camera is tilted.
  f.y = 0;
  f = f.normalized();
  const Vector3 r = cameraTrans_->right();
  const float a = (Input::GetKey(KeyCode::W) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::S) ? 1.0f : 0.0f);
  const float b = (Input::GetKey(KeyCode::D) ? 1.0f : 0.0f) - (Input::GetKey(KeyCode::A) ? 1.0f : 0.0f);
  // Opposite keys cancel to zero, and a diagonal comes back to length 1, so W with D is no faster
  // than W alone.
  const Vector3 dir = (f * a + r * b).normalized();
  // With no key held there is no direction to look along, and the figure keeps its last facing.
  if (dir.sqrMagnitude() > kTurnMin) figure.set_rotation(Quaternion::LookRotation(dir));

  const Vector3 p = figure.position();
  const Vector2 start(p.x, p.z);
  const Vector3 c = p + dir * (playerMoveSpeed * engine::Time::deltaTime());
  const bool layered = FigureInMultiLayerZone(start);

  // While an area or a point is being edited the figure moves as if the middle button were held.
  const bool freeMove = Input::GetMouseButton(kMiddle) || edit_.IsEditorArea() || edit_.IsEditorPoint();
  if (freeMove) {
    // A free move: through walls and over any height.
    if (layered) {
      float h = 0;
      Vector3 n;
      map.GetHeightAndNormalMultiLayer(c, kBodyHeight, h, n);
      // From height 10 a layer at 12 is taken, being below 12.4; one at 13 is not, and the figure
      // goes where GetHeight puts that spot.
      figure.set_position(h < p.y + kFreeClimb ? Vector3(c.x, h, c.z) : map.GetHeight(Vector2(c.x, c.z)));
    } else {
      figure.set_position(map.GetHeight(c));
    }
    return;
  }
  // For an editor that answers true here, the figure still turns with the keys but does not leave
  // its place.
  if (FigureMovesOnlyFreely()) return;
  if (layered) {
    float h = 0;
    // The check itself supplies h, and a refused step leaves the figure where it was.
    if (PreMoveMultiLayer(ground, transform()->position(), c, dir, h)) figure.set_position(Vector3(c.x, h, c.z));
    return;
  }
  // Without a walk map nothing stops the move but the step checks.
  const Vector2 m = sceneData_ ? sceneData_->MovePositionEditor(start, Vector2(c.x, c.z)) : Vector2(c.x, c.z);
  // The y of m is world z. The walk map may have moved the target away from c, so the check and
  // the final height both use m.
  if (PreMove(ground, p, Vector3(m.x, c.y, m.y), dir)) figure.set_position(map.GetHeight(m));
}

void TerrainEditorController::UpdateOrbitCamera(Vector3 figure) {
  engine::Transform& cam = *cameraTrans_;
  if (Input::GetMouseButtonDown(kRight)) {
    // The angles at the press are kept because every frame works out the whole drag from them;
    // adding to the current angles instead would count the same movement again.
    CameraAngleStartY = CameraAngleY;
    CameraAngleStartX = CameraAngleX;
    ClickPosition = Input::mousePosition();
  }
  if (Input::GetMouseButton(kRight)) {
    const Vector3 d = Input::mousePosition() - ClickPosition;
    CameraAngleY = d.x * AngleSpeedY + CameraAngleStartY;
    // Starting at 30, a drag of 200 upwards gives 30 - 200 * 0.25 = -20, which is held at -10.
    CameraAngleX = std::clamp(CameraAngleStartX - d.y * AngleSpeedX, AngleMinX, AngleMaxX);
  }
  const float scroll = Input::mouseScrollDelta().y;
  if (std::fabs(scroll) > kScrollMin) {
    CameraDistance = std::clamp(CameraDistance - scroll * ScaleDistanceSpeed, DistanceMin, DistanceMax);
    // Zooming takes effect at once instead of easing out through the step for a clear view below.
    CameraColliderDistance = CameraDistance;
  }

  // The camera's forward points from the focus to where the camera stands.
  cam.set_rotation(Quaternion::Euler(-CameraAngleX, CameraAngleY, 0));
  // A negative pitch looks up, so with CameraAngleX at 30 this points from the focus to a place 30
  // degrees above it.
  const Vector3 d = cam.forward();
  const Vector3 focus = figure + Vector3::up() * kBodyHeight;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(focus, d, hit, CameraDistance,
                               ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding)) {
    CameraColliderDistance = hit.distance;
    // With a hit at 4 the camera stands at 3.5, just in front of the surface. At 0.5 or less,
    // backing off would carry it to the focus or past it, so it stays on the hit point.
    cam.set_position(hit.distance > kCameraStandOff ? hit.point - d * kCameraStandOff : hit.point);
  } else {
    // Once the view is clear the camera glides back out: at 15 a second, going from 4 to 10 takes
    // 0.4 seconds.
    CameraColliderDistance = std::min(CameraColliderDistance + ColliderDistanceSpeed * engine::Time::deltaTime(),
                                      CameraDistance);
    cam.set_position(focus + d * CameraColliderDistance);
  }
  // The rotation so far looks away from the figure; this turns the camera round, and it needs the
  // final position.
  cam.LookAt(focus);
}

}  // namespace editors

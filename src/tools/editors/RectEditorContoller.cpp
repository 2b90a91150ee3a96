/*
 * Lets rectangles be marked on the ground with the mouse and shows them with numbers. Update turns
 * a released button into a ground point by a ray against the terrain layer, and Clicked turns
 * these points into additions to or removals from the shared rectangle map. LateUpdate moves and
 * zooms the camera and draws the outlines, while OnGUI writes the numbers; both read that same
 * map. Awake must come first, as it supplies the clickable plane and the camera setup.
 */
#include "tools/editors/RectEditorContoller.h"

#include <algorithm>
#include <string>

#include "core/ConstDefine.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "tools/editors/EditorOverlay.h"
#include "walkmap/BattleMapSupport.h"

using engine::Color;
using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr int kLeft = 0, kRight = 1;
constexpr float kRayLength = 1000;
constexpr float kGroundSize = 2000;
constexpr float kStartSize = 50;
constexpr float kCameraLift = 200;
constexpr float kCullDistance = 2000;
constexpr float kMoveMin = 0.001f;
const Vector2 kCameraStart{100, 100};

// Whether the closed rectangle holds the point: a rectangle of zero width or height still holds
// the points of its edge, so it can be removed like any other.
bool Holds(const engine::Rect& r, Vector2 p) {
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace

void RectEditorContoller::Awake() {
  rectColor.normal.textColor = Color::red();

  // A ground plane for the clicks anywhere on 2000 x 2000, facing up.
  engine::GameObject* plane = engine::GameObject::CreatePrimitive(engine::PrimitiveType::Quad);
  // The quad is centred on its position, so placing it at (1000, 0, 1000) covers 0 to 2000 on both
  // axes.
  plane->transform()->set_position({kGroundSize / 2, 0, kGroundSize / 2});
  plane->transform()->set_localScale({kGroundSize, kGroundSize, kGroundSize});
  plane->transform()->set_rotation(engine::Quaternion::Euler(90, 0, 0));  // its forward points down
  // The click ray in Update tests only the terrain mask, so the plane needs this layer to be hit.
  plane->set_layer(ConstDefine::Layer::Terrain);

  camera_ = GetComponent<engine::Camera>();
  // The plane exists by now and clicks go through the main camera, so only the view setup is left
  // out; LateUpdate tests camera_ again before zooming.
  if (!camera_) {
    engine::LogError("RectEditorContoller: its object has no camera; the labeller cannot look or zoom");
    return;
  }
  camera_->set_orthographic(true);
  camera_->set_orthographicSize(kStartSize);
  Vector3 p = BattleMapSupport::Instance()->GetHeight(kCameraStart);
  p.y += kCameraLift;
  transform()->set_position(p);
  // Looking straight down needs an explicit up direction. Taking forward for it puts +z at the top
  // of the screen, matching the W key.
  transform()->set_rotation(engine::Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
  camera_->layerCullDistances.fill(kCullDistance);
}

void RectEditorContoller::Update() {
  for (int button : {kLeft, kRight}) {
    // Each button is handled by itself: a miss moves on to the next button, so both can act in one
    // frame.
    if (!Input::GetMouseButtonUp(button)) continue;
    engine::Camera* main = engine::Camera::main();
    if (!main) continue;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(main->ScreenPointToRay(Input::mousePosition()), hit, kRayLength,
                                  ConstDefine::LayerMask::Terrain))
      continue;
    Clicked(button, Vector2(hit.point.x, hit.point.z));
  }
}

void RectEditorContoller::Clicked(int button, Vector2 ground) {
  if (button == kLeft) {
    // The first click stores one corner and the second closes the rectangle, whichever way it was
    // dragged: (30, 10) then (5, 40) gives minimum (5, 10) and maximum (30, 40).
    if (curState == Stete::None) {
      firstPos = ground;
      curState = Stete::First;
      return;
    }
    curState = Stete::None;
    // The number only counts up here, and removing a rectangle does not give its number back.
    rectDic[curIndex++] = engine::Rect::MinMaxRect(std::min(firstPos.x, ground.x), std::min(firstPos.y, ground.y),
                                                   std::max(firstPos.x, ground.x), std::max(firstPos.y, ground.y));
    return;
  }
  if (button != kRight) return;
  // A right click also drops a half-made rectangle, even when it hits none to remove.
  curState = Stete::None;
  for (auto it = rectDic.begin(); it != rectDic.end(); ++it)
    if (Holds(it->second, ground)) {
      // Erasing invalidates the iterator, so the loop is left at once. Where rectangles overlap,
      // one click removes just the first found.
      rectDic.erase(it);
      return;
    }
}

void RectEditorContoller::LateUpdate() {
  const float dt = engine::Time::deltaTime();
  if (camera_)
    camera_->set_orthographicSize(std::clamp(
        camera_->orthographicSize() - Input::mouseScrollDelta().y * cameraSizeSpeed * dt, cameraSizeMin, cameraSizeMax));

  Vector3 move;
  if (Input::GetKey(KeyCode::W)) move += Vector3::forward();
  if (Input::GetKey(KeyCode::A)) move += Vector3::left();
  if (Input::GetKey(KeyCode::S)) move += Vector3::back();
  if (Input::GetKey(KeyCode::D)) move += Vector3::right();
  // Opposite keys cancel to zero, and the threshold then skips the move. Normalising keeps W with
  // D, length about 1.41, as fast as one key alone.
  if (move.sqrMagnitude() > kMoveMin)
    transform()->set_position(transform()->position() + move.normalized() * (cameraMoveSpeed * dt));

  BattleMapSupport& map = *BattleMapSupport::Instance();
  auto corner = [&map](float x, float z) {
    // Each corner takes its own terrain height, but the edge between two corners is straight and
    // does not follow the ground.
    Vector3 p = map.GetHeight(Vector2(x, z));
    p.y += kLineLift;
    return p;
  };
  for (const auto& [number, r] : rectDic) {
    const Vector3 c[4] = {corner(r.xMin(), r.yMin()), corner(r.xMax(), r.yMin()), corner(r.xMax(), r.yMax()),
                          corner(r.xMin(), r.yMax())};
    // The modulo joins the last corner back to the first, 3 to 0. The lines are issued anew each
    // frame, so a removed rectangle gets no further ones.
    for (int k = 0; k < 4; ++k) engine::Debug::DrawLine(c[k], c[(k + 1) % 4], Color::white(), kLineDuration, false);
  }
}

void RectEditorContoller::OnGUI() {
  engine::Camera* main = engine::Camera::main();
  if (!main) return;
  BattleMapSupport& map = *BattleMapSupport::Instance();
  const float width = static_cast<float>(engine::Screen::width()), height = static_cast<float>(engine::Screen::height());
  for (const auto& [number, r] : rectDic) {
    // The number is anchored at the rectangle's centre, at the terrain height there, and projected
    // through the main camera, the same one the clicks use.
    const Vector3 screen = main->WorldToScreenPoint(map.GetHeight(r.center()));
    if (!LabelVisible(screen, width, height)) continue;
    engine::GUI::Label(LabelRect(screen, height), std::to_string(number), rectColor);
  }
}

}  // namespace editors

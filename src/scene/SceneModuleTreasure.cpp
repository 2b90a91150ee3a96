// The scripts' members of the scene manager for treasure pictures, screen captures, fishing
// checks, the PvP state of the ground and role look-ups by type.

#include <optional>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "scene/SceneBindings.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"

// CaptureScreen is bound with and without a camera, and both lambdas return the manager's result.
// The id and pose lists come in as Variants and pass through ListOrNil, with the element type
// named at each call.
void RegisterSceneManagerTreasure() {
  using S = SceneManager;
  using V = engine::Variant;
  // The element type given to ListOrNil must match the manager's parameter: float for a pose,
  // uint32_t for ids.
  engine::Reflect<S>()
      .Method("CreateTreasure", [](S& s, engine::RenderTexture* rt, const V& pose, engine::Vector2 flag) {
        // The render texture goes on as a raw pointer, with no null check in between.
        s.CreateTreasure(rt, ListOrNil<float>(pose), flag);
      })
      .Method("MoveToTreasure", &S::MoveToTreasure)
      .Method("SaveMulTreasure", &S::SaveMulTreasure)
      .Method("CaptureScreen", [](S& s) { return s.CaptureScreen(); })
      .Method("CaptureScreen", [](S& s, engine::Camera* camera) { return s.CaptureScreen(camera); })
      .Method("DownLoadTreasure", &S::DownLoadTreasure)
      .Method("CheckFishing", &S::CheckFishing)
      .Method("LockFinshingRotation", &S::LockFinshingRotation)
      .Method("ReleaseLockFishing", &S::ReleaseLockFishing)
      .Method("OnFishing", &S::OnFishing)
      .Method("bCheckSceneFishData", &S::bCheckSceneFishData)
      .Method("GetPosPvpState", &S::GetPosPvpState)
      .Method("GetNearestById", &S::GetNearestById)
      .Method("GetNearestByIds", [](S& s, const V& ids, bool check) {
        // The result goes back to the script as the manager gives it; only the id list is
        // converted.
        return s.GetNearestByIds(ListOrNil<uint32_t>(ids), check);
      })
      .Method("GetInRangeByIds", [](S& s, const V& ids, float dis) {
        // Same conversion as GetNearestByIds, with a distance in place of the flag.
        return s.GetInRangeByIds(ListOrNil<uint32_t>(ids), dis);
      })
      .Method("MoveCamera", &S::MoveCamera)
      .Method("StopMoveCamera", &S::StopMoveCamera)
      .Method("IsCamOnTrans", &S::IsCamOnTrans)
      .Method("CreateMovie", &S::CreateMovie)
      .Method("StopMovie", &S::StopMovie)
      .Method("PlayMovie", &S::PlayMovie);
}

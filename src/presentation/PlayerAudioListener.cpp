/*
 * Switches hearing between two listeners, the main camera's and one placed on the player. The
 * constructor moves it to the player, UpdateDir turns that listener with the camera, Enable
 * switches between the two, and ToolkitUtil is told the current one at each switch.
 */
#include "presentation/PlayerAudioListener.h"

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/ToolkitUtil.h"

namespace {

engine::AudioListener* CameraListener() {
  engine::Camera* camera = engine::Camera::main();
  return camera ? camera->GetComponent<engine::AudioListener>() : nullptr;
}

}  // namespace

PlayerAudioListener::PlayerAudioListener(engine::GameObject& parent) {
  engine::AudioListener* cameraListener = CameraListener();
  if (!cameraListener) return;
  cameraListener->set_enabled(false);
  engine::GameObject* go = engine::GameObject::Create("PlayerAudioListener");
  go->transform()->SetParent(parent.transform(), false);
  go->transform()->set_localPosition(engine::Vector3::zero());
  m_Obj = go;
  m_Listener = go->AddComponent<engine::AudioListener>();
  toolkit::ToolkitUtil::SetAudioListener(m_Listener.get());
}

void PlayerAudioListener::UpdateDir() {
  engine::Camera* camera = engine::Camera::main();
  engine::GameObject* go = m_Obj.get();
  if (!camera || !go) return;
  const engine::Vector3 angles = camera->transform()->eulerAngles();
  // The pitch is dropped: a camera at (30, 90, 0) gives (0, 90, 0).
  m_vDir = engine::Vector3(0, angles.y, angles.z);
  go->transform()->set_eulerAngles(m_vDir);
}

void PlayerAudioListener::Enable(bool bEnable) {
  engine::AudioListener* cameraListener = CameraListener();
  if (!cameraListener) return;
  engine::AudioListener* own = m_Listener.get();
  if (bEnable) {
    // Without an own listener the camera's must stay on, as nothing could take over from it.
    if (!own) return;
    cameraListener->set_enabled(false);
    own->set_enabled(true);
    toolkit::ToolkitUtil::SetAudioListener(own);
    return;
  }
  cameraListener->set_enabled(true);
  if (own) own->set_enabled(false);
  toolkit::ToolkitUtil::SetAudioListener(cameraListener);
}

// Leaves the camera's listener as it is; Enable(false) is what turns it back on. With both
// references cleared, UpdateDir and Enable(true) do nothing afterwards.
void PlayerAudioListener::Release() {
  if (engine::GameObject* go = m_Obj.get()) engine::Object::DestroyImmediate(go);
  m_Obj = nullptr;
  m_Listener = nullptr;
}

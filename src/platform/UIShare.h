#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"

// Screenshot sharing: captures the drawn screen in the GUI pass of the frame it is asked in,
// saves the capture as a numbered PNG ("share_<n>.png", n one more than the preference
// "ScreenTextureId", so every picture gets a new name) in the app's writable folder and, for
// SaveTexture, hands it to the phone's album 0.3 s later (on Android, the only platform with an
// album to hand it to). The panel manager adds it to the UI root.
class UIShare : public engine::Behaviour {
  MM_OBJECT(UIShare, engine::Behaviour)
 public:
  static constexpr const char* kNumberKey = "ScreenTextureId";
  static constexpr float kAlbumDelay = 0.3f;

  static inline engine::PerEngine<engine::Ref<UIShare>> Instance;

  void Awake() override { Instance = this; }
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

  void ShotScreenTexture() { IsShot = true; }
  void DestroyScreenTexture();
  void SaveTexture();
  // Saves without the album; the full path of the saved picture (the previous one, or "", when
  // there is no capture or the write failed).
  std::string SaveTextureOmbra();

  engine::Ref<engine::Texture2D> ScreenTexture;
  bool IsShot = false;
  std::string curShareImageName;
  std::string curShareImageFullPath;
  // The names of the pictures this component wrote, in order.
  const std::vector<std::string>& savedNames() const { return savedNames_; }

 private:
  bool Save();
  void Capture();
  std::optional<float> albumAt_;  // game time of the pending album hand-over
  std::vector<std::string> savedNames_;
};

/*
 * Turns a raised flag into a screen capture in the next GUI pass, and the held capture into a
 * numbered PNG on disk. A new capture replaces the held one, while saving only reads it, so one
 * capture can be saved again under a new number. The name and path of the last successful save are
 * shared state: the delayed album step in Update reads them when it falls due, not when it is
 * scheduled.
 */
#include "platform/UIShare.h"

#include <filesystem>
#include <fstream>

#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/java/JavaObject.h"
#include "engine/render/RenderTexture.h"
#include "platform/AndroidSDK.h"
#include "platform/PlatformModule.h"

void UIShare::OnGUI() {
  if (!IsShot) return;
  // The flag drops before the capture, so later GUI passes do nothing until it is raised again.
  IsShot = false;
  Capture();
}

void UIShare::Capture() {
  DestroyScreenTexture();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::RenderTexture* previous = engine::RenderTexture::active();
  // With no render texture active, ReadPixels reads the screen itself; the earlier target is put
  // back once the pixels are copied.
  engine::RenderTexture::set_active(nullptr);
  auto* shot = engine::Object::New<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
  shot->set_name("UIShare");
  shot->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  shot->Apply();
  engine::RenderTexture::set_active(previous);
  ScreenTexture = shot;
}

void UIShare::DestroyScreenTexture() {
  if (engine::Texture2D* tex = ScreenTexture.get()) engine::Object::DestroyImmediate(tex);
  ScreenTexture = nullptr;
}

bool UIShare::Save() {
  engine::Texture2D* tex = ScreenTexture.get();
  if (!tex) return false;
  // No stored number gives 1, and a stored 7 gives share_8.png. The new number is stored only
  // after a good write, so a failed one is tried again.
  const int n = engine::Prefs::HasKey(kNumberKey) ? engine::Prefs::GetInt(kNumberKey) + 1 : 1;
  const std::string name = "share_" + std::to_string(n) + ".png";
  const std::string path = engine::Application::persistentDataPath() + "/" + name;
  const std::vector<uint8_t> png = tex->EncodeToPNG();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Testing after close() lets a failed open, write or final flush all end here, with the name,
  // path and counter still at their earlier values.
  if (png.empty() || !out) {
    LogManager::LogWarning("UIShare: the picture cannot be written to " + path);
    return false;
  }
  curShareImageName = name;
  curShareImageFullPath = path;
  savedNames_.push_back(name);
  engine::Prefs::SetInt(kNumberKey, n);
  engine::Prefs::Save();
  return true;
}

void UIShare::SaveTexture() {
  if (Save()) albumAt_ = engine::Time::time() + kAlbumDelay;
}

std::string UIShare::SaveTextureOmbra() {
  Save();
  return curShareImageFullPath;
}

void UIShare::Update() {
  if (!albumAt_ || engine::Time::time() < *albumAt_) return;
  // Cleared before the checks, so a hand-over is tried once, whatever its outcome.
  albumAt_.reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(curShareImageFullPath, ec) || !AndroidSDK::OnAndroid()) return;
  try {
    AndroidSDK::Instance().Image2Album(curShareImageFullPath, curShareImageName);
  } catch (const engine::JavaException& e) {
    LogManager::LogWarning(std::string("UIShare: the picture cannot go to the album: ") + e.what());
  }
}

void UIShare::OnDestroy() {
  DestroyScreenTexture();
  // Another component may have taken over Instance by now, and its entry must stay.
  if (Instance.get() == this) Instance = nullptr;
}

void ReflectUIShare() {
  engine::Reflect<UIShare>()
      .StaticProp("Instance", [] { return UIShare::Instance.get(); })
      .Prop("ScreenTexture", [](UIShare& s) { return s.ScreenTexture.get(); },
            [](UIShare& s, engine::Texture2D* t) { s.ScreenTexture = t; })
      .Method("ShotScreenTexture", &UIShare::ShotScreenTexture)
      .Method("DestroyScreenTexture", &UIShare::DestroyScreenTexture)
      .Method("SaveTexture", &UIShare::SaveTexture)
      .Method("SaveTextureOmbra", &UIShare::SaveTextureOmbra);
}

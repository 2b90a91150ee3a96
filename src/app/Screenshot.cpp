/*
 * Captures the screen as a PNG file and, only after the file is written, records its size and draw
 * count in the run report.
 */
#include "app/Screenshot.h"

#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

bool WriteScreenshot(const std::string& path, RunReport& report) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::RenderTexture* previous = engine::RenderTexture::active();
  // ReadPixels reads the screen only while no render texture is active; the caller's target goes
  // back right after the read.
  engine::RenderTexture::set_active(nullptr);
  auto* shot = engine::Object::New<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
  shot->set_name("Screenshot");
  shot->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  engine::RenderTexture::set_active(previous);
  const std::vector<uint8_t> png = shot->EncodeToPNG();
  engine::Object::DestroyImmediate(shot);
  if (png.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  // Closing flushes the buffer, so testing the stream here catches a failed open, write or flush
  // alike.
  if (!out) {
    engine::LogError("screenshot: cannot write '" + path + "'");
    return false;
  }
  report.screenshotWidth = w;
  report.screenshotHeight = h;
  report.screenshotBytes = png.size();
  report.screenshotDraws = engine::ScreenDrawsPainted();
  return true;
}

// PNG, JPEG and TGA files as textures read them: header checks, then the decode on first use.
#include "FuzzSupport.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  std::span<const uint8_t> bytes(data, size);
  engine::ImageInfo info;
  std::string error;
  const bool whole = engine::ReadImageInfo(bytes, info, error);
  engine::Texture2D* tex = engine::Texture2D::FromEncoded("fuzz", bytes, error);
  if (whole != (tex != nullptr)) __builtin_trap();
  if (!tex) return 0;
  tex->GetPixel(0, 0);
  // A decode that fails leaves the texture empty; one that works has the header's size.
  if (tex->width() != 0 && (tex->width() != info.width || tex->height() != info.height)) __builtin_trap();
  engine::Texture2D* other = engine::Object::New<engine::Texture2D>(1, 1);
  other->LoadImage(bytes);
  return 0;
}

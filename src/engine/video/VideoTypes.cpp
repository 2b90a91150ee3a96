/*
 * Ties the video classes into the engine: it declares their members and enums for reflection and
 * makes .mp4 assets load as VideoClip objects that carry only a length. The module object names
 * this registration together with the asset and camera modules it depends on.
 */
#include "engine/video/VideoTypes.h"

#include <mutex>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Reflect.h"
#include "engine/video/Video.h"
#include "engine/video/VideoClip.h"

namespace engine {

namespace {
Object* LoadVideo(const AssetLoadContext& ctx, std::string& error) {
  double seconds = 0;
  // On failure the reader has already filled in the error, so null is returned without adding to
  // it.
  if (!ReadMp4Length(ctx.bytes, seconds, error)) return nullptr;
  return Object::New<VideoClip>(seconds);
}
}  // namespace

void RegisterVideoTypes() {
  // Makes repeated and concurrent calls harmless: later callers wait for the first run to finish,
  // then skip it.
  static std::once_flag once;
  std::call_once(once, [] {
    ReflectVideoClip();
    ReflectVideoPlayer();
    // The full-screen enums belong to no reflected class here, so they are declared on their own
    // rather than in a class's chain.
    ReflectEnum("FullScreenMovieControlMode", {std::pair{"Full", FullScreenMovieControlMode::Full},
                                               std::pair{"Minimal", FullScreenMovieControlMode::Minimal},
                                               std::pair{"CancelOnInput", FullScreenMovieControlMode::CancelOnInput},
                                               std::pair{"Hidden", FullScreenMovieControlMode::Hidden}});
    ReflectEnum("FullScreenMovieScalingMode", {std::pair{"None", FullScreenMovieScalingMode::None},
                                               std::pair{"AspectFit", FullScreenMovieScalingMode::AspectFit},
                                               std::pair{"AspectFill", FullScreenMovieScalingMode::AspectFill},
                                               std::pair{"Fill", FullScreenMovieScalingMode::Fill}});
    RegisterAssetLoader(".mp4", &LoadVideo);
  });
}

const Module& VideoModule() {
  static const Module m{"engine.video", {&AssetsModule(), &CameraModule()}, &RegisterVideoTypes};
  return m;
}

}  // namespace engine

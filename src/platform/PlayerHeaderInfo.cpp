/*
 * Holds the player's avatar texture per engine and describes the profile record to the scripts.
 */
#include "platform/PlayerHeaderInfo.h"

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "platform/PlatformModule.h"

PlayerHeaderInfo& PlayerHeaderInfo::Instance() { return engine::Services::Current().Get<PlayerHeaderInfo>(); }

// Dropping the reference after the destroy keeps a second Clear from destroying the same texture
// again. Setting a new texture does not destroy the old one; only this method does.
void PlayerHeaderInfo::Clear() {
  if (engine::Texture2D* held = texture2d.get()) engine::Object::Destroy(held);
  texture2d = nullptr;
}

// The registered constructor lets scripts create records, and the quoted names are the ones they
// use, so renaming one breaks them.
void ReflectLocalPersonInfo() {
  using P = LocalPersonInfo;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  engine::Reflect<P>()
      .Constructor<>()
      .Field("nickName", &P::nickName, RW)
      .Field("openId", &P::openId, RW)
      .Field("gender", &P::gender, RW)
      .Field("pictureSmall", &P::pictureSmall, RW)
      .Field("pictureMiddle", &P::pictureMiddle, RW)
      .Field("pictureLarge", &P::pictureLarge, RW)
      .Field("province", &P::province, RW)
      .Field("city", &P::city, RW)
      .Field("gpsCity", &P::gpsCity, RW)
      .Field("distance", &P::distance, RW)
      .Field("isFriend", &P::isFriend, RW)
      .Field("timestamp", &P::timestamp, RW)
      .Field("lang", &P::lang, RW)
      .Field("country", &P::country, RW);
}

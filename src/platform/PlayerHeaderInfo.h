#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "ui/UiPorts.h"

// The player's own avatar texture, which the UI's web-image loader shows instead of loading it
// again; the publisher bridge's LoginOut clears it. One per engine; it serves the UI's
// IPlayerHeadPicture port.
class PlayerHeaderInfo : public IPlayerHeadPicture {
 public:
  static PlayerHeaderInfo& Instance();

  engine::Texture2D* Texture2d() override { return texture2d.get(); }
  void set_Texture2d(engine::Texture2D* texture) override { texture2d = texture; }
  // Destroys the held texture, when there is one, and holds none.
  void Clear();

  engine::Ref<engine::Texture2D> texture2d;
};

// The publisher's profile record of a player; the scripts read, write and create them.
struct LocalPersonInfo {
  MM_SHARED(LocalPersonInfo)

 public:
  std::string nickName;
  std::string openId;
  std::string gender;
  std::string pictureSmall;
  std::string pictureMiddle;
  std::string pictureLarge;
  std::string province;
  std::string city;
  std::string gpsCity;
  int32_t distance = 0;
  bool isFriend = false;
  int64_t timestamp = 0;
  std::string lang;
  std::string country;
};

// "GameConfig.txt" from the package and the web configuration fetched from its URL.
#include "FuzzSupport.h"
#include "startup/GameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  std::string error;
  GameLocalConfig::Parse(text, error);
  if (auto web = GameConfig::Parse(text, error))
    for (const GameConfig::TextKey& key : GameConfig::TextKeys()) (void)((*web).*(key.field));
  return 0;
}

// Device profiles (--profile), every fact the client answers about its device.
#include "FuzzSupport.h"
#include "engine/device/DeviceProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::DeviceProfileLoad load = engine::DeviceProfile::LoadJson(fuzz::Text(data, size));
  if (load.profile) {
    // A good profile runs an engine.
    engine::EngineConfig cfg;
    cfg.profile = *load.profile;
    engine::Engine e(cfg);
  }
  return 0;
}

// The package's device list "AutoSetting.txt" of the first-run quality level.
#include "FuzzSupport.h"
#include "presentation/SystemSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  const std::string_view text = fuzz::Text(data, size);
  // A model name from the input itself, so that lines match as well as miss.
  const std::size_t cut = text.find_first_of("\t\r");
  for (std::string_view model : {std::string_view("mmoclient phone"), text.substr(0, cut == std::string_view::npos ? 0 : cut)})
    SystemSetting::FindDeviceLevel(text, model);
  return 0;
}

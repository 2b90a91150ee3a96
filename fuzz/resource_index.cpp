// The resource index (Resource.txt) and lookups by resource path.
#include "FuzzSupport.h"
#include "core/TabBase.h"
#include "resource/ResourceConfig.h"

// Splits the input into a lookup path and an index text, loads the text and resolves rows by path
// and by id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  std::string_view path = in.Part();
  std::string_view text = in.Take();
  auto index = ResourceConfig::New();
  // A refused text ends only the load; the lookups below still run on whatever the index holds.
  try {
    index->LoadConfig(text);
  } catch (const ConfigTableError&) {
  }
  for (std::string_view p : {path, std::string_view("ui/uidialog.prefab"), std::string_view("")}) {
    if (const ResourceTab* row = index->FindTab(p)) row->AssetBundlePath();
    index->GetTab(p);
  }
  for (const auto& [id, row] : index->GetAllTabs()) {
    row->AssetBundlePath();
    index->GetTab(id);
  }
  // Instance is static, so it is cleared before the next input.
  ResourceConfig::Instance.reset();
  return 0;
}

// The updater's package list (the text of its list bundle): parsed, compared with the stored
// package versions and summed into the download the updater announces.
#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "resource/ForceAutoFix.h"
#include "resource/ResPackageConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  ResPackageConfig::Create()->LoadConfig(fuzz::Text(data, size));
  auto* fix = engine::GameObject::Create("ForceAutoFix")->AddComponent<ForceAutoFix>();
  fix->IsUpdate = true;
  fix->CompareVersion();
  if (fix->GetNeedDownloadSize() < 0 || ForceAutoFix::GetDownloadSize() < 0) __builtin_trap();
  fix->EndUpdate();
  return 0;
}

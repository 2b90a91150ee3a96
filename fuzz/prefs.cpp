// The preference file as a previous run (or a tampered disk) left it.
#include "FuzzSupport.h"
#include "engine/prefs/PrefsStore.h"

// Opens the input as a preference file, reads keys it may or may not hold through each typed
// getter, then saves a string and reopens the file. A save that reports success must give the same
// string back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz::WriteTemp("prefs.json", fuzz::Text(data, size));
  std::filesystem::remove(path.string() + ".bad");
  engine::PrefsStore store = engine::PrefsStore::OpenFile(path);
  for (const char* key : {"AppVersion", "FixVersion", "", "a"}) {
    store.HasKey(key);
    store.GetString(key);
    store.GetInt(key);
    store.GetFloat(key);
  }
  store.SetString("AppVersion", "1.0.0.2");
  if (store.Save()) {
    engine::PrefsStore again = engine::PrefsStore::OpenFile(path);
    if (again.GetString("AppVersion") != "1.0.0.2") __builtin_trap();
  }
  return 0;
}

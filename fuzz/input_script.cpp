// Input scripts (--input): one scripted event a line, queued into the input feed.
#include "FuzzSupport.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  engine::InputScript script = engine::InputScript::Parse(fuzz::Text(data, size));
  engine::InputFeed feed;
  script.QueueInto(feed);
  return 0;
}

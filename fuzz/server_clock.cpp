// The server clock as the login answer and the scripts set it: the server's UTC second, its zone
// in hours and a UTC second to show with a date pattern, then every server-clock reading.
#include <cstring>
#include <exception>

#include "FuzzSupport.h"
#include "engine/sys/DateTime.h"
#include "ui/UITools.h"

namespace {
int32_t Int32(fuzz::Input& in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | in.Byte();
  int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const int32_t serverUtc = Int32(in), zone = Int32(in), second = Int32(in);
  const std::string format(in.Take());
  engine::DateTime::SetClock([] { return int64_t{1700000000000}; });  // the device: November 2023
  UITools& t = *UITools::Instance();
  t.InitUtcTime(serverUtc);
  t.SetTimeArea(zone);
  t.GetServerUtcNow();
  t.DeltaSecondToUtcNow(second);
  // Dates past year 9999 or before year 1 are refused by the date code with out_of_range.
  try {
    t.GetDataTimeFromUtc(second, format);
  } catch (const std::exception&) {
  }
  try {
    t.GetTodaySecondServer();
    t.GetServerDayOfWeek();
  } catch (const std::exception&) {
  }
  UITools::FormatTimeString(second, true);
  UITools::FormatSecondToHMS(second);
  engine::DateTime::SetClock(nullptr);
  return 0;
}

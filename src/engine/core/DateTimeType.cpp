// The date value as the scripts see it: a copy of an engine::DateTime in a shared object of the
// class "DateTime", with the calendar fields as read-only properties, the usual additions and
// text forms, and comparison by value.
#include "engine/core/DateTimeType.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {

const DateTime& AsDate(const void* p) { return *static_cast<const DateTime*>(p); }

// Text forms follow the device's culture, as the platform's date formatting does.
std::string DeviceCulture() {
  const Engine* e = Engine::Current();
  return e ? e->profile.culture : std::string("en-US");
}

}  // namespace

ClassInfo& DateTimeClass() {
  static ClassInfo& c = [] () -> ClassInfo& {
    ClassInfo& ci = Registry::Get().Declare("DateTime", nullptr, ClassKind::Shared);
    ci.compareValues = [](const void* a, const void* b) {
      const DateTime &x = AsDate(a), &y = AsDate(b);
      return x < y ? -1 : x == y ? 0 : 1;
    };
    ci.valueText = [](const void* self) { return AsDate(self).ToString("G", DeviceCulture()); };
    return ci;
  }();
  return c;
}

void RegisterDateTimeType() {
  static bool done = false;
  if (done) return;
  done = true;
  using D = DateTime;
  Reflect<D>(DateTimeClass())
      .Static("New", [](int year, int month, int day, int hour, int minute, int second) {
        return D(year, month, day, hour, minute, second);
      }, {Variant(0), Variant(0), Variant(0)})
      .Prop("Year", &D::Year)
      .Prop("Month", &D::Month)
      .Prop("Day", &D::Day)
      .Prop("Hour", &D::Hour)
      .Prop("Minute", &D::Minute)
      .Prop("Second", &D::Second)
      .Prop("Millisecond", &D::Millisecond)
      .Prop("DayOfWeek", [](D& d) { return static_cast<int32_t>(d.DayOfWeek()); })  // Sunday 0 .. Saturday 6
      .Prop("DayOfYear", &D::DayOfYear)
      .Prop("Ticks", &D::Ticks)
      .Prop("Date", &D::Date)
      .Method("AddMilliseconds", &D::AddMilliseconds)
      .Method("AddSeconds", &D::AddSeconds)
      .Method("AddMinutes", &D::AddMinutes)
      .Method("AddHours", &D::AddHours)
      .Method("AddDays", &D::AddDays)
      .Method("AddMonths", &D::AddMonths)
      .Method("AddYears", &D::AddYears)
      .Method("ToString", [](D& d) { return d.ToString("G", DeviceCulture()); })
      .Method("ToString", [](D& d, std::string format) { return d.ToString(format, DeviceCulture()); });
}

}  // namespace engine

/*
 * Builds device profiles, either from built-in presets or from JSON laid over the phone preset.
 * Parsing is driven by tables that pair each key with a handler; ReadObject walks a JSON object,
 * looks up each key and lets its handler check the value and store it in the owner. Nested objects
 * go through ReadObject again with their own table. The first bad value stops the load, and its
 * message gains context on the way up until Fail logs it and returns it without a profile.
 * Handlers write straight into the profile being built, so a failed one must be dropped, as
 * ParseProfile does.
 */
#include "engine/device/DeviceProfile.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/log/Log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// One row of a name table. The tables serve both directions, NameOf from value to name and
// EnumField from name or number to value, so an enum value without a row can be neither printed
// nor loaded.
template <class E>
struct EnumEntry {
  std::string_view name;
  E value;
};

constexpr EnumEntry<RuntimePlatform> kPlatforms[] = {
    {"OSXEditor", RuntimePlatform::OSXEditor},       {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
    {"WindowsEditor", RuntimePlatform::WindowsEditor}, {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
    {"Android", RuntimePlatform::Android},           {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
};
constexpr EnumEntry<NetworkReachability> kReachability[] = {
    {"NotReachable", NetworkReachability::NotReachable},
    {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
    {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork},
};
constexpr EnumEntry<ScreenOrientation> kOrientations[] = {
    {"Portrait", ScreenOrientation::Portrait},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", ScreenOrientation::LandscapeRight},
    {"AutoRotation", ScreenOrientation::AutoRotation},
};
constexpr EnumEntry<BatteryStatus> kBattery[] = {
    {"Unknown", BatteryStatus::Unknown},         {"Charging", BatteryStatus::Charging},
    {"Discharging", BatteryStatus::Discharging}, {"NotCharging", BatteryStatus::NotCharging},
    {"Full", BatteryStatus::Full},
};

template <class E, size_t N>
std::optional<std::string_view> NameOf(const EnumEntry<E> (&table)[N], E v) {
  for (const auto& e : table)
    if (e.value == v) return e.name;
  return std::nullopt;
}

const char* TypeName(const Json& j) { return j.type_name(); }

// Handlers read one key's value into the owner; on failure they fill `err` and return false.
template <class Owner>
using Handler = std::function<bool(const Json&, Owner&, std::string& err)>;
template <class Owner>
using FieldTable = std::vector<std::pair<std::string_view, Handler<Owner>>>;

// Applies each key of a JSON object to the owner and stops at the first failure, leaving the keys
// handled before it already written. Keys absent from the JSON are not touched, so the owner's
// existing values act as defaults. `where` is the dotted path of this object and is empty for the
// root: inside "voice", the key "codes" becomes "voice.codes" in messages.
template <class Owner>
bool ReadObject(const Json& j, Owner& owner, const FieldTable<Owner>& table, const std::string& where,
                std::string& err) {
  if (!j.is_object()) {
    err = (where.empty() ? std::string("the profile") : "\"" + where + "\"") + " must be an object, got " +
          TypeName(j);
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    std::string path = where.empty() ? key : where + "." + key;
    const Handler<Owner>* handler = nullptr;
    for (const auto& [name, h] : table)
      if (name == key) handler = &h;
    if (!handler) {
      // An unknown key is skipped without looking at its value.
      LogWarning("Device profile: unknown key \"" + path + "\" ignored");
      continue;
    }
    // Handlers write just the reason, such as "must be a string, got number"; the path is put in
    // front here, so a handler need not know where it is used.
    std::string why;
    if (!(*handler)(value, owner, why)) {
      err = "\"" + path + "\" " + why;
      return false;
    }
  }
  return true;
}

// The field makers take a member pointer and return a handler that works on whichever owner it is
// given, which lets one static table serve every load.
template <class Owner>
Handler<Owner> StringField(std::string Owner::*member) {
  return [member](const Json& j, Owner& o, std::string& err) {
    // The comma expression sets the message and then returns false; the other handlers use the
    // same form.
    if (!j.is_string()) return err = std::string("must be a string, got ") + TypeName(j), false;
    o.*member = j.get<std::string>();
    return true;
  };
}

template <class Owner>
Handler<Owner> BoolField(bool Owner::*member) {
  return [member](const Json& j, Owner& o, std::string& err) {
    if (!j.is_boolean()) return err = std::string("must be true or false, got ") + TypeName(j), false;
    o.*member = j.get<bool>();
    return true;
  };
}

// Gives the value of a JSON integer that fits int64_t, otherwise nullopt. The JSON library types a
// number by how it is written, so 2.0 is a float and is refused here.
std::optional<int64_t> AsInteger(const Json& j) {
  // Unsigned has to be tested first, because is_number_integer is also true for unsigned values
  // and reading a large one as int64_t would turn it negative.
  if (j.is_number_unsigned()) {
    auto v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(v);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}

// Both bounds are inclusive, and `out` is written only on success.
bool ReadInt(const Json& j, int64_t lo, int64_t hi, int64_t& out, std::string& err) {
  auto v = AsInteger(j);
  if (!v) return err = std::string("must be an integer, got ") + TypeName(j), false;
  if (*v < lo || *v > hi)
    return err = "must be between " + std::to_string(lo) + " and " + std::to_string(hi), false;
  out = *v;
  return true;
}

// The bounds must lie within int, since the cast back from int64_t relies on them; for example
// 16384 passes for a screen width and 16385 is an error.
template <class Owner>
Handler<Owner> IntField(int Owner::*member, int64_t lo, int64_t hi) {
  return [member, lo, hi](const Json& j, Owner& o, std::string& err) {
    int64_t v = 0;
    if (!ReadInt(j, lo, hi, v, err)) return false;
    o.*member = static_cast<int>(v);
    return true;
  };
}

template <class Owner>
Handler<Owner> FloatField(float Owner::*member, double lo, double hi) {
  return [member, lo, hi](const Json& j, Owner& o, std::string& err) {
    if (!j.is_number()) return err = std::string("must be a number, got ") + TypeName(j), false;
    double v = j.get<double>();
    // The range is tested as a double before narrowing to float. Written as a negated "inside"
    // test, it also refuses NaN, which compares false with everything.
    if (!(v >= lo && v <= hi)) return err = "must be between " + std::to_string(lo) + " and " + std::to_string(hi), false;
    o.*member = static_cast<float>(v);
    return true;
  };
}

// Enums take the engine's number or the value's name.
template <class Owner, class E, size_t N>
Handler<Owner> EnumField(E Owner::*member, const EnumEntry<E> (&table)[N]) {
  // The table is captured by reference, so it must have static storage as the constexpr arrays
  // above do. Numbers are matched against the rows, not cast: for a platform, 11 gives Android,
  // while 3 fails because the ids have gaps. Names must match exactly, including case.
  return [member, &table](const Json& j, Owner& o, std::string& err) {
    if (auto v = AsInteger(j)) {
      for (const auto& e : table)
        if (static_cast<int64_t>(e.value) == *v) return o.*member = e.value, true;
      return err = "has no value " + std::to_string(*v), false;
    }
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      for (const auto& e : table)
        if (e.name == s) return o.*member = e.value, true;
      return err = "has no value \"" + s + "\"", false;
    }
    return err = std::string("must be a number or a name, got ") + TypeName(j), false;
  };
}

// Each table is a function-local static, built on first use and then shared. The keys are views of
// string literals, so a key made at run time would need storage that lasts as long as the table.
const FieldTable<ScreenProfile>& ScreenFields() {
  static const FieldTable<ScreenProfile> table = {
      {"width", IntField(&ScreenProfile::width, 1, 16384)},
      {"height", IntField(&ScreenProfile::height, 1, 16384)},
      {"dpi", FloatField(&ScreenProfile::dpi, 1, 10000)},
      {"orientation", EnumField(&ScreenProfile::orientation, kOrientations)},
  };
  return table;
}

const FieldTable<CrashReportEntry>& CrashReportFields() {
  static const FieldTable<CrashReportEntry> table = {
      {"time", StringField(&CrashReportEntry::time)},
      {"text", StringField(&CrashReportEntry::text)},
  };
  return table;
}

Handler<VoiceProfile> StringListField(std::vector<std::string> VoiceProfile::*member) {
  return [member](const Json& j, VoiceProfile& o, std::string& err) {
    if (!j.is_array()) return err = std::string("must be an array of strings, got ") + TypeName(j), false;
    // The list is collected aside and assigned once every item has passed. It replaces the
    // preset's list instead of adding to it, so an empty array clears the field.
    std::vector<std::string> list;
    for (const Json& item : j) {
      if (!item.is_string()) return err = std::string("must hold strings only, got ") + TypeName(item), false;
      list.push_back(item.get<std::string>());
    }
    o.*member = std::move(list);
    return true;
  };
}

const FieldTable<VoiceResultCodes>& VoiceCodeFields() {
  using C = VoiceResultCodes;
  // Result codes may be any int, so the bounds reject just what the field cannot hold.
  constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  static const FieldTable<C> table = {
      {"init", IntField(&C::init, lo, hi)},
      {"enterRoom", IntField(&C::enterRoom, lo, hi)},
      {"startRecording", IntField(&C::startRecording, lo, hi)},
      {"record", IntField(&C::record, lo, hi)},
      {"upload", IntField(&C::upload, lo, hi)},
      {"download", IntField(&C::download, lo, hi)},
      {"speechToText", IntField(&C::speechToText, lo, hi)},
      {"play", IntField(&C::play, lo, hi)},
  };
  return table;
}

const FieldTable<VoiceProfile>& VoiceFields() {
  using V = VoiceProfile;
  static const FieldTable<V> table = {
      {"latencyPolls", IntField(&V::latencyPolls, 0, 100000)},
      {"codes",
       [](const Json& j, V& v, std::string& err) {
         // The inner message already carries a full path, and the callers wrap it again. A string
         // given for "init" ends up as: "voice" is invalid: "voice.codes" is invalid:
         // "voice.codes.init" must be an integer, got string.
         std::string inner;
         if (ReadObject(j, v.codes, VoiceCodeFields(), "voice.codes", inner)) return true;
         err = "is invalid: " + inner;
         return false;
       }},
      {"fileIds", StringListField(&V::fileIds)},
      {"recognisedTexts", StringListField(&V::recognisedTexts)},
      {"downloadDurationMs", IntField(&V::downloadDurationMs, 0, 3600 * 1000)},
  };
  return table;
}

const FieldTable<DeviceProfile>& ProfileFields() {
  using P = DeviceProfile;
  static const FieldTable<P> table = {
      {"platform", EnumField(&P::platform, kPlatforms)},
      {"isEditor", BoolField(&P::isEditor)},
      {"deviceModel", StringField(&P::deviceModel)},
      {"operatingSystem", StringField(&P::operatingSystem)},
      {"processorType", StringField(&P::processorType)},
      {"systemMemorySize", IntField(&P::systemMemorySize, 0, std::numeric_limits<int>::max())},
      {"batteryLevel",
       [](const Json& j, P& p, std::string& err) {
         // FloatField checks the type and the outer range -1..1 and stores the value; the next
         // line then refuses what lies between -1 and 0. So -1 and 0.5 pass, while -0.5 gets
         // through the first check and fails the second. Comparing with -1 is exact, as float
         // represents it without rounding.
         if (!FloatField(&P::batteryLevel, -1, 1)(j, p, err)) return false;
         if (p.batteryLevel < 0 && p.batteryLevel != -1) return err = "must be -1 (unknown) or 0..1", false;
         return true;
       }},
      {"batteryStatus", EnumField(&P::batteryStatus, kBattery)},
      {"internetReachability", EnumField(&P::internetReachability, kReachability)},
      {"systemLanguage", StringField(&P::systemLanguage)},
      {"culture", StringField(&P::culture)},
      {"utcOffsetMinutes", IntField(&P::utcOffsetMinutes, -24 * 60, 24 * 60)},
      {"screen",
       [](const Json& j, P& p, std::string& err) {
         std::string inner;
         // Reads into the existing screen, so {"screen": {"width": 1280}} changes the width and
         // keeps the preset's height of 1080.
         if (ReadObject(j, p.screen, ScreenFields(), "screen", inner)) return true;
         // The nested message already names its key.
         err = "is invalid: " + inner;
         return false;
       }},
      {"persistentDataPath", StringField(&P::persistentDataPath)},
      {"streamingAssetsPath", StringField(&P::streamingAssetsPath)},
      {"temporaryCachePath", StringField(&P::temporaryCachePath)},
      {"dataPath", StringField(&P::dataPath)},
      {"randomSeed",
       [](const Json& j, P& p, std::string& err) {
         // An explicit null means the same as leaving the seed unset; without this case null would
         // fail the integer check.
         if (j.is_null()) return p.randomSeed.reset(), true;
         int64_t v = 0;
         if (!ReadInt(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v, err))
           return false;
         p.randomSeed = static_cast<int32_t>(v);
         return true;
       }},
      {"appVersion", StringField(&P::appVersion)},
      {"videoLengths",
       [](const Json& j, P& p, std::string& err) {
         if (!j.is_object()) return err = std::string("must be an object, got ") + TypeName(j), false;
         // The new map replaces the old one as a whole, and only after every entry has passed.
         std::map<std::string, double> lengths;
         for (const auto& [name, v] : j.items()) {
           // The type test must come first, since get<double> throws on a value that is not a
           // number or boolean. Zero is an accepted length; negative and infinite ones are not.
           if (!v.is_number() || !(v.get<double>() >= 0) || !std::isfinite(v.get<double>()))
             return err = "entry \"" + name + "\" must be a length in seconds of at least 0", false;
           lengths[name] = v.get<double>();
         }
         p.videoLengths = std::move(lengths);
         return true;
       }},
      {"javaAnswers",
       [](const Json& j, P& p, std::string& err) {
         if (!j.is_object()) return err = std::string("must be an object, got ") + TypeName(j), false;
         // Replaces the preset's answers completely: a profile that lists a single call loses all
         // those set by Phone(), so the ones still wanted have to be repeated.
         std::map<std::string, std::string> answers;
         for (const auto& [name, v] : j.items()) {
           if (!v.is_string()) return err = "entry \"" + name + "\" must be a string", false;
           answers[name] = v.get<std::string>();
         }
         p.javaAnswers = std::move(answers);
         return true;
       }},
      {"voice",
       [](const Json& j, P& p, std::string& err) {
         std::string inner;
         // Unlike the maps and lists, this merges: voice keys that are left out keep the values
         // from Phone().
         if (ReadObject(j, p.voice, VoiceFields(), "voice", inner)) return true;
         err = "is invalid: " + inner;
         return false;
       }},
      {"crashReports",
       [](const Json& j, P& p, std::string& err) {
         if (!j.is_array()) return err = std::string("must be an array, got ") + TypeName(j), false;
         std::vector<CrashReportEntry> reports;
         for (size_t i = 0; i < j.size(); ++i) {
           // Each report starts from an empty entry, so a missing "time" or "text" stays an empty
           // string.
           CrashReportEntry entry;
           std::string inner;
           // The index goes into the path, counted from 0, so a bad time in the second report is
           // named "crashReports[1].time".
           if (!ReadObject(j[i], entry, CrashReportFields(), "crashReports[" + std::to_string(i) + "]", inner))
             return err = "is invalid: " + inner, false;
           reports.push_back(std::move(entry));
         }
         p.crashReports = std::move(reports);
         return true;
       }},
  };
  return table;
}

// The single exit for failed loads: it logs the error and returns the same text, so callers need
// not log it again. An empty profile together with a non-empty error marks the failure.
DeviceProfileLoad Fail(std::string error) {
  LogError("Device profile: " + error);
  return {std::nullopt, std::move(error)};
}

// `source` is put in front of error messages as it stands, so it must bring its own separator.
DeviceProfileLoad ParseProfile(std::string_view text, const std::string& source) {
  // With exceptions turned off, malformed text gives a discarded value, which has to be tested
  // before the document is used.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Fail(source + "not valid JSON");
  // Starting from the phone preset is what makes every key optional; an empty object {} yields
  // Phone() unchanged.
  DeviceProfile profile = DeviceProfile::Phone();
  std::string err;
  if (!ReadObject(doc, profile, ProfileFields(), "", err)) return Fail(source + err);
  return {std::move(profile), {}};
}

}  // namespace

std::optional<std::string_view> EnumName(RuntimePlatform v) { return NameOf(kPlatforms, v); }
std::optional<std::string_view> EnumName(NetworkReachability v) { return NameOf(kReachability, v); }
std::optional<std::string_view> EnumName(ScreenOrientation v) { return NameOf(kOrientations, v); }
std::optional<std::string_view> EnumName(BatteryStatus v) { return NameOf(kBattery, v); }

// Fills in only what differs from the member initialisers; platform, screen, memory and the rest
// come from the struct's defaults. ParseProfile uses this as its base, so a change here also
// changes every loaded profile that leaves the key out.
DeviceProfile DeviceProfile::Phone() {
  DeviceProfile p;
  // What the demo phone's Java side answers ("Class.method" -> answer text); calls not listed
  // here get the bridge's neutral answers.
  p.javaAnswers = {
      {"com.jx9.SDK.getTotalRAM", "4194304"},  // 4 GB in KB, the phone's memory
      {"com.jx9.SDK.hasPermission", "false"},
      {"com.jx9.SDK.requestPermission", "true"},
      {"com.jx9.SDK.getScreenBrightness", "204"},
      {"com.jx9.notch.NotchScreenUtil.isNotchScreen", "false"},
      {"com.jx9.notch.NotchScreenUtil.getStatusBarHeight", "0"},
      {"com.vendrakeqo.sdk.SDKManager.onHandlerMessage", ""},
  };
  p.voice.latencyPolls = 2;
  p.voice.fileIds = {"sample-voice-0001", "sample-voice-0002"};
  p.voice.recognisedTexts = {"hello from the sample world"};
  return p;
}

// Builds on the struct's defaults and not on Phone(), so there are no Java answers, voice file ids
// or recognised texts here.
DeviceProfile DeviceProfile::Desktop() {
  DeviceProfile p;
  p.platform = RuntimePlatform::LinuxPlayer;
  p.deviceModel = "mmoclient desktop";
  p.operatingSystem = "Linux 6.1 Debian 12 64bit";
  p.processorType = "x86-64";
  p.systemMemorySize = 8192;
  p.batteryLevel = -1;
  p.batteryStatus = BatteryStatus::Unknown;
  // Aggregate order: width, height, dpi, orientation. Reordering the members of ScreenProfile
  // would silently change the meaning of this line.
  p.screen = {1280, 720, 96, ScreenOrientation::LandscapeLeft};
  return p;
}

DeviceProfileLoad DeviceProfile::LoadJson(std::string_view text) { return ParseProfile(text, {}); }

DeviceProfileLoad DeviceProfile::LoadJsonFile(const std::filesystem::path& path) {
  // A profile is a few hundred bytes; refuse anything that is plainly not one.
  constexpr std::uintmax_t kMaxBytes = 16u * 1024u * 1024u;
  // The error_code overload reports a missing or unreadable path through `ec` instead of throwing,
  // so it becomes an ordinary load error.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(path.string() + ": " + ec.message());
  // Checked before the buffer is allocated, since the buffer takes its size from the file.
  if (size > kMaxBytes) return Fail(path.string() + ": too large (" + std::to_string(size) + " bytes)");
  // Binary mode keeps the number of bytes read equal to the size reported above; newline
  // translation could make the read come up short.
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // Fails if the file did not open or holds fewer bytes than its reported size. An empty file
  // passes this test and is then refused as invalid JSON.
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size())))
    return Fail(path.string() + ": cannot be read");
  return ParseProfile(text, path.string() + ": ");
}

}  // namespace engine

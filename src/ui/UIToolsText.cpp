// The localised-text members of UITools: lookups in the language table, formatting with
// localised arguments, time tags and id tags inside texts.

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Regex.h"
#include "engine/text/Format.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "ui/LanguageConfig.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"
#include "ui/UiMessageArguments.h"
#include "ui/UiPorts.h"

namespace {

using engine::Variant;
using engine::VariantArray;

// The '#' belongs to the constant, so the time of day starts right after a match;
// ReplaceTimeWithUtc searches for the same constant to tell whether a text needs converting at
// all.
constexpr std::string_view kTimeTag = "Time#";

// Matches exactly one digit between braces, so "{3}" counts while "{10}" or "{0:F2}" stays in the
// text as it is. The expression is built on the first call and then reused.
const engine::Regex& OneDigitPlaceholder() {
  static const engine::Regex r(R"(\{[0-9]\})");
  return r;
}
// Group 1 holds the digits alone; the match as a whole also covers "_Name", and
// ReplaceFuncNpcIdByName relies on that to cut out the complete tag.
const engine::Regex& NpcNameTag() {
  static const engine::Regex r("([0-9]+)_Name");
  return r;
}
const engine::Regex& CameraTransTag() {
  static const engine::Regex r("CamTrans_([0-9]+)");
  return r;
}
const engine::Regex& TaskEventTag() {
  static const engine::Regex r("TaskEvent_([0-9]+)");
  return r;
}

// The tag patterns accept any number of digits, so a match can still be too large for 32 bits.
// That throws, and the callers turn it into their own failure value.
int32_t ParseId(const std::string& digits) {
  int32_t id = 0;
  if (!engine::TryParseInt32(digits, id)) throw std::runtime_error("the id " + digits + " is out of range");
  return id;
}

// The value as a composite-format argument: numbers stay numbers.
engine::FormatArg ToFormatArg(const Variant& v) {
  // Each pointer from As is dereferenced unchecked because the case has already established the
  // kind. Kinds without a case of their own, nil included, go in as their ToString text.
  switch (v.kind()) {
    case engine::VariantKind::Bool: return engine::FormatArg(*v.As<bool>());
    case engine::VariantKind::Int32: return engine::FormatArg(*v.As<int32_t>());
    case engine::VariantKind::UInt32: return engine::FormatArg(*v.As<uint32_t>());
    case engine::VariantKind::Int64: return engine::FormatArg(*v.As<int64_t>());
    case engine::VariantKind::UInt64: return engine::FormatArg(*v.As<uint64_t>());
    case engine::VariantKind::Float: return engine::FormatArg(*v.As<float>());
    case engine::VariantKind::Double: return engine::FormatArg(*v.As<double>());
    case engine::VariantKind::String: return engine::FormatArg(*v.As<std::string>());
    default: return engine::FormatArg(v.ToString());
  }
}

// Uses the same conversion as formatting, with an empty format. TransformToDic takes the result as
// a lookup key, and FormatSource appends it when the source has no row.
std::string ArgumentText(const Variant& v) { return ToFormatArg(v).ToText(""); }

// Composite formatting that fails (FormatError) when an item has no argument.
std::string FormatStrictly(std::string_view text, const VariantArray& args) {
  // Keeps the order of the arguments, so the item "{n}" of the text refers to args[n].
  std::vector<engine::FormatArg> list;
  list.reserve(args.size());
  for (const Variant& a : args) list.push_back(ToFormatArg(a));
  return engine::FormatStrict(text, list);
}

std::string DeviceCulture() {
  const engine::Engine* e = engine::Engine::Current();
  return e ? e->profile.culture : std::string("en-US");
}

// Each "Time#<time of day>#" written in the server zone becomes the device's local "HH:MM" of
// that time today; throws on a tag without its closing '#' or with a time that does not parse.
std::string TimeTagsToLocal(std::string_view raw, int32_t serverZoneHours) {
  // Works on a copy because the tags are replaced in place and change the length of the text.
  std::string text(raw);
  std::size_t from = 0;
  for (;;) {
    const std::size_t s = text.find(kTimeTag, from);
    if (s == std::string::npos) return text;
    const std::size_t timeStart = s + kTimeTag.size();
    const std::size_t e = text.find('#', timeStart);
    if (e == std::string::npos) throw std::runtime_error("a time tag without its closing '#' in \"" + text + "\"");
    // A view into text, valid only until the replace below; parsing and the error message both
    // come before it.
    const std::string_view written(text.data() + timeStart, e - timeStart);
    std::optional<engine::TimeSpan> timeOfDay = engine::DateTime::ParseTimeOfDay(written, DeviceCulture());
    if (!timeOfDay) throw std::runtime_error("\"" + std::string(written) + "\" is no time of day");

    const engine::TimeSpan zone = engine::TimeSpan::FromHours(serverZoneHours);
    // Adding the zone before taking the date gives the server's current day, which can differ from
    // the UTC day and from the device's.
    const engine::DateTime serverToday = (engine::DateTime::UtcNow() + zone).Date();
    // Server time minus the zone is UTC, and the device's offset makes it local. With a server
    // zone of 8 and a device at UTC+1, "Time#20:00#" gives 20:00 - 8 h + 1 h = "13:00". Starting
    // from a full date lets the sum cross midnight: 02:00 in zone 8 is 18:00 of the day before in
    // UTC.
    const engine::DateTime shown = serverToday + *timeOfDay - zone + engine::DateTime::LocalOffset();
    int hour = shown.Hour();
    int minute = shown.Minute();
    // Times just before the hour are shown as that hour (23:55 as 24:00).
    if (minute > 50) {
      hour += 1;
      minute = 0;
    }
    char local[16];
    std::snprintf(local, sizeof local, "%02d:%02d", hour, minute);
    // The length e - s + 1 takes in the closing '#', so the whole tag disappears.
    text.replace(s, e - s + 1, local);
    // Nothing before s holds a tag, and the inserted digits cannot start one.
    from = s;
  }
}

// The text between id tags keeps its letters, without the "_Name" marks.
std::string WithoutNameMarks(std::string_view text) { return engine::Replace(text, "_Name", ""); }

// Only the first match counts: "TaskEvent_5 TaskEvent_9" gives 5. The result is 0 both when no tag
// is found and when the id cannot be parsed, but only the second case is logged, under the name
// passed as member.
int32_t FirstTagId(const engine::Regex& tag, std::string_view text, const char* member) {
  try {
    engine::RegexMatch m = tag.Match(text);
    if (!m.success) return 0;
    return ParseId(m.groups[1].value);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.") + member + ": " + e.what());
    return 0;
  }
}

// FormatString with or without an argument list; failures reach the caller.
std::string FormatSource(std::string_view source, const VariantArray* args) {
  const LanguageConfig* table = LanguageConfig::Instance.get();
  if (!table) throw std::runtime_error("UITools.FormatString: the language table does not exist yet");
  // A source with a row is a key, and the row's text is the format. Without a row the source
  // itself is the text, and the arguments are appended to it unlocalised: "Level " with the string
  // "A" gives "Level A".
  if (auto row = table->GetTab(source)) {
    std::optional<VariantArray> localized = UITools::TransformToDic(args);
    if (!localized) throw std::runtime_error("UITools.FormatString: the arguments of \"" + std::string(source) +
                                             "\" could not be localised");
    return FormatStrictly(row->Text, *localized);
  }
  // Only this branch needs a real list; with a row, TransformToDic has already replaced a null
  // list by one empty string.
  if (!args) throw std::runtime_error("UITools.FormatString: no arguments for \"" + std::string(source) + "\"");
  std::string out(source);
  for (const Variant& a : *args)
    if (!a.IsNil()) out += ArgumentText(a);
  return out;
}

// The text is the format itself and is not looked up as a key; only its arguments go through the
// language table.
std::string FormatMail(std::string_view text, const VariantArray* args) {
  std::optional<VariantArray> localized = UITools::TransformToDic(args);
  if (!localized) throw std::runtime_error("UITools.FormatStringForMail: the arguments of \"" + std::string(text) +
                                           "\" could not be localised");
  return FormatStrictly(text, *localized);
}

// A script's argument list: an array, a script table read by its length, or none for nil.
std::optional<VariantArray> ScriptArguments(const Variant& v) {
  // A null array pointer counts as an empty list, not as none.
  if (const auto* arr = v.As<std::shared_ptr<VariantArray>>()) return *arr ? **arr : VariantArray{};
  if (const auto* t = v.As<std::shared_ptr<engine::IScriptTable>>()) {
    VariantArray out;
    if (!*t) return out;
    const int n = (*t)->Length();
    // Script tables are read from index 1 up to and including their length.
    for (int k = 1; k <= n; ++k) out.push_back((*t)->Get(k));
    return out;
  }
  // Nil stays distinct from an empty list, because the formatting functions treat a missing list
  // differently.
  if (v.IsNil()) return std::nullopt;
  throw engine::ReflectError("expected an array of arguments");
}

}  // namespace

std::optional<std::vector<engine::Variant>> UiScriptArguments(const engine::Variant& v) { return ScriptArguments(v); }

// Unlike ScriptArguments this accepts a single plain value and wraps it in a list, and nil becomes
// an empty list. The dereference is sound because ScriptArguments returns none only for nil.
std::vector<engine::Variant> UiMessageArguments(const engine::Variant& v) {
  if (v.As<std::shared_ptr<VariantArray>>() || v.As<std::shared_ptr<engine::IScriptTable>>()) return *ScriptArguments(v);
  if (v.IsNil()) return {};
  return {v};
}

std::optional<std::string> UITools::FindRowText(std::string_view key) { return LanguageConfig::FindText(key); }

// A key without a row serves as its own text. The order of steps matters: '%' is doubled before
// the placeholders become "%s", or those new marks would be doubled too. "{0} gains 5%" becomes
// "{0} gains 5%%" and then "%s gains 5%%". A failure gives the empty text.
std::string UITools::GetString(std::string_view keyWord) {
  if (keyWord.empty()) return {};
  try {
    std::string text = ReplaceTimeWithUtc(FindRowText(keyWord).value_or(std::string(keyWord)));
    // The scripts format with "%s": a literal '%' of a formatted text is doubled.
    if (text.find("{0}") != std::string::npos) text = engine::Replace(text, "%", "%%");
    if (text.find('{') != std::string::npos) text = OneDigitPlaceholder().Replace(text, "%s");
    return text;
  } catch (const std::exception&) {
    return {};
  }
}

// Returns the text with "{0}" and '%' untouched, unlike GetString. While the language table does
// not exist the result is empty, not the key.
std::string UITools::GetNaTilString(std::string_view keyWord) {
  if (keyWord.empty()) return {};
  try {
    const LanguageConfig* table = LanguageConfig::Instance.get();
    if (!table) return {};
    auto row = table->GetTab(keyWord);
    return ReplaceTimeWithUtc(row ? row->Text : std::string(keyWord));
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.GetNaTilString: ") + e.what());
    return {};
  }
}

// The pointer is never null here, so an empty list with an unknown source returns the source
// unchanged. Failures are thrown to the caller, not logged.
std::string UITools::FormatString(std::string_view source, const std::vector<engine::Variant>& args) {
  return FormatSource(source, &args);
}

std::string UITools::FormatStringForMail(std::string_view strText, const std::vector<engine::Variant>& args) {
  return FormatMail(strText, &args);
}

// Swaps each argument whose text is a key of the language table for that row's text; the others
// keep their kind, so numbers still format as numbers. A null list becomes one empty string, which
// lets a text with "{0}" format. None means failure, already logged.
std::optional<std::vector<engine::Variant>> UITools::TransformToDic(const std::vector<engine::Variant>* args) {
  if (!args) return VariantArray{Variant(std::string())};
  try {
    VariantArray out;
    out.reserve(args->size());
    for (const Variant& a : *args) {
      if (a.IsNil()) {
        out.emplace_back(std::string("null"));
        continue;
      }
      // Fetched only for an argument that is not nil, so an empty list or one of nils succeeds
      // without a table.
      const LanguageConfig* table = LanguageConfig::Instance.get();
      if (!table) throw std::runtime_error("the language table does not exist yet");
      if (auto row = table->GetTab(ArgumentText(a)))
        out.emplace_back(row->Text);
      else
        out.push_back(a);
    }
    return out;
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.TransformToDic: ") + e.what());
    return std::nullopt;
  }
}

std::string UITools::ReplaceTimeWithUtc(std::string_view raw) {
  // Texts without a tag return before Instance() is needed. With a tag, one that cannot be
  // converted costs the whole text: the result is empty, not the raw input.
  if (raw.find(kTimeTag) == std::string_view::npos) return std::string(raw);
  try {
    // The zone, in hours east of UTC, that time tags are written in.
    return TimeTagsToLocal(raw, Instance()->SERVER_TIME_ZONE);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.ReplaceTimeWithUtc: ") + e.what());
    return {};
  }
}

// Every id is followed by '|', the last one too: "12_Name and 7_Name" gives "12|7|". Without a tag
// the result is empty.
std::string UITools::GetNpcID(std::string_view test) {
  try {
    std::string out;
    for (const engine::RegexMatch& m : NpcNameTag().Matches(test)) {
      out += m.groups[1].value;
      out += '|';
    }
    return out;
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.GetNpcID: ") + e.what());
    return {};
  }
}

std::string UITools::ReplaceFuncNpcIdByName(std::string_view str) {
  try {
    // Each "<id>_Name" tag as a whole becomes the monster's localised name; an id without a
    // monster row keeps its digits.
    std::string out;
    // End of the last tag handled; the text from here to the next match is still to be copied.
    std::size_t pos = 0;
    for (const engine::RegexMatch& m : NpcNameTag().Matches(str)) {
      // Marks without digits before them, as in "Boss_Name", are no tags and lose only the
      // "_Name".
      out += WithoutNameMarks(str.substr(pos, m.index - pos));
      const std::string& digits = m.groups[1].value;
      // An id beyond 32 bits throws here, and the whole result becomes empty.
      std::optional<std::string> name = UiPorts::MonsterNames().MonsterName(ParseId(digits));
      // The monster's name is used as a language key, so GetString's handling of '%' and
      // placeholders applies to it as well.
      out += name ? GetString(*name) : digits;
      pos = m.index + m.length;
    }
    // Copies what follows the last tag, or the entire text when there was none.
    out += WithoutNameMarks(str.substr(pos));
    return out;
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.ReplaceFuncNpcIdByName: ") + e.what());
    return {};
  }
}

int32_t UITools::GetCameraTransId(std::string_view str) { return FirstTagId(CameraTransTag(), str, "GetCameraTransId"); }

int32_t UITools::GeTaskEventId(std::string_view str) { return FirstTagId(TaskEventTag(), str, "GeTaskEventId"); }

void RegisterLocalizedTextTools() {
  // The facade's other members are declared by their own registration functions; these add to
  // the same class. Scripts call them on UITools.Instance.
  engine::Reflect<UITools>()
      .Method("GetString", [](UITools&, std::string key) { return UITools::GetString(key); })
      .Method("GetNaTilString", [](UITools&, std::string key) { return UITools::GetNaTilString(key); })
      .Method("FormatString",
              [](UITools&, std::string source, Variant args) {
                // Calls FormatSource directly because the public FormatString cannot express a
                // missing list. Nil from a script arrives as a null pointer, which differs from an
                // empty table: for a source without a row, nil throws and an empty table returns
                // the source.
                std::optional<VariantArray> list = ScriptArguments(args);
                return FormatSource(source, list ? &*list : nullptr);
              })
      .Method("FormatStringForMail",
              [](UITools&, std::string text, Variant args) {
                // Here nil ends up as a single empty string, so a mail text with only "{0}"
                // formats, while an empty table supplies no argument for it and fails.
                std::optional<VariantArray> list = ScriptArguments(args);
                return FormatMail(text, list ? &*list : nullptr);
              })
      .Method("GetNpcID", [](UITools&, std::string text) { return UITools::GetNpcID(text); })
      .Method("ReplaceFuncNpcIdByName", [](UITools&, std::string text) { return UITools::ReplaceFuncNpcIdByName(text); })
      .Method("GetCameraTransId", [](UITools&, std::string text) { return UITools::GetCameraTransId(text); })
      .Method("GeTaskEventId", [](UITools&, std::string text) { return UITools::GeTaskEventId(text); });
}

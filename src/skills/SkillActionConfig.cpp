/*
 * Turns tab-separated skill action rows into SkillActionTab objects and back. ReadRow has
 * LoadFromTextSkillAction cut a line into cells, check the event count against them and pass each
 * event to AddEvent, which derives the row's flags. Faults travel as text: an empty string is
 * success, anything else makes ReadRow log the row, count it and drop it. Rows live in `allTabs`
 * by ID, while `order_` remembers the order in which IDs first came. SaveToString writes the cell
 * layout the reader expects, so the two must change together.
 */
#include "skills/SkillActionConfig.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"

namespace {

// The cells of one event: type, timing, path, time, argument keys, texts and values.
constexpr std::size_t kEventCells = 7;
// The row's ID, end time and event count come before the first event.
constexpr std::size_t kFirstEventCell = 3;

// The '|'-separated entry `index` of `cell` and how many there are.
std::size_t CountEntries(std::string_view cell) { return config_text::CountPieces(cell, "|"); }

// Parses into a local, so a failed parse cannot leak a half-written value into the result.
float ParseOr(std::string_view text, float fallback) {
  float v = 0;
  return engine::TryParseFloat(text, v) ? v : fallback;
}

// The ','-separated numbers of a value; entries that are missing or bad read 0.
template <std::size_t N>
void ReadNumbers(std::string_view text, float (&out)[N]) {
  // Keeps counting past N so that surplus entries are dropped and not written beyond the array;
  // with N = 3, "1,2" fills 1, 2 and leaves the caller's 0 in the third place.
  std::size_t i = 0;
  config_text::ForEachPiece(text, ",", [&](std::string_view piece) {
    if (i < N) out[i] = ParseOr(piece, 0);
    ++i;
  });
}

// Writes one of the three argument cells: keys if `key` is set, else texts if `text` is set, else
// values. The three calls walk the entries in the same order, which is what keeps the cells
// aligned: a bone and a scale give "bone|scale", "Hand|" and "|2".
void AppendJoined(std::string& out, const SkillActionEventArguments& args, bool key, bool text) {
  bool first = true;
  for (const auto& [k, a] : args.entries()) {
    if (!first) out += '|';
    first = false;
    out += key ? k : text ? a.Text : a.Argu;
  }
}

}  // namespace

// ---- arguments ----

float SkillActionEventArgumentTab::GetFloat() const { return Argu.empty() ? 0 : ParseOr(Argu, 0); }

engine::Vector3 SkillActionEventArgumentTab::GetVector3() const {
  if (Argu.empty()) return engine::Vector3(0, 0, 0);
  float v[3] = {0, 0, 0};
  ReadNumbers(Argu, v);
  return engine::Vector3(v[0], v[1], v[2]);
}

// A value of three numbers leaves alpha at 0: "1,0,0" is a fully transparent red, while an empty
// value is opaque white.
engine::Color SkillActionEventArgumentTab::GetColor() const {
  if (Argu.empty()) return engine::Color(1, 1, 1, 1);
  float v[4] = {0, 0, 0, 0};
  ReadNumbers(Argu, v);
  return engine::Color(v[0], v[1], v[2], v[3]);
}

// The shape that GetVector3 reads back, three numbers with commas between.
std::string SkillActionEventArgumentTab::Vector3ToString(engine::Vector3 v) {
  return engine::FormatGeneral(v.x) + "," + engine::FormatGeneral(v.y) + "," + engine::FormatGeneral(v.z);
}

std::string SkillActionEventArgumentTab::ColorToString(engine::Color c) {
  return engine::FormatGeneral(c.r) + "," + engine::FormatGeneral(c.g) + "," + engine::FormatGeneral(c.b) + "," +
         engine::FormatGeneral(c.a);
}

const SkillActionEventArgumentTab* SkillActionEventArguments::Find(std::string_view key) const {
  for (const Entry& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

// Refusing duplicates keeps keys unique, which Same and Clone rely on.
bool SkillActionEventArguments::Add(std::string key, SkillActionEventArgumentTab argument) {
  if (Has(key)) return false;
  entries_.emplace_back(std::move(key), std::move(argument));
  return true;
}

// ---- events ----

std::string SkillActionEventTab::LoadArgusFromString(std::string_view key, std::string_view text, std::string_view argu) {
  // The keys set the number of arguments. Keys "bone|scale" with the single text "Hand" are
  // refused before anything is added, because `texts[1]` would not exist; surplus texts or values
  // are ignored.
  const std::size_t keys = CountEntries(key);
  if (CountEntries(text) < keys || CountEntries(argu) < keys)
    return "an event has fewer argument texts or values than keys";
  std::vector<std::string_view> texts, values;
  texts.reserve(keys);
  values.reserve(keys);
  config_text::ForEachPiece(text, "|", [&](std::string_view t) { texts.push_back(t); });
  config_text::ForEachPiece(argu, "|", [&](std::string_view v) { values.push_back(v); });
  std::size_t j = 0;
  // Holds the first repeated key only; the walk goes on after it, but the caller then drops the
  // row.
  std::string fault;
  config_text::ForEachPiece(key, "|", [&](std::string_view k) {
    if (!EventArgumentTabs.Add(std::string(k), {std::string(texts[j]), std::string(values[j])}) && fault.empty())
      fault = "an event repeats the argument key \"" + std::string(k) + "\"";
    // Advances for a repeated key as well, so that each later key still meets its own text and
    // value.
    ++j;
  });
  return fault;
}

std::string SkillActionEventTab::SaveToString() const {
  std::string out;
  AppendJoined(out, EventArgumentTabs, true, false);
  out += '\t';
  AppendJoined(out, EventArgumentTabs, false, true);
  out += '\t';
  AppendJoined(out, EventArgumentTabs, false, false);
  return out;
}

bool SkillActionEventTab::Same(const SkillActionEventTab& tab) const {
  if (EventType != tab.EventType || EventTarget != tab.EventTarget || ResPath != tab.ResPath ||
      EventTime != tab.EventTime || EventArgumentTabs.size() != tab.EventArgumentTabs.size())
    return false;
  // One direction is enough: the sizes are equal and keys are unique, so finding each key here in
  // the other event leaves none over. The order of the arguments does not matter.
  for (const auto& [key, argument] : EventArgumentTabs.entries()) {
    const SkillActionEventArgumentTab* other = tab.EventArgumentTabs.Find(key);
    if (!other || !argument.Same(*other)) return false;
  }
  return true;
}

SkillActionEventTab SkillActionEventTab::Clone(bool) const {
  SkillActionEventTab copy;
  copy.EventType = EventType;
  copy.EventTarget = EventTarget;
  copy.ResPath = ResPath;
  copy.EventTime = EventTime;
  for (const auto& [key, argument] : EventArgumentTabs.entries()) copy.EventArgumentTabs.Add(key, argument.Clone());
  return copy;
}

// ---- rows ----

std::string SkillActionTab::LoadFromTextSkillAction(std::string_view s, const ConfigTitleMap* titles) {
  // The cell list is borrowed from the table's parse and goes back with DeleteTitle.
  if (titles && Data.capacity() == 0) Data.swap(titles->CellBuffer());
  // The cells are views into `s`, not copies, so they hold only as long as the line's text does.
  Titles = titles;
  Data.clear();
  config_text::ForEachPiece(s, "\t", [this](std::string_view cell) { Data.push_back(cell); });

  int32_t count = 0;
  // Checked before the cells 0 to 2 are read.
  if (Data.size() < kFirstEventCell) return "a row has fewer than its three leading cells";
  if (!engine::TryParseInt32(Data[0], Id)) return "the row ID \"" + std::string(Data[0]) + "\" is no integer";
  // The row carries its number under both names, and they must agree: the table files it by `Id`.
  ID = Id;
  if (!engine::TryParseFloat(Data[1], EndTime)) return "the end time \"" + std::string(Data[1]) + "\" is no number";
  if (!engine::TryParseInt32(Data[2], count) || count < 0)
    return "the event count \"" + std::string(Data[2]) + "\" is no count";
  // The count comes from the file: it must fit the cells before anything is made for it.
  if (static_cast<std::size_t>(count) > (Data.size() - kFirstEventCell) / kEventCells)
    return "the row announces " + std::to_string(count) + " events but holds cells for " +
           std::to_string((Data.size() - kFirstEventCell) / kEventCells);
  // Large counts have been refused by now, so the reservation is bounded by the length of the
  // line.
  EventTabs.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    // Event i starts at cell 3 + 7 * i, so the second one starts at cell 10. A row with 17 cells
    // has room for (17 - 3) / 7 = 2 events; an incomplete rest is ignored.
    const std::string_view* c = &Data[kFirstEventCell + kEventCells * i];
    int32_t type = 0, timing = 0;
    SkillActionEventTab event;
    if (!engine::TryParseInt32(c[0], type) || !engine::TryParseInt32(c[1], timing))
      return "event " + std::to_string(i) + " has a type or timing that is no integer";
    event.EventType = static_cast<SkillActionEventType>(type);
    event.EventTarget = static_cast<SkillActionEventTime>(timing);
    event.ResPath = std::string(c[2]);
    if (!engine::TryParseFloat(c[3], event.EventTime))
      return "event " + std::to_string(i) + " has the time \"" + std::string(c[3]) + "\", no number";
    if (std::string fault = event.LoadArgusFromString(c[4], c[5], c[6]); !fault.empty())
      return "event " + std::to_string(i) + ": " + fault;
    // Events are added as they are read, so a fault in a later event leaves the earlier ones in
    // the row.
    AddEvent(std::move(event));
  }
  return {};
}

// The one place where flags are derived. Code that pushes to `EventTabs` directly, as Clone does,
// leaves them unset.
void SkillActionTab::AddEvent(SkillActionEventTab event) {
  if (event.EventType == SkillActionEventType::ShowDamage) {
    ShowDamage = true;
    // One entry per damage event, so the same timing can stand here more than once.
    DamageTimings.push_back(static_cast<int32_t>(event.EventTarget));
    if (event.EventTarget == SkillActionEventTime::FireBallHit || event.EventTarget == SkillActionEventTime::ChargeHit)
      ShowDelayDamage = true;
  }
  if (event.EventTarget == SkillActionEventTime::BuffLink) ShowBuffLink = true;
  // Comes last because the move gives the event away after the flags have been read from it.
  EventTabs.push_back(std::move(event));
}

// A fire-ball event without "speed" is passed over and the next one is tried. A "speed" that is
// present but empty gives 0, not the default of 30.
float SkillActionTab::GetFireBallMoveSpeed() const {
  for (const SkillActionEventTab& e : EventTabs) {
    if (e.EventType != SkillActionEventType::PlayFireBallEffect) continue;
    if (const SkillActionEventArgumentTab* speed = e.EventArgumentTabs.Find("speed")) return speed->GetFloat();
  }
  return 30;
}

// Chain events of other types, and damage or effect events with another timing, keep their times.
void SkillActionTab::SetDamageTime(float fTime) {
  for (SkillActionEventTab& e : EventTabs)
    if (e.EventTarget == SkillActionEventTime::SkillChain &&
        (e.EventType == SkillActionEventType::ShowDamage || e.EventType == SkillActionEventType::PlayEffect))
      e.EventTime = fTime;
}

std::string SkillActionTab::SaveToString() const {
  // The count is taken from the list itself, so it matches the events that follow. Times use the
  // round-trip format, so that a row read back compares equal in Same, which tests them exactly.
  std::string out = std::to_string(Id) + '\t' + engine::FormatRoundTrip(EndTime) + '\t' +
                    std::to_string(EventTabs.size()) + '\t';
  for (const SkillActionEventTab& e : EventTabs) {
    out += std::to_string(static_cast<int32_t>(e.EventType)) + '\t' + std::to_string(static_cast<int32_t>(e.EventTarget)) +
           '\t' + e.ResPath + '\t' + engine::FormatRoundTrip(e.EventTime) + '\t' + e.SaveToString() + '\t';
  }
  return out;
}

bool SkillActionTab::Same(const SkillActionTab& tab) const {
  if (Id != tab.Id || EventTabs.size() != tab.EventTabs.size() || EndTime != tab.EndTime) return false;
  // Events are compared place by place, so the same events in another order make a different row.
  for (std::size_t i = 0; i < EventTabs.size(); ++i)
    if (!EventTabs[i].Same(tab.EventTabs[i])) return false;
  return true;
}

std::shared_ptr<SkillActionTab> SkillActionTab::Clone() const {
  auto copy = std::make_shared<SkillActionTab>();
  copy->Id = Id;
  copy->ID = Id;
  copy->EndTime = EndTime;
  copy->EventTabs.reserve(EventTabs.size());
  // Appended without AddEvent, so neither the flags nor `DamageTimings` are filled in the copy.
  for (const SkillActionEventTab& e : EventTabs) copy->EventTabs.push_back(e.Clone(false));
  return copy;
}

// ---- table ----

std::shared_ptr<SkillActionTab> SkillActionConfig::ReadRow(std::string_view line, const ConfigTitleMap* titles,
                                                          std::string_view source) {
  auto row = std::make_shared<SkillActionTab>();
  const std::string fault = row->LoadFromTextSkillAction(line, titles);
  if (fault.empty()) return row;
  row->DeleteTitle();
  ++RowsRefused;
  // A line without a TAB makes find answer npos, and the minimum then takes the whole line; the
  // log shows at most 32 characters of it.
  const std::string_view id = line.substr(0, std::min(line.find('\t'), line.size()));
  LogManager::LogError(std::string(source) + ": row \"" + std::string(id.substr(0, 32)) + "\" skipped: " + fault);
  return nullptr;
}

std::shared_ptr<TabBase> SkillActionConfig::LoadTab(std::string_view line, const ConfigTitleMap& titles) {
  // Only the order is noted here, and it must be noted before the row is in `allTabs`, or a new ID
  // would look like a repeated one.
  std::shared_ptr<SkillActionTab> row = ReadRow(line, &titles, kFile);
  // The loader stores the row under its ID: a repeated ID keeps its first place.
  if (row && !allTabs.count(row->Id)) order_.push_back(row->Id);
  return row;
}

// The tab must not be null. A row with a known ID replaces the old one but keeps its place in the
// order.
void SkillActionConfig::Store(std::shared_ptr<SkillActionTab> tab) {
  if (!allTabs.count(tab->Id)) order_.push_back(tab->Id);
  // The ID is still readable here, because std::move is only a cast and the pointer is taken over
  // by the assignment itself.
  allTabs[tab->Id] = std::move(tab);
}

void SkillActionConfig::LoadSkillActionConfig(std::string_view text) {
  for (std::string_view line : CutLines(text)) {
    std::shared_ptr<SkillActionTab> row = ReadRow(line, nullptr, kFile);
    if (!row) continue;
    // The cells point into `text`, which belongs to the caller, so they are let go before the row
    // is stored.
    row->DeleteTitle();
    Store(std::move(row));
  }
}

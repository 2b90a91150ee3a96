#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "roles/RolesPorts.h"
#include "skills/SkillActionTypes.h"

// One argument of a row event: a text (bone names, the random pattern) and a value (numbers,
// vectors). Many keys act by their mere presence.
class SkillActionEventArgumentTab {
 public:
  std::string Text;
  std::string Argu;

  // 0 for an empty value, and for one that is no number.
  float GetFloat() const;
  // The value's first three ','-separated numbers; missing or bad entries read 0.
  engine::Vector3 GetVector3() const;
  // Opaque white for an empty value; else the first four ','-separated numbers, missing or bad
  // ones 0.
  engine::Color GetColor() const;
  static std::string Vector3ToString(engine::Vector3 v);
  static std::string ColorToString(engine::Color c);
  bool Same(const SkillActionEventArgumentTab& tab) const { return Text == tab.Text && Argu == tab.Argu; }
  SkillActionEventArgumentTab Clone() const { return *this; }
};

// The arguments of one row event by key, in row order. Keys are few, so a search is cheaper
// than a map.
class SkillActionEventArguments {
 public:
  using Entry = std::pair<std::string, SkillActionEventArgumentTab>;
  const SkillActionEventArgumentTab* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // False, and nothing added, when the key is present already.
  bool Add(std::string key, SkillActionEventArgumentTab argument);
  std::size_t size() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// One timed event of a row.
class SkillActionEventTab {
 public:
  SkillActionEventType EventType = SkillActionEventType::None;
  SkillActionEventTime EventTarget = SkillActionEventTime::None;
  std::string ResPath;
  float EventTime = 0;
  SkillActionEventArguments EventArgumentTabs;

  // Adds one argument per key entry of the three '|'-joined cells. Empty text when the cells
  // disagree: the fault, else "" (a repeated key, or fewer texts or values than keys).
  std::string LoadArgusFromString(std::string_view key, std::string_view text, std::string_view argu);
  // The keys, texts and values cells joined by TAB.
  std::string SaveToString() const;
  bool Same(const SkillActionEventTab& tab) const;
  // The parameter has no effect.
  SkillActionEventTab Clone(bool bForceUpdateDead) const;
};

// A row of "Config/SkillAction.txt": an end time and timed events, read by cell position. The
// roles and the layers below see it through `RoleActionRow` (ID, end time and the flags).
class SkillActionTab : public TabBase, public RoleActionRow {
  MM_SHARED_DERIVED(SkillActionTab, TabBase)

 public:
  SkillActionTab() = default;

  // The inherited `EndTime`, `ShowDamage`, `ShowDelayDamage` and `ShowBuffLink` are this row's;
  // the flags are derived as the row is read.
  std::vector<SkillActionEventTab> EventTabs;

  // Reads one row (`titles` is not used). An empty answer for a well-formed row, else what is
  // wrong with it; the row is then incomplete and must not be used.
  std::string LoadFromTextSkillAction(std::string_view s, const ConfigTitleMap* titles);
  // "speed" of the first fire-ball effect event that has one; 30 when there is none.
  float GetFireBallMoveSpeed() const override;
  // Sets the time of every SkillChain damage and effect event. It changes the shared row for
  // every later play: the chain hops give each play its own time instead (`SkillActionPlayer`).
  void SetDamageTime(float fTime);
  std::string SaveToString() const;
  bool Same(const SkillActionTab& tab) const;
  // A deep copy without the flags.
  std::shared_ptr<SkillActionTab> Clone() const;
  std::shared_ptr<SkillActionTab> ChangeContentClone() const { return Clone(); }

 private:
  void AddEvent(SkillActionEventTab event);
};

// The skill action table, built by the configuration loader from "Config/SkillAction.txt".
class SkillActionConfig : public ConfigBase {
  MM_SHARED_DERIVED(SkillActionConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/SkillAction.txt";
  static inline engine::PerEngine<std::shared_ptr<SkillActionConfig>> Instance;

  // The file the makers' editing operations read and write.
  std::string configPath = "Assets/Config/SkillAction.txt";
  // The title line a write starts with when no read of `configPath` brought one.
  static constexpr const char* kTitleLine =
      "ID\tEndTime\tEventCount\tEventType1\tEventTarget1\tResPath1\tEventTime1\tKeys1\tTexts1\tValues1";

  std::shared_ptr<SkillActionTab> GetTab(int32_t id) const { return GetRow<SkillActionTab>(id); }
  // The editor's reader: every non-empty CR LF line is a row (no title line); rows stored
  // before stay unless replaced.
  void LoadSkillActionConfig(std::string_view text);
  // The editor's file reader: every line of `configPath` is a row, stored by ID (rows stored
  // before stay unless replaced); a first line that starts with no row ID is the title line. A
  // malformed line is reported and kept as it stands, so that a write gives it back. False
  // (logged) when the file cannot be read.
  bool LoadAllTab();
  // Reads the file as LoadAllTab does, stores a copy of each row read, then writes the file.
  // False (logged) when the file cannot be read, and then nothing is written, or written.
  bool ChangeAllSkillContentTab();
  // Stores the row under its ID and writes the file; false for a null row.
  bool SaveTab(const std::shared_ptr<SkillActionTab>& tab);
  // Replaces `configPath` with the title line, one line per row in the order the IDs were first
  // stored and then the lines no read could use, each ended by CR LF. The old file stays until
  // the new text is written whole; false (logged) when it cannot be.
  bool SaveAllTab() const;
  // Rows dropped as malformed by this table's reads.
  int32_t RowsRefused = 0;

 protected:
  // A malformed row is reported and skipped.
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override;

 private:
  // Null, reported as a fault of `source`, for a malformed row.
  std::shared_ptr<SkillActionTab> ReadRow(std::string_view line, const ConfigTitleMap* titles, std::string_view source);
  void Store(std::shared_ptr<SkillActionTab> tab);
  bool ReadFile(bool storeCopies);

  // The row IDs in the order they were first stored, for writing.
  std::vector<int32_t> order_;
  // What the last read of `configPath` found besides rows.
  std::string titleLine_;
  std::vector<std::string> unreadLines_;
};

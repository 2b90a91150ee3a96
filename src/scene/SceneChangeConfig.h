#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// What a scene event of a map does.
enum class SceneChangeEventType : int32_t { None = 0, SceneChange = 1, SceneChangeOnce = 2, Music = 3, ObjPreload = 4 };
// The four event lists of a map row, as the map tools name them.
enum class SceneChangeType : int32_t { None = 0, Scene = 1, Door = 2, Gear = 3, Preload = 4 };

// One event of a map row: a scene object (or, for a preload, an object template's resource path)
// and its named states; a state's index is the value the commands pass.
class SceneChangeEventTab {
 public:
  int32_t Id = 0;
  SceneChangeEventType EventType = SceneChangeEventType::None;
  std::string ObjPath;
  std::vector<std::string> StateName;

  // Reads "id|type|path|states"; false (the event keeps what it had) when the text has fewer than
  // four fields or the id or type is not an integer.
  bool LoadFormString(std::string_view s);
  std::string SaveToString() const;
  // Same type, path and states; the id is not compared.
  bool Same(const SceneChangeEventTab& tab) const;
  std::shared_ptr<SceneChangeEventTab> Clone() const { return std::make_shared<SceneChangeEventTab>(*this); }
  // The state name at `value`, or null when the value selects none.
  const std::string* State(int32_t value) const {
    return value >= 0 && static_cast<std::size_t>(value) < StateName.size() ? &StateName[static_cast<std::size_t>(value)]
                                                                            : nullptr;
  }
};

// Events by id in the order they were read or added; a later event of the same id replaces the
// earlier one in its place.
class SceneChangeEventList {
 public:
  const SceneChangeEventTab* Find(int32_t id) const;
  void Put(SceneChangeEventTab tab);
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<SceneChangeEventTab> items_;
};

// One map of "Config/SceneChange.txt": its scene events, doors, gears and preloads, read by
// column position.
class SceneChangeTab : public TabBase {
  MM_SHARED_DERIVED(SceneChangeTab, TabBase)

 public:
  SceneChangeEventList SceneTabs;
  SceneChangeEventList DoorTabs;
  SceneChangeEventList GearTabs;
  SceneChangeEventList PreloadTabs;

  // Parses a row line. A row whose id is not an integer is refused (false, logged); an event that
  // cannot be read is logged with the row's id and left out, the rest of the row stays.
  bool LoadFromTextSceneChange(std::string_view s);
  std::string SaveToString() const;
  bool Same(const SceneChangeTab& tab) const;
  std::shared_ptr<SceneChangeTab> Clone() const;
  // "id,x,z" CR LF for each gear whose scene object is found, x and z of its world position.
  std::string SaveGear() const;
};

// The scene-change table. The game's loader reads it as any table (its first line a title line);
// the map tools read and write the whole file at `configPath` with a title line of their own.
class SceneChangeConfig : public ConfigBase {
  MM_SHARED_DERIVED(SceneChangeConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<SceneChangeConfig>> Instance;
  static constexpr const char* kTitleLine = "Id\tScene\tDoor\tGear\tPreload";

  std::string configPath = "Assets/Config/SceneChange.txt";
  // The rows in the order they were stored, for writing.
  std::vector<int32_t> order;

  std::shared_ptr<SceneChangeTab> GetTab(int32_t id) const { return GetRow<SceneChangeTab>(id); }
  // Every non-empty CR LF line of `text` is a row (there is no title line).
  void LoadSceneChangeConfig(std::string_view text);
  // Every line of `configPath` is a row (an empty one a row of id 0), after the title line when
  // the file starts with one. False (logged) when the file cannot be read.
  bool LoadAllTab();
  // Stores the row by its id and writes the whole file; null does nothing.
  bool SaveTab(const std::shared_ptr<SceneChangeTab>& tab);
  // The title line, then one line per row, each ended by CR LF; false (logged) when the file
  // cannot be written.
  bool SaveAllTab() const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override;

 private:
  void Store(std::shared_ptr<SceneChangeTab> tab);
};

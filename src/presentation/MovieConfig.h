#pragma once

#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One row of "Config/Movie.txt": a movie script played in the live map.
class MovieTab : public TabBase {
  MM_SHARED_DERIVED(MovieTab, TabBase)
 public:
  std::string Path;           // resource path of the script text
  bool ForceShowNpc = false;  // every monster and NPC shows while it plays
  bool SkipEnable = false;    // the player may skip it

  void LoadText() override;
};

// The movie table, rows by movie id.
class MovieConfig : public ConfigBase {
  MM_SHARED_DERIVED(MovieConfig, ConfigBase)
 public:
  static constexpr const char* kFile = "Config/Movie.txt";
  static inline engine::PerEngine<std::shared_ptr<MovieConfig>> Instance;

  std::shared_ptr<MovieTab> GetTab(int32_t id) const { return GetRow<MovieTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MovieTab>(line, titles);
  }
};

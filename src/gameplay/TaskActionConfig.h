#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

enum class TaskActionType : int32_t { Anim = 1, Effect = 2, Sound = 3, Bubble = 4, Camera = 5 };

// One row of "Config/TaskAction.txt": a timed sequence of actions on live roles, or a movie
// script played instead.
class TaskActionTab : public TabBase {
  MM_SHARED_DERIVED(TaskActionTab, TabBase)
 public:
  // One action: on the main player (0), the role that started the sequence (-1) or the first
  // monster or NPC of a monster-table id (> 0), `Time` seconds after the start.
  struct TaskAction {
    int32_t Role = 0;
    float Time = 0;
    TaskActionType Type = TaskActionType::Anim;
    std::vector<std::string> ActionParams;
  };

  bool IsLock = false;   // the UI is locked while the sequence runs
  float AllTime = 0;     // seconds
  std::string Movie;     // when set, the movie script played instead of the actions
  std::vector<TaskAction> ActionParams;

  void LoadText() override;
};

// The task-action table, rows by id.
class TaskActionConfig : public ConfigBase {
  MM_SHARED_DERIVED(TaskActionConfig, ConfigBase)
 public:
  static constexpr const char* kFile = "Config/TaskAction.txt";
  static inline engine::PerEngine<std::shared_ptr<TaskActionConfig>> Instance;

  std::shared_ptr<TaskActionTab> GetTab(int32_t id) const { return GetRow<TaskActionTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<TaskActionTab>(line, titles);
  }
};

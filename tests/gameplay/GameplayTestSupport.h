#pragma once

// The scene tests' world (resource and panel managers, Lua host, scene manager, flat ground) with
// scripts that record every gameplay report into `calls` as "name:arg:arg" and then call the
// global `on_report(name, ...)` when a test sets one (the host keeps each function it calls, so a
// test changes what a report does through it rather than by defining the function again).

#include <string>

#include "scene/SceneTestSupport.h"

namespace gameplaytest {

class GameplayTest : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    scenetest::SceneTest::SetUp();
    host->luaState->DoString(R"(
      calls = {}
      local function recorder(name)
        return function(...)
          local parts = {name}
          for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
          calls[#calls + 1] = table.concat(parts, ':')
          if on_report then on_report(name, ...) end
        end
      end
      for _, name in ipairs({'OnPlayerEnterTaskArea', 'OnPlayerLeaveTaskArea', 'OnRemoveTaskArea',
                             'OnPlayerEnterRingChecker', 'OnPlayerLeaveRingChecker', 'OnClickGatherFlag'}) do
        _G[name] = recorder(name)
      end
      DuplicateData = {ClickGear = recorder('ClickGear')}
      UIActivityListPanel = {SendWorldMsg = recorder('SendWorldMsg'),
                             RegisterLocalNotification = recorder('PanelRegister'),
                             RefreshTableByNatil = recorder('Refresh')}
      Notification = {RegisterLocalNotification = recorder('NotificationRegister')}
    )");
  }

  // The reports since the last TakeCalls, space-separated.
  std::string TakeCalls() {
    std::string out = Lua("table.concat(calls, ' ')");
    host->luaState->DoString("calls = {}");
    return out;
  }
};

}  // namespace gameplaytest

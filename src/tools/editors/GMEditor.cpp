/*
 * Draws the command line and handles its clicks within the same OnGUI pass, with param carrying
 * the text from pass to pass. A preset replaces param as a whole, so arguments are typed after
 * picking one.
 */
#include "tools/editors/GMEditor.h"

#ifdef MM_DEVELOPER_BUILD

#include <exception>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Application.h"
#include "engine/gui/Gui.h"

namespace editors {

const GMEditor::Preset GMEditor::kPresets[8] = {
    {60, "增加道具 id 数量", "additem "},   {90, "坐骑 id", "activatehorse "},
    {120, "增加钱 类型 数量", "addmoney "}, {150, "增加经验值", "addexp "},
    {180, "等级", "setlevel "},             {210, "速度", "setspeed "},
    {240, "血量", "sethp "},                {270, "npc 数量", "createnpc "}};

void GMEditor::Awake() { ScreenHight = static_cast<float>(engine::Screen::height()); }

void GMEditor::OnGUI() {
  const float h = ScreenHight;
  param = engine::GUI::TextArea(engine::Rect(51, h - 30, 150, 20), param, kMaxLength);
  if (engine::GUI::Button(engine::Rect(202, h - 30, 50, 20), "send")) {
    if (LuaClient* lua = LuaClient::Instance.get()) {
      // A script error is caught and logged here, so the presets still close and the text is still
      // cleared.
      try {
        lua->CallFunction("GMCmd.SendMsg", param);
      } catch (const std::exception& e) {
        LogManager::LogError(std::string("GMEditor: GMCmd.SendMsg: ") + e.what());
      }
    }
    isShow = false;
    param.clear();
  }
  if (engine::GUI::Button(engine::Rect(252, h - 30, 50, 20), "order")) isShow = !isShow;
  // Hidden presets are still issued, only moved far to the right, so the pass has the same
  // controls either way.
  const float x = isShow ? 51 : kHiddenX;
  for (const Preset& p : kPresets)
    if (engine::GUI::Button(engine::Rect(x, h - p.above, 150, 20), p.caption)) param = p.command;
}

}  // namespace editors

#endif  // MM_DEVELOPER_BUILD

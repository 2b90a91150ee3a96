#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/HostTestSupport.h"
#include "engine/java/JavaEnvironment.h"

namespace platformtest {

// One engine on the phone profile (an Android Java side with its recording fakes) and the Lua
// host; `lua_calls` in Lua collects what the bridges call.
class PlatformTest : public coretest::HostTest {
 protected:
  void SetUp() override {
    coretest::HostTest::SetUp();
    StartHost();
    Eval("lua_calls = {}");
  }
  // Lua functions under these dotted names that append "name(args)" to `lua_calls`.
  void RecordLua(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      std::string table = name.substr(0, name.find('.'));
      if (table != name) Eval(table + " = " + table + " or {}");
      Eval(name + " = function(...) local a = {} for i = 1, select('#', ...) do a[i] = tostring(select(i, ...)) end "
                  "lua_calls[#lua_calls + 1] = '" + name + "(' .. table.concat(a, ',') .. ')' end");
    }
  }
  std::vector<std::string> LuaCalls() {
    std::vector<std::string> out;
    lua::Results r = host->luaState->DoString("return table.concat(lua_calls, '\\n')");
    std::string all = r.empty() ? "" : r[0].ToString();
    for (std::size_t at = 0; !all.empty() && at <= all.size();) {
      std::size_t nl = all.find('\n', at);
      if (nl == std::string::npos) nl = all.size();
      out.push_back(all.substr(at, nl - at));
      at = nl + 1;
    }
    return out;
  }
  // The Java calls made so far to one member, as "member(args)" with the activity shown as "act".
  std::vector<std::string> JavaCallsTo(const std::string& member) {
    std::vector<std::string> out;
    for (const engine::JavaCallRecord& r : engine::JavaEnvironment::Get().calls()) {
      if (r.member != member) continue;
      std::string text = member + "(";
      for (std::size_t i = 0; i < r.args.size(); ++i) {
        const std::string& a = r.args[i];
        text += (i ? "," : "") + (a.find("Activity#") != std::string::npos ? std::string("act") : a);
      }
      out.push_back(text + ")");
    }
    return out;
  }
  void Answer(const std::string& key, const std::string& text) { engine::JavaEnvironment::Get().SetAnswer(key, text); }
};

}  // namespace platformtest

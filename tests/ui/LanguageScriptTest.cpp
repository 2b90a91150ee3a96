// The localised-text members as the scripts reach them, and a language change with open panels.


#include "engine/core/Prefs.h"
#include "ui/LanguageConfig.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"
#include "ui/UiTestSupport.h"

namespace {

using uitest::UiTest;

class LanguageScriptTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The language is chosen and both files are registered before LoadLanguage, which picks its
    // file by CurLanguage.
    LanguageManager::CurLanguage = "En";
    lua.texts["Config/Language_En.txt"] = uitest::ReadFixture("language/Language_En.txt");
    lua.texts["Config/Language_Ru.txt"] = uitest::ReadFixture("language/Language_Ru.txt");
    LanguageManager::LoadLanguage();
  }
  void TearDown() override {
    // CurLanguage is static and outlives the fixture, so a test that switched to "Ru" would
    // otherwise pass that on.
    LanguageManager::CurLanguage = "En";
    UiTest::TearDown();
  }
  // "ok:<result>" or "error" for a protected call of the expression.
  std::string Protected(const std::string& call) {
    // The `and ... or` form is sound because the success branch is always a non-empty string: a
    // nil result gives "ok:nil", not "error". The error message itself is dropped.
    return Lua("(function() local ok, r = pcall(function() return " + call +
               " end) return ok and ('ok:' .. tostring(r)) or 'error' end)()");
  }
};

TEST_F(LanguageScriptTest, ScriptsReachTheTextMembers) {
  // GetString prepares a text for Lua's string.format: "Win {0} of {1}, 50%" becomes "Win %s of
  // %s, 50%%", while GetNaTilString keeps the braces. In FormatString a nil array fills {0} with
  // nothing, and a row without placeholders, such as 'source', has its arguments appended.
  const std::pair<const char*, const char*> cases[] = {
      {"UITools.Instance:GetString('win')", "Win %s of %s, 50%%"},
      {"UITools.Instance:GetString(nil)", ""},
      {"UITools.Instance:GetString('')", ""},
      {"UITools.Instance:GetNaTilString('win')", "Win {0} of {1}, 50%"},
      {"UITools.Instance:FormatString('greet', {'apple'})", "Hello Apple"},
      {"UITools.Instance:FormatString('greet', nil)", "Hello "},
      {"UITools.Instance:FormatString('source', {1, 'x'})", "source1x"},
      {"UITools.Instance:FormatStringForMail('Dear {0}', {'apple'})", "Dear Apple"},
      {"UITools.Instance:FormatStringForMail('Dear {0}', nil)", "Dear "},
      {"UITools.Instance:GetNpcID('12_Name and 7_Name')", "12|7|"},
      {"UITools.Instance:GetCameraTransId('CamTrans_15')", "15"},
      {"UITools.Instance:GeTaskEventId('TaskEvent_4')", "4"},
      {"LanguageManager.GetLanguageStr()", "_en"},
      {"LanguageManager.CurLanguage", "En"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Lua(expr), expected) << expr;
  // Native only.
  EXPECT_EQ(Protected("UITools.TransformToDic"), "error");
  // Just reading the member has to raise an error; a plain nil would come back as "ok:nil".
  EXPECT_EQ(Protected("UITools.ReplaceTimeWithUtc"), "error");
}

TEST_F(LanguageScriptTest, FormattingFailuresReachTheScript) {
  // 'a' has no row, so it is inserted as it stands.
  EXPECT_EQ(Protected("UITools.Instance:FormatString('greet', {'a'})"), "ok:Hello a");
  // Unlike 'greet', which accepts nil, 'source' has no placeholder and its arguments are joined
  // on, which needs an array.
  EXPECT_EQ(Protected("UITools.Instance:FormatString('source', nil)"), "error");
  // The row asks for {0} and {1} but gets one argument; below, {1} means the second of a
  // single-element array.
  EXPECT_EQ(Protected("UITools.Instance:FormatString('win', {1})"), "error");
  EXPECT_EQ(Protected("UITools.Instance:FormatStringForMail('{1}', {'a'})"), "error");
}

TEST_F(LanguageScriptTest, ScriptsSetAndReloadTheLanguage) {
  // The assignment has to reach the native static, because the reload reads the language from
  // there.
  host->luaState->DoString("LanguageManager.CurLanguage = 'Ru' LanguageManager.LoadLanguage()");
  EXPECT_EQ(LanguageManager::CurLanguage, "Ru");
  EXPECT_EQ(Lua("UITools.Instance:GetNaTilString('greet')"), "Привет {0}");
  EXPECT_EQ(Lua("LanguageManager.GetLanguageStr()"), "_ru");
}

TEST_F(LanguageScriptTest, ChangeLanguageRefreshesTheOpenPanels) {
  OpenLoaded("UIBattle");  // refreshed on reconnects and language changes
  OpenLoaded("UIShop");
  // Forgets the calls made while opening, so an OnRefresh found below comes from the language
  // change.
  ClearCalls();
  // Takes the system's language name, "Russian", and stores the file's short form, "Ru". UIBattle
  // is refreshed in place, whereas UIShop ends up closed.
  host->luaState->DoString("LanguageManager.ChangeLanguage('Russian')");
  Step();
  EXPECT_EQ(engine::Prefs::GetString("Language"), "Ru");
  EXPECT_EQ(UITools::GetNaTilString("greet"), "Привет {0}");
  EXPECT_TRUE(ui->IsPanelOpen("UIBattle"));
  EXPECT_FALSE(ui->IsPanelOpen("UIShop"));
  EXPECT_NE(Calls().find("UIBattle.OnRefresh"), std::string::npos);
}

}  // namespace

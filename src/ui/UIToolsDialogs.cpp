// The facade's dialog wrappers: they localise and format the texts and forward to the dialog
// panels.
#include <exception>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/text/Format.h"
#include "ui/LanguageConfig.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogEx.h"
#include "ui/UIDialogSure.h"
#include "ui/UIDialogTab.h"
#include "ui/UITools.h"

namespace {

// The row's text of the key, or the key itself.
std::string Localise(const std::string& key) { return UITools::FindRowText(key).value_or(key); }

// Picks the formatter's argument type from the kind the script value holds, so that numbers reach
// the formatter as numbers and not as ready-made text. Kinds without a case of their own fall to
// the default and go in as their ToString text.
engine::FormatArg ToFormatArg(const engine::Variant& v) {
  switch (v.kind()) {
    case engine::VariantKind::Bool: return engine::FormatArg(v.ToBool());
    // The three integer kinds share one path because int64 holds the full range of each, including
    // a UInt32 above 2147483647.
    case engine::VariantKind::Int32:
    case engine::VariantKind::UInt32:
    case engine::VariantKind::Int64: return engine::FormatArg(v.ToInt64());
    // The cast back to unsigned is modulo 2^64, so an int64 of -1 becomes 18446744073709551615 and
    // a large unsigned value is not written with a minus sign.
    case engine::VariantKind::UInt64: return engine::FormatArg(static_cast<uint64_t>(v.ToInt64()));
    case engine::VariantKind::Float:
    case engine::VariantKind::Double: return engine::FormatArg(v.ToDouble());
    // A nil argument still takes up its position, as the word "null", so the arguments after it
    // keep their numbers.
    case engine::VariantKind::Nil: return engine::FormatArg("null");
    default: return engine::FormatArg(v.ToString());
  }
}

// The values are used as they are; localising them is the caller's business, which FormatRowOrKey
// does and the param overload of ShowDialogWindow_Lua does not.
std::string FormatWithValues(const std::string& text, const std::vector<engine::Variant>& args) {
  std::vector<engine::FormatArg> list;
  list.reserve(args.size());
  for (const engine::Variant& v : args) list.push_back(ToFormatArg(v));
  // A placeholder without an argument or a malformed text fails the dialog; it is not shown
  // with a raw "{n}" in it.
  return engine::FormatStrict(text, list);
}

// The wrappers that catch nothing need a table to look their key up in.
void RequireLanguageTable(const std::string& key) {
  // Checked before the lookup, because the callers turn a missing row into an empty text and a
  // missing table would otherwise look just the same.
  if (!LanguageConfig::Instance)
    throw std::runtime_error("UITools.ShowDialogWindow_Lua(\"" + key + "\"): no language table yet");
}

// Turns a panel that is not there into an exception. The wrappers with a try log it, while the
// plain forwards let it reach their caller. The panel is fetched anew on each call and the
// reference should not be kept, since Instance can change.
UIDialog& Dialog() {
  UIDialog* d = UIDialog::Instance.get();
  if (!d) throw std::runtime_error("UITools: the dialog panel UIDialog has not loaded");
  return *d;
}

// Serves ShowDialogSure_Lua, which logs the exception, and the two setDialogSure functions, which
// pass it on.
UIDialogSure& DialogSure() {
  UIDialogSure* d = UIDialogSure::Instance.get();
  if (!d) throw std::runtime_error("UITools: the dialog panel UIDialogSure has not loaded");
  return *d;
}

// Serves ShowDialogTab_Lua, which logs the exception, and setDialogTabShowTime, which passes it
// on.
UIDialogTab& DialogTab() {
  UIDialogTab* d = UIDialogTab::Instance.get();
  if (!d) throw std::runtime_error("UITools: the dialog panel UIDialogTab has not loaded");
  return *d;
}

// Its one caller is ShowDialogEx_Lua, inside the try, so a missing panel ends there as a log
// entry.
UIDialogEx& DialogEx() {
  UIDialogEx* d = UIDialogEx::Instance.get();
  if (!d) throw std::runtime_error("UITools: the dialog panel UIDialogEx has not loaded");
  return *d;
}

// The panels take the dialog type as a plain int32, the form in which scripts pass it too, so the
// enum values are converted once here.
constexpr int32_t kConfirm = static_cast<int32_t>(TypeofDialog::Confirm);
constexpr int32_t kYesNo = static_cast<int32_t>(TypeofDialog::yesNo);

}  // namespace

// Localises the arguments, looks up the row and formats it. It throws when the arguments cannot be
// localised or the text does not fit them, so the dialog wrappers call it inside their try.
std::string UITools::FormatRowOrKey(const std::string& key, const std::vector<engine::Variant>* args) {
  std::optional<std::vector<engine::Variant>> localised = TransformToDic(args);
  if (!localised) throw std::runtime_error("UITools: the arguments for \"" + key + "\" could not be localised");
  // The row first: a key need not be a valid format text when its row is.
  std::optional<std::string> row = FindRowText(key);
  // Without a row the key itself is the format text: a key such as "Need {0}" still has its
  // placeholder filled. Braces in a key therefore count as placeholders even when no arguments are
  // given.
  return FormatWithValues(row ? *row : key, *localised);
}

// Takes keys, turns them into texts and hands over to the overload below, which takes finished
// texts. A key without a row is shown as it stands.
void UITools::ShowDialogWindow_Natil(const std::string& key, int32_t type, bool ismode, NativeCallback yesCallback,
                                     NativeCallback noCallback, const std::string& str_yeskey,
                                     const std::string& str_nokey) {
  try {
    // The extra 0 fills the style parameter and so selects the eight-parameter overload. With
    // seven arguments the call would resolve to this same function and never end.
    ShowDialogWindow_Natil(Localise(key), 0, type, ismode, std::move(yesCallback), std::move(noCallback),
                           Localise(str_yeskey), Localise(str_nokey));
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

// The texts are shown unchanged and style has no effect on the result.
void UITools::ShowDialogWindow_Natil(const std::string& text, int32_t style, int32_t state, bool ismode,
                                     NativeCallback yescallback, NativeCallback nocallback, const std::string& str_yes,
                                     const std::string& str_no) {
  (void)style;
  // A missing panel is passed over silently here, unlike in the wrappers that go through Dialog();
  // neither callback is run in that case.
  if (UIDialog* d = UIDialog::Instance.get())
    d->ShowNaTil(state, ismode, std::move(yescallback), std::move(nocallback), text, str_yes, str_no);
}

// A plain confirm box without callbacks. Nothing is caught, so a missing language table or panel
// reaches the caller as an exception.
int32_t UITools::ShowDialogWindow_Lua(const std::string& key) {
  RequireLanguageTable(key);
  // A key without a row gives an empty text here, not the key as Localise would.
  std::string text = FindRowText(key).value_or("");
  return Dialog().ShowLua(kConfirm, true, nullptr, nullptr, text, GetString("ok"), GetString("cancel"), "");
}

// Fills the row's placeholders from one string, cut at each ',' or '|': "5,gold|3" gives the
// pieces "5", "gold" and "3" for {0}, {1} and {2}. Without a row, param is ignored and the text
// stays empty.
int32_t UITools::ShowDialogWindow_Lua(const std::string& key, const std::string& param) {
  RequireLanguageTable(key);
  std::string text;
  if (std::optional<std::string> row = FindRowText(key)) {
    std::vector<engine::Variant> pieces;
    std::string piece;
    for (char c : param) {
      if (c == ',' || c == '|') {
        pieces.emplace_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    // The piece after the last separator has none to close it, so it is added here. An empty param
    // thus gives one empty piece, and "a," gives "a" and an empty one.
    pieces.emplace_back(piece);
    text = FormatWithValues(*row, pieces);
  }
  return Dialog().ShowLua(kConfirm, true, nullptr, nullptr, text, GetString("ok"), GetString("cancel"), "");
}

// The text is localised but not formatted, so placeholders in the row reach the panel as they are.
// This overload also passes on a timeout callback.
int32_t UITools::ShowDialogWindow_Lua(const std::string& key, int32_t dialogType, bool ismode,
                                      LuaCallback yesCallback, LuaCallback noCallback, LuaCallback timeoutCallback,
                                      const std::string& str_yeskey, const std::string& str_nokey) {
  try {
    return Dialog().ShowLua(dialogType, ismode, std::move(yesCallback), std::move(noCallback),
                            std::move(timeoutCallback), Localise(key), Localise(str_yeskey), Localise(str_nokey), "");
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
    // The caller learns of a failure through this 0; the reason is in the log.
    return 0;
  }
}

int32_t UITools::ShowDialogWindow(const std::string& sDicKey, const std::vector<engine::Variant>* args,
                                  int32_t dialogType, bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                  const std::string& str_yeskey, const std::string& str_nokey,
                                  const std::string& sParams) {
  try {
    // The text is made before the panel is touched, so arguments that do not fit the text leave
    // the panel as it was.
    std::string text = FormatRowOrKey(sDicKey, args);
    return Dialog().ShowLua(dialogType, ismode, std::move(yesCallback), std::move(noCallback), text,
                            Localise(str_yeskey), Localise(str_nokey), sParams);
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
    return 0;
  }
}

// showStr is a finished text, whereas btnName and topName are keys for GetString. Exceptions are
// not caught.
void UITools::ShowTitleDialog(const std::string& showStr, const std::string& topName, const std::string& btnName,
                              LuaCallback yesCallBack) {
  Dialog().showTitleLua(kConfirm, true, std::move(yesCallBack), nullptr, nullptr, showStr, GetString(btnName),
                        GetString(topName), "");
}

void UITools::ShowToggleDialog(const std::string& showStr, const std::string& toggleStr, const std::string& disShowStr,
                               LuaCallback yesCallBack, bool defTogState) {
  ShowToggleDialogEx(showStr, toggleStr, disShowStr, std::move(yesCallBack), nullptr, defTogState);
}

// The three strings go to the panel without localising; the two button texts are fixed.
// ShowToggleDialog comes through here with no callback for the second button.
void UITools::ShowToggleDialogEx(const std::string& showStr, const std::string& toggleStr,
                                 const std::string& disShowStr, LuaCallback yesCallBack, LuaCallback noCallBack,
                                 bool defTogState) {
  Dialog().showToggleLua(kYesNo, true, std::move(yesCallBack), std::move(noCallBack), nullptr, showStr,
                         GetString("ok"), GetString("Cancel"), toggleStr, disShowStr, defTogState);
}

void UITools::ShowDialogEx_Lua(const std::string& key, int32_t dialogType, bool ismode, LuaCallback yesCallback,
                               LuaCallback noCallback, const std::string& str_yeskey, const std::string& str_nokey,
                               const std::string& spriteName, const std::string& spriteLabel, const std::string& num) {
  try {
    DialogEx().ShowLua(dialogType, ismode, std::move(yesCallback), std::move(noCallback), Localise(key),
                       Localise(str_yeskey), Localise(str_nokey), spriteName, spriteLabel, num, "");
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

// Three texts, each with its own argument list. All are formatted before the panel is called, so
// one that fails stops the whole dialog and leaves a log entry.
void UITools::ShowDialogSure_Lua(const std::string& key, const std::vector<engine::Variant>* args1,
                                 int32_t dialogType, bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                 const std::string& str_yeskey, const std::string& str_nokey, const std::string& label,
                                 const std::vector<engine::Variant>* args2, const std::string& labelTip,
                                 const std::vector<engine::Variant>* args3, const std::string& sParam,
                                 bool defTogState) {
  try {
    std::string text = FormatRowOrKey(key, args1);
    std::string labelText = FormatRowOrKey(label, args2);
    std::string tipText = FormatRowOrKey(labelTip, args3);
    DialogSure().ShowLua(dialogType, ismode, std::move(yesCallback), std::move(noCallback), text,
                         Localise(str_yeskey), Localise(str_nokey), labelText, tipText, sParam, defTogState);
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

// Works as ShowDialogSure_Lua does, with two formatted texts in place of three.
void UITools::ShowDialogTab_Lua(const std::string& key, const std::vector<engine::Variant>* args1, int32_t dialogType,
                                bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                const std::string& str_yeskey, const std::string& str_nokey, const std::string& label,
                                const std::vector<engine::Variant>* args2, const std::string& sParam) {
  try {
    std::string text = FormatRowOrKey(key, args1);
    std::string labelText = FormatRowOrKey(label, args2);
    DialogTab().ShowLua(dialogType, ismode, std::move(yesCallback), std::move(noCallback), text, Localise(str_yeskey),
                        Localise(str_nokey), labelText, sParam);
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

// This and the forwards below catch nothing: without their panel they throw, even those that
// merely set a value.
void UITools::CloseDialog(int32_t dialogId) { Dialog().CloseDialog(dialogId); }
engine::GameObject* UITools::GetDialogByID(int32_t dialogId) { return Dialog().GetDialogByID(dialogId); }
void UITools::setDialogShowTime(float time, bool isShowTime) { Dialog().setDialogShowTime(time, isShowTime); }
bool UITools::RefreshTime(int32_t dialogId, int32_t time) { return Dialog().RefreshTime(dialogId, time); }
void UITools::setEndOnClick(bool isOkOrCancel, bool isOnClick) { Dialog().setEndOnClick(isOkOrCancel, isOnClick); }
void UITools::setDialogSureShowTime(float time, bool isShowTime) {
  DialogSure().setDialogShowTime(time, isShowTime);
}
void UITools::setDialogSureEndOnClick(bool isOkOrCancel, bool isOnClick) {
  DialogSure().setEndOnClick(isOkOrCancel, isOnClick);
}
void UITools::setDialogTabShowTime(float time, bool isShowTime) { DialogTab().setDialogShowTime(time, isShowTime); }

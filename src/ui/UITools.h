#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Script.h"
#include "engine/reflect/Variant.h"
#include "engine/sys/DateTime.h"
#include "resource/ResourceTypes.h"
#include "ui/UiSeams.h"

namespace engine {
class GameObject;
class Object;
class Transform;
}  // namespace engine

// The UI facade: the one object through which the scripts and native code do UI work without
// touching the panel manager, the resource manager or the dialog panels directly.
// The instance is the panel manager's facade service (UI resource counts, descendant lookup)
// from its creation on.
class UITools : public IUiFacade {
  MM_SHARED(UITools)
 public:
  using NativeCallback = std::function<void()>;
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  // The single facade, created on first use.
  static const std::shared_ptr<UITools>& Instance();
  // Another facade takes over, the panel manager's service included; nil is refused and logged,
  // as the facade exists for the whole run.
  static void set_Instance(std::shared_ptr<UITools> instance);
  // Drops the facade (and its counts); the next use creates a fresh one. For test isolation.
  static void ResetInstance();

  UITools();
  ~UITools() override;
  UITools(const UITools&) = delete;
  UITools& operator=(const UITools&) = delete;

  // The UI screen size in UI units.
  static inline engine::Vector2 _screenSize{1334, 750};
  // Screen width in pixels / design width of the first UI root.
  float UIScale = 1;
  // UI reference count per lower-cased resource path.
  std::map<std::string, int32_t> UIResCount;
  int32_t DeltaUtcTimeCS = 0;
  engine::DateTime UtcStart{1970, 1, 1, 0, 0, 0};
  int32_t ServerUtcTime = 0;
  int32_t TimeArea = 0;
  int32_t SERVER_TIME_ZONE = 1;

  // ---- Scale and root size -------------------------------------------------------------------
  void CaculateScale();
  static engine::Vector2 GetRootSize();
  static engine::Vector2 GetUIScreenSize() { return _screenSize; }

  // ---- Panels --------------------------------------------------------------------------------
  static void OpenPanel(const std::string& name, const std::string& sCommand = {});
  static void ClosePanel(const std::string& name);
  static void OpenServerList();
  static bool IsTop(const std::string& name);
  static void BindControll(const std::string& name, engine::GameObject* go, engine::Transform* parent);

  // ---- Lookups by name -----------------------------------------------------------------------
  // FindGameObject(go, name), inherited from the facade service: the first object of that name
  // in a pre-order walk from `go` itself (inactive ones included).
  // A path lookup below each root object of the active scene; never a root itself.
  static engine::GameObject* FinGameObjectInScene(const std::string& name);

  // ---- UI resources --------------------------------------------------------------------------
  bool Exists() override { return true; }
  void AddResCount(std::string_view path) override;
  void DeleteResCount(std::string_view path) override;
  static void LoadRes(const std::string& name, const std::string& path, engine::Variant contex,
                      AsyncLoadCallBack callback);
  static void PreLoadRes(const std::string& name, const std::string& path);
  static void DeleteRes(const std::string& name, const std::string& path);
  static engine::Object* GetPreLoadRes(const std::string& name, const std::string& path);
  static engine::GameObject* InstantiateRes(const std::string& resPath);
  static void SetAnimator(engine::GameObject* obj, const std::string& animPath);

  // ---- Dialog wrappers (UIToolsDialogs.cpp) ----------------------------------------------------
  // Localises the three keys and shows a native-callback dialog; nothing before the dialog
  // panel has loaded.
  static void ShowDialogWindow_Natil(const std::string& key, int32_t type, bool ismode, NativeCallback yesCallback,
                                     NativeCallback noCallback, const std::string& str_yeskey,
                                     const std::string& str_nokey);
  // The texts as given; `style` plays no part.
  static void ShowDialogWindow_Natil(const std::string& text, int32_t style, int32_t state, bool ismode,
                                     NativeCallback yescallback, NativeCallback nocallback, const std::string& str_yes,
                                     const std::string& str_no);
  static int32_t ShowDialogWindow_Lua(const std::string& key);
  static int32_t ShowDialogWindow_Lua(const std::string& key, const std::string& param);
  static int32_t ShowDialogWindow_Lua(const std::string& key, int32_t dialogType, bool ismode, LuaCallback yesCallback,
                                      LuaCallback noCallback, LuaCallback timeoutCallback,
                                      const std::string& str_yeskey, const std::string& str_nokey);
  // `args` null: no argument list.
  static int32_t ShowDialogWindow(const std::string& sDicKey, const std::vector<engine::Variant>* args,
                                  int32_t dialogType, bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                  const std::string& str_yeskey, const std::string& str_nokey,
                                  const std::string& sParams);
  static void ShowTitleDialog(const std::string& showStr, const std::string& topName, const std::string& btnName,
                              LuaCallback yesCallBack);
  static void ShowToggleDialog(const std::string& showStr, const std::string& toggleStr, const std::string& disShowStr,
                               LuaCallback yesCallBack, bool defTogState);
  static void ShowToggleDialogEx(const std::string& showStr, const std::string& toggleStr,
                                 const std::string& disShowStr, LuaCallback yesCallBack, LuaCallback noCallBack,
                                 bool defTogState);
  static void ShowDialogEx_Lua(const std::string& key, int32_t dialogType, bool ismode, LuaCallback yesCallback,
                               LuaCallback noCallback, const std::string& str_yeskey, const std::string& str_nokey,
                               const std::string& spriteName, const std::string& spriteLabel, const std::string& num);
  static void ShowDialogSure_Lua(const std::string& key, const std::vector<engine::Variant>* args1, int32_t dialogType,
                                 bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                 const std::string& str_yeskey, const std::string& str_nokey, const std::string& label,
                                 const std::vector<engine::Variant>* args2, const std::string& labelTip,
                                 const std::vector<engine::Variant>* args3, const std::string& sParam,
                                 bool defTogState);
  static void ShowDialogTab_Lua(const std::string& key, const std::vector<engine::Variant>* args1, int32_t dialogType,
                                bool ismode, LuaCallback yesCallback, LuaCallback noCallback,
                                const std::string& str_yeskey, const std::string& str_nokey, const std::string& label,
                                const std::vector<engine::Variant>* args2, const std::string& sParam);
  static void CloseDialog(int32_t dialogId);
  static engine::GameObject* GetDialogByID(int32_t dialogId);
  static void setDialogShowTime(float time, bool isShowTime);
  static bool RefreshTime(int32_t dialogId, int32_t time);
  static void setEndOnClick(bool isOkOrCancel, bool isOnClick);
  static void setDialogSureShowTime(float time, bool isShowTime);
  static void setDialogSureEndOnClick(bool isOkOrCancel, bool isOnClick);
  static void setDialogTabShowTime(float time, bool isShowTime);

  // The row's text of the key formatted with the localised arguments; the key itself formatted
  // when it has no row. Throws when the arguments cannot be localised.
  static std::string FormatRowOrKey(const std::string& key, const std::vector<engine::Variant>* args);

  // ---- Localised text (UIToolsText.cpp) --------------------------------------------------
  // The text for the scripts: the row's text (or the key), with time tags converted.
  static std::string GetString(std::string_view keyWord);
  // The text for native callers that format it themselves.
  static std::string GetNaTilString(std::string_view keyWord);
  static std::string FormatString(std::string_view source, const std::vector<engine::Variant>& args);
  static std::string FormatStringForMail(std::string_view strText, const std::vector<engine::Variant>& args);
  static std::string GetNpcID(std::string_view test);
  static std::string ReplaceFuncNpcIdByName(std::string_view str);
  static int32_t GetCameraTransId(std::string_view str);
  static int32_t GeTaskEventId(std::string_view str);
  // Localises each argument; null `args` gives one empty text; none on failure.
  static std::optional<std::vector<engine::Variant>> TransformToDic(const std::vector<engine::Variant>* args);
  static std::string ReplaceTimeWithUtc(std::string_view raw);
  // The row's text of the key when a language table is in force and has a row for it (a key
  // holding a character from U+4E00 to U+9FA5 never has one); none otherwise.
  static std::optional<std::string> FindRowText(std::string_view key);
  // ---- end of localised text ---------------------------------------------------------------
};

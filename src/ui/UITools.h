#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/core/Script.h"
#include "engine/core/Variant.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/sys/DateTime.h"
#include "resource/ResourceTypes.h"

namespace engine {
class Engine;
class GameObject;
class Object;
class Texture2D;
class Transform;
}  // namespace engine
namespace toolkit {
class TweenAlpha;
class UILabel;
class UISprite;
class UISpriteAnimation;
class UITexture;
class UIWidget;
}  // namespace toolkit

// The UI facade: the one object through which the scripts and native code do UI work without
// touching the panel manager, the resource manager or the dialog panels directly. The panels
// count their UI resources on the run's single instance.
class UITools {
  MM_SHARED(UITools)
 public:
  using NativeCallback = std::function<void()>;
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;

  // The single facade, created on first use.
  static const std::shared_ptr<UITools>& Instance();
  // Another facade takes over; nil is refused and logged, as the facade exists for the whole run.
  static void set_Instance(std::shared_ptr<UITools> instance);
  // The single facade if it exists, without making one (the back key waits for it).
  static UITools* Current();
  // Drops the facade (and its counts); the next use creates a fresh one. For test isolation.
  static void ResetInstance();

  UITools();
  ~UITools();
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
  // The first object of that name in a pre-order walk that starts with `go` itself (inactive
  // ones included); null when `go` is null or nothing matches.
  static engine::GameObject* FindGameObject(engine::GameObject* go, std::string_view name);
  // A path lookup below each root object of the active scene; never a root itself.
  static engine::GameObject* FinGameObjectInScene(const std::string& name);

  // ---- UI resources --------------------------------------------------------------------------
  void AddResCount(std::string_view path);
  void DeleteResCount(std::string_view path);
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

  // ---- Duration texts and the server clock (UIToolsTime.cpp) ---------------------------------
  // Durations in seconds as text from the localised unit words "Time_day", "Time_hour",
  // "Time_minute" and "Time_second"; a failure is logged and gives the empty text.
  static std::string FormatTimeString(int32_t second, bool addZero);
  static std::string FormatTimeStringToShop(int32_t second, bool addZero);
  static std::string FormatTimeStr(int32_t second, bool addZero);
  static std::string FormatTimeStr2(int32_t second, bool addZero);
  // Clock texts: "01:01" (hours and minutes) and "1:02:05".
  static std::string FormatSecondToHAndM(int32_t second);
  static std::string FormatSecondToHMS(int32_t second);
  // Measures the server's clock against the device's UTC clock once; later reads add the
  // difference to the device clock.
  void InitUtcTime(int32_t serverUtc);
  // The server's zone in hours from UTC; a zone beyond ±24 hours is refused with an error and the
  // last good zone stays.
  void SetTimeArea(int32_t serverArea);
  static constexpr int32_t kFarthestZoneHours = 24;
  // Server UTC seconds since UtcStart. Computed in 64 bits; past the int32 range the result
  // saturates at its bounds (logged once).
  int32_t GetServerUtcNow();
  int32_t DeltaSecondToUtcNow(int32_t utcSecond);
  // The server-local date of a UTC second, formatted with a custom pattern of the device culture.
  std::string GetDataTimeFromUtc(int32_t second, const std::string& format);
  // Server local now: UtcStart + server UTC seconds + TimeArea hours.
  engine::DateTime GetDataTimeFromUtc();
  int32_t GetTodaySecondServer();
  // Sunday 0 to Saturday 6.
  int32_t GetServerDayOfWeek();
  // Whole minutes from that server-local moment to server local now; throws std::out_of_range
  // for a date that does not exist.
  int32_t ShopTitleTabM(int32_t year, int32_t month, int32_t day, int32_t h, int32_t m);
  // The device's own local clock.
  static std::string GetDataTimeFromNow(int32_t deltaSecond, const std::string& format);
  static int32_t GetTodaySecondRemain();
  static int32_t GetCurretSecond();
  // Up to 0: today's device UTC date in the culture's short form; else UtcStart + second in its
  // general form, without any zone shift.
  std::string FormatSecondToUtcTime(int32_t second);
  // ---- end of duration texts and the server clock --------------------------------------------

  // ---- Chat and label text utilities (UIToolsChat.cpp) ---------------------------------------
  // Length of the label markup symbol that starts at `pos` of `text`, 0 when none starts there.
  static std::size_t MarkupSymbolLength(std::string_view text, std::size_t pos);
  static std::string StripSymbolExtents(std::string_view text);
  // Keeps "[-]" and the colour symbols "[RRGGBB]" and "[RRGGBBAA]".
  static std::string StripSymbolExtentsExceptColor(std::string_view text);
  // Puts removed symbols back from an extent list ("<position>^<symbol>" entries joined by
  // "&", positions in UTF-16 units). Entries that are not well formed are logged and skipped.
  static std::string CombineChatContentWithExtent(std::string_view content, std::string_view extent);
  // "key,arg,&argKey,...": the key's raw text with its placeholders filled; "&" arguments are
  // text keys themselves. A single piece is GetString of it.
  static std::string ParseMulteChatLanguage(std::string_view value);
  // Word hooks: everything passes.
  static std::string ParseBadWord(std::string_view content) { return std::string(content); }
  static bool CheckName(std::string_view) { return true; }
  static bool HasBadWord(std::string_view) { return false; }
  static bool MaskMultiLanguage() { return false; }
  // 2 in Chinese, otherwise 1.
  static int32_t GetCharacterWidth();
  // Width of the text in the label's dynamic font at the label's font size; throws for a
  // missing label or a bitmap font.
  static float CaluteCharactersSize(toolkit::UILabel* _label, std::string_view str);
  // The label (on `go`, or its descendant `sChildName`) shows the text, cut with "..." when it is
  // wider than the label.
  static void SetChildEllipsisText(engine::GameObject* go, const std::string& sChildName, const std::string& str);
  static void FillMulteLabel(engine::GameObject* obj, const std::string& text);
  static void FillEmotionLabel(engine::GameObject* obj, const std::string& text, toolkit::UISprite* spriteBg,
                               bool rightLabel, bool mainShow);
  // Throws for a missing animation when the emoticon row exists.
  static void InitSpriteAnimation(toolkit::UISpriteAnimation* sa, int32_t id);
  // Shorter names first; equal lengths by the culture-aware comparison. The inverse puts longer
  // names first and reverses the comparison.
  static int32_t CompareByZelmoName(std::string_view str1, std::string_view str2);
  static int32_t CompareByZelmoNameInvers(std::string_view a, std::string_view b);
  static std::vector<std::string>& SortStrListByName(std::vector<std::string>& sortedList, bool invers);
  // ---- end of chat and label text utilities --------------------------------------------------

  // ---- Files, web pictures, device and game-side calls (UIToolsFacade.cpp) ---------------------
  // Files are written (and folders made) only inside the writable folder or the temporary cache
  // folder, and read also from the package's data folder; another path fails the member with an
  // error in the log. Texts are UTF-8 without a byte-order mark; reading honours one.
  // Makes the folder and its missing parents; throws when it cannot.
  static void mkdir(const std::string& folder);
  // Replaces the whole file through a temporary file beside it, so a cut write keeps the old one.
  static void SaveToPersistentData(const std::string& path, const std::string& content);
  // None for a missing file; "" (logged) for another failure.
  static std::optional<std::string> ReadFromPersistentData(const std::string& path);
  static void AppendToPersistentData(const std::string& path, const std::string& appendContent);
  // The whole file as bytes; throws for a missing file, one of 2 GiB or more, or a refused path.
  static engine::Bytes CreateImage(const std::string& path);
  // Shows the picture at `url` on the widget (the player's own kept one when `isSelf`), calling
  // `loadLocalFunc` when there is nothing to show.
  static void LoadUrlImage(const std::string& url, toolkit::UITexture* texture, bool isSelf, LuaCallback loadLocalFunc);
  // Fetches LoadUrlImage made for the player's own head picture in this run.
  static int SelfPictureFetches();
  // The new texture decoded from `data` on the widget, or none without widget or bytes; throws
  // when `data` is missing.
  static engine::Texture2D* FriendloadImage(toolkit::UITexture* texture, const engine::Bytes* data);
  static void CopyToClip(const std::string& content);
  static void Vibrate();
  static std::string GetGameVersion();
  static bool IsRewardDraw(int32_t a, int32_t b) { return (a & b) > 0; }
  static void AddVerticalMsg(const std::string& key, const std::vector<engine::Variant>& args);
  static void isShowNewMailMsg(bool isShow);
  // Throws without a showing role.
  static void SkillShow(int32_t action, engine::Object* pShowObj, engine::Object* pTargetObj);
  static void PlayCutScene(const std::string& path, int32_t map, const std::string& finishStr, LuaCallback finishCb);
  // Throws without a main camera.
  static void SkipCutScene();
  static void AddFScreenTouchEvent(bool state);
  static void OnLuaException(const std::string& msg);
  static void SetRecommendSetting();
  static void StartBoxStartEffect(int32_t configId);
  static void EndBoxStartEffect();
  // Inert in this client.
  static void ShowWebView() {}
  static std::string EncodeQuorvexMirthel() { return {}; }

  // ---- Label text and label styles (UIToolsLabels.cpp) ---------------------------------------
  // The label of an object: the object itself when it is a label; for a scene object its own
  // label, else the first label among its active descendants; null otherwise.
  static toolkit::UILabel* LabelOf(engine::Object* obj);
  // Fills the label from the key's row: its text with the comma-separated pieces of `appendStr`
  // formatted in or appended, time tags converted, wrapped in the colour code `rgbStr`, and the
  // row's label style applied. A key without a row shows itself followed by `appendStr`.
  static void FillLabelStyle(toolkit::UILabel* label, const std::string& keyWord, const std::string& appendStr,
                             const std::string& rgbStr);
  static void FillLabel(engine::Object* labelObj, const std::string& keyWord);
  // A label, or an object that is not a scene object; a scene object reaches the child-name form.
  static void FillLabel(engine::Object* labelObj, const std::string& keyWord, const std::string& appendStr);
  static void FillLabel(engine::GameObject* obj, const std::string& keyWord, const std::string& appendStr,
                        const std::string& rgbStr);
  // The label of the child itself (not its descendants').
  static void FillLabel(engine::GameObject* parent, const std::string& sChildName, const std::string& keyWord);
  // The label on `go` (empty child name) or on its descendant of that name shows the row's text,
  // formatted with the localised arguments when `args` is given.
  static void SetChildText(engine::GameObject* go, const std::string& sChildName, const std::string& sKey);
  static void SetChildText(engine::GameObject* go, const std::string& sChildName, const std::string& sKey,
                           const std::vector<engine::Variant>* args);
  static void SetChildText(engine::GameObject* go, const std::string& sChildName, int32_t sKey);
  // Applies the label style of that id (0: none); the font follows when its load completes.
  static void SetLabelStyle(engine::Object* labelObj, int32_t fontStyle);
  // "[rgbStr]str[-]".
  static std::string MakeEncodeColorString(std::string_view rgbStr, std::string_view str);
  // ---- end of label text -------------------------------------------------------------------

  // ---- Positions, tips, child widgets, colours, input binding (UIToolsWidgets.cpp) -----------
  using ClickHandler = engine::Delegate<void(engine::GameObject*)>;
  using LongPressHandler = engine::Delegate<void(engine::GameObject*, bool)>;
  using DragHandler = engine::Delegate<void(engine::GameObject*, engine::Vector2)>;
  // Through the UI event camera (the camera of the latest UI input); zero before any.
  static engine::Vector3 GetViewPos(const engine::Vector3& pos);
  // Top-left pixel coordinates, with the input's own z.
  static engine::Vector3 GetScreenPosition(const engine::Vector3& pos);
  // `pos` in top-left pixels; the object keeps its world z.
  static void SetScreenPosition(engine::GameObject* go, const engine::Vector2& pos);
  // Through the main camera; zero without one.
  static engine::Vector3 GetWorldPosition(const engine::Vector3& pos);
  static engine::Vector3 TransWorldToLocal(engine::Transform* localTrans, const engine::Vector3& pos);
  // Places the tips beside the target (vDir 1 right, 2 above, 3 left), inside the UI screen.
  static void TipsReposition(engine::GameObject* pPanelObj, engine::GameObject* pTargetObj,
                             engine::GameObject* pTipsObj, int32_t vDir);
  // The child setters work on `go` itself for an empty child name, else on its descendant.
  static void SetChildVisible(engine::GameObject* go, const std::string& sChildName, bool bSetting);
  static void SetChildTextNoChange(engine::GameObject* go, const std::string& sChildName, const std::string& sText);
  // Always searches, so an empty name finds only an object named with the empty text.
  static std::string GetChildText(engine::GameObject* go, const std::string& sChildName);
  static void SetChildSprite(engine::GameObject* go, const std::string& sChildName, const std::string& vSpriteName);
  static void SetChildLabelColor(engine::GameObject* go, const std::string& sChildName, const engine::Color& color);
  static void SetChildLabelColor(engine::GameObject* go, const std::string& sChildName, std::string_view color);
  static void SetChildTextureColor(engine::GameObject* go, const std::string& sChildName, const engine::Color& color);
  // Every label on `go` and its active descendants shows `color` + its text + "[-]".
  static void SetAllChildLabelColor(engine::GameObject* go, const std::string& color);
  static void SetLabelColor(engine::Object* labelObj, const engine::Color& col);
  // Every widget on a scene object and its active descendants.
  static void SetObjectColor(engine::Object* obj, const engine::Color& col);
  // As SetObjectColor, without the widgets on `obj` itself.
  static void SetChildColor(engine::Object* obj, const engine::Color& col);
  // "RRGGBB" or "RRGGBBAA", '#' ignored; white when absent, short or unreadable; "0" is black.
  static engine::Color ParseColor(std::string_view text);
  // Each replaces the handler of the object's event listener; nothing for a null handler.
  static void BindClickEvent(engine::GameObject* go, const std::string& sChildName, ClickHandler method);
  static void BindLongPressEvent(engine::GameObject* go, const std::string& sChildName, LongPressHandler method);
  static void BindDragEvent(engine::GameObject* go, const std::string& sChildName, DragHandler method);
  // ---- end of widgets ----------------------------------------------------------------------

  // ---- Grey, enabled and trigger states, colliders, layout and input (UIToolsSetters.cpp) ----
  using GoCallback = engine::Delegate<void(engine::GameObject*)>;
  // Every sprite and texture on a scene object and all its descendants, inactive ones included,
  // greyed or back to white (alpha kept); anything but a scene object is left alone.
  static void SetTexGrey(engine::Object* obj, bool grey);
  static void SetTexGrey(engine::GameObject* go, const std::string& sChildName, bool grey);
  // Greys a disabled object (as SetTexGrey) and switches the box colliders of the object and of
  // its active descendants.
  static void SetEnabled(engine::Object* obj, bool bSetting);
  static void SetChildEnable(engine::GameObject* go, const std::string& sChildName, bool bSetting);
  static void SetChildGrey(engine::GameObject* go, const std::string& sChildName, bool bSetting);
  // The box collider of the object named sChildName (searched even when the name is empty).
  static void SetChildTrigger(engine::GameObject* go, const std::string& sChildName, bool bSetting);
  static void ResetItemBoxCollider(engine::GameObject* obj);
  static engine::Vector3 GetBoxColliderSize(engine::GameObject* obj);
  static engine::Vector3 GetBoxColliderCenter(engine::GameObject* obj);
  static engine::Vector3 GetBoundsSize(engine::GameObject* obj);
  static void ResizeAllCollider(engine::GameObject* obj);
  static void UpdateChildsAnchors(engine::Transform* transform);
  static void SetScrollViewPivot(engine::GameObject* scrollViewObj, int32_t pivot);
  static void SetUIWeightPivot(toolkit::UIWidget* widget, int32_t pivot);
  static void SetSpriteFlip(toolkit::UISprite* sprite, int32_t flipType);
  static void SetContainerBackOffset(engine::GameObject* obj, engine::Vector2 offset);
  static void SetTypeWriterParam(engine::GameObject* label, int32_t perScond, float lineDelay);
  // Fits the guide frame's widget around the button; false when it had to fit a collider of
  // 5 units or less.
  static bool SetGuideContain(engine::GameObject* weiget, engine::GameObject* targetBtn);
  static void SetUIScreenSize(engine::Vector2 size) { _screenSize = size; }
  static float GetCameraAspect();
  static void LockUIOpt(bool isLock);
  static void addBtnClickListener(engine::GameObject* btn, GoCallback action);
  static void delBtnClickListener(engine::GameObject* btn, const GoCallback& action);
  static void addBtnDragEndListener(engine::GameObject* btn, GoCallback action);
  static void delBtnDragEndListener(engine::GameObject* btn, const GoCallback& action);

  // ---- Tweens, red points, particles and UI effects (UIToolsEffects.cpp) ----------------------
  enum class RedPointType : int32_t { None = 0, LeftBottom = 1, RightBottom = 2, LeftUp = 3, RightUp = 4 };
  static constexpr const char* kCommonAtlas = "GUIResource/UIAtlas/UICommon/CommonAtlas.prefab";
  static void AddSliderTweeen(engine::GameObject* obj, float start, float changeValue, bool addState, float speed);
  static toolkit::TweenAlpha* AddAlphaTweeen(engine::GameObject* obj, const std::string& name, float start, float to,
                                             float speed);
  static void PlayEffect(engine::GameObject* obj, float timeValue);
  // Adds a red point to a corner of the widget once the common atlas has loaded.
  static void ShowRedPoint(toolkit::UIWidget* widget, RedPointType type);
  static void HideRedPoint(toolkit::UIWidget* widget);
  static void SetParticleTex(engine::GameObject* go, const std::string& keyName, const std::string& texPath);
  static void PlayParticle(engine::GameObject* go);
  // Attaches the effect under `parent` and binds it to the widget's draw order and clip.
  static void addUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget);
  static void SetUIEffect(engine::GameObject* go, toolkit::UIWidget* widget);
  static void SetUIEffectRenderParent(engine::GameObject* obj, toolkit::UIWidget* widget);
  static void AddEffectToUI(engine::GameObject* effectobj, engine::GameObject* targetobj, engine::GameObject* clipobj,
                            toolkit::UIWidget* renderqueue);
};

// The scripts' view of the duration texts and the server clock (UIToolsTime.cpp).
void RegisterTimeTools();
// The scripts' view of the chat and label text utilities (UIToolsChat.cpp).
void RegisterChatTools();

// Declares the facade's files, web pictures, device and game-side calls for the scripts.
void RegisterFacadeServiceTools();

// A script's argument list: an array, a script table read by its length, or none for nil.
std::optional<std::vector<engine::Variant>> UiScriptArguments(const engine::Variant& v);

// The bound members of the label and widget groups.
void RegisterLabelTools();
void RegisterWidgetTools();
// Labels filled by key through the toolkit (UILabel.SetTextByKeyWord) reach FillLabelStyle.
void InstallLabelTextPort(engine::Engine& engine);
// The script-visible declarations of the facade's setters and of its effects.
void RegisterUIToolsSetters();
void RegisterUIToolsEffects();

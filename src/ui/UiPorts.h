#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class IScriptFunction;
class Texture2D;
}
class UIPanelBase;

// Ports of the UI framework: what it owns and the modules above it fill (native panel classes,
// the components later services add to the panel manager's object, the start-up chain the
// language panel drives). Each engine holds its own, except the native panel table, which the
// classes declare once per process with their reflection.

// What the language panel needs of the start-up chain (GameEnter), which lies above the UI
// framework. The start-up installs itself; the default acts as if the start-up has finished.
class IStartupChain {
 public:
  virtual ~IStartupChain() = default;
  // GameEnter.Instance exists and is enabled: the start-up chain is running.
  virtual bool StartupRunning() { return false; }
  // GameEnter.Instance.begin_loading(): the language manager, the loading screen and the
  // dialog panel.
  virtual void begin_loading() {}
};

// The player's own head picture (the platform's PlayerHeaderInfo.Instance.Texture2d), which the
// web-image loader shows instead of loading again. The platform module installs its holder;
// without it the default keeps the picture itself, for the run.
class IPlayerHeadPicture {
 public:
  virtual ~IPlayerHeadPicture() = default;
  virtual engine::Texture2D* Texture2d();
  virtual void set_Texture2d(engine::Texture2D* texture);

 private:
  engine::Ref<engine::Texture2D> texture_;
};

// Arms or disarms the one-shot Lua call "SystemCallBackFunction.OnTouchScreen" on the next touch
// (the platform's idle dimmer, GameSleep.setFullTouchState). Without the platform module the
// default only remembers the state.
class IFullScreenTouch {
 public:
  virtual ~IFullScreenTouch() = default;
  virtual void setFullTouchState(bool state) { armed = state; }
  bool armed = false;
};

// The follow camera as the UI reads it: its view angles in degrees, their half-ranges in
// first-person view, and whether a cutscene plays (the main-camera blur waits for its end). The
// presentation installs it; the default has no camera.
class IFollowCamera {
 public:
  virtual ~IFollowCamera() = default;
  // CameraManager.Instance exists.
  virtual bool Exists() { return false; }
  virtual float CameraAngleX() { return 0; }
  virtual float CameraAngleY() { return 0; }
  virtual float FirstPersonAngleX() { return 1; }
  virtual float FirstPersonAngleY() { return 1; }
  virtual bool CutScenePlaying() { return false; }
};

// The fields of a label style row that labels take (font, effect, spacing, colours, style).
struct LabelStyleRow {
  enum class FontEffect { None = 0, Shadow = 1, Outline = 2 };
  struct EffectInfo {
    engine::Color color{0, 0, 0, 0};
    engine::Vector2 offset{0, 0};
  };
  int32_t Id = 0;
  std::string FontPath;
  FontEffect effectType = FontEffect::None;
  EffectInfo fontEffectInfo;
  int32_t FontSize = 0;
  std::vector<float> FontSpacing;
  bool bFontSpace = false;
  bool bGradient = false;
  engine::Color gradientTop{0, 0, 0, 0};
  engine::Color gradientBottom{0, 0, 0, 0};
  int32_t u3dStyle = 0;
};

// The label style table by style number; the widgets install it. The default has no table: every
// number gives none.
class IFontStyles {
 public:
  virtual ~IFontStyles() = default;
  virtual std::shared_ptr<const LabelStyleRow> GetTab(int32_t id) {
    (void)id;
    return nullptr;
  }
};

// The chat emoticon table by emoticon number; the widgets install it. The default has no rows.
struct UIExpressionRow {
  std::string SpriteName;
  std::vector<int> FrameIndex;
};
class IUIExpressionConfig {
 public:
  virtual ~IUIExpressionConfig() = default;
  virtual std::optional<UIExpressionRow> GetTab(int32_t id) {
    (void)id;
    return std::nullopt;
  }
};


class ITweenLite;
class IDialogWidgets;
class IUIEffectBinder;
class IPanelWidgets;
class IRichLabelSupport;
class IVerticalMessages;
class INewMailMsg;

// The one-shot effect player on the panel manager's object (`LoadAndPlayEffect`), which shows a
// panel's open flash. The presentation installs it; the default finds no player.
class ILoadAndPlayEffect {
 public:
  virtual ~ILoadAndPlayEffect() = default;
  // The object carries a LoadAndPlayEffect.
  virtual bool IsOn(engine::GameObject& managerObject) {
    (void)managerObject;
    return false;
  }
  // LoadAndPlayEffect.Play(prefabPath, timeValue, pos) of that object's component.
  virtual void Play(engine::GameObject& managerObject, std::string_view prefabPath, float timeValue,
                    const engine::Vector3& pos) {
    (void)managerObject;
    (void)prefabPath;
    (void)timeValue;
    (void)pos;
  }
};

// The monster table (the roles' MonsterConfig), which lies above the UI framework: the text key
// of a monster's name. The roles install the table's answer; the default has no table.
class IMonsterNames {
 public:
  virtual ~IMonsterNames() = default;
  // The Name of the monster row of that id, or none when the table has no such row. Throws
  // std::runtime_error when there is no monster table at all.
  virtual std::optional<std::string> MonsterName(int32_t id);
};

// The star-drawing chest of the gameplay, which UITools.StartBoxStartEffect and
// EndBoxStartEffect drive: Begin adds the effect to the main camera's object and starts the row;
// Close ends the running one. The gameplay installs it; the default shows nothing.
class IBoxStarEffect {
 public:
  virtual ~IBoxStarEffect() = default;
  virtual void Begin(engine::GameObject& cameraObject, int32_t configId) {
    (void)cameraObject;
    (void)configId;
  }
  virtual void Close() {}
};

// The cutscene player of the presentation, which UITools.PlayCutScene and SkipCutScene drive:
// Begin puts a cutscene player on the new object "cut scene" and starts it; StopTimeline stops
// the timeline playing on the cutscene instance "playCutScne". The presentation installs it; the
// default plays and stops nothing.
class ICutScenes {
 public:
  virtual ~ICutScenes() = default;
  virtual void Begin(engine::GameObject& host, const std::string& path, int32_t map, const std::string& finishStr,
                     std::shared_ptr<engine::IScriptFunction> finishCb) {
    (void)host, (void)path, (void)map, (void)finishStr, (void)finishCb;
  }
  virtual void StopTimeline(engine::GameObject& playCutScne) { (void)playCutScne; }
};

// The scene manager's quest blur around a role (SceneManager.BeginBlur / EndBlur), which the
// panel manager asks for while a shown panel's row blurs the main camera. The scene module installs
// it once the scene manager has those commands; the default has no scene manager and does nothing.
class ISceneBlur {
 public:
  virtual ~ISceneBlur() = default;
  virtual bool SceneManagerExists() { return false; }
  virtual void BeginBlur(uint32_t uniqueId, int32_t degree) {
    (void)uniqueId;
    (void)degree;
  }
  virtual void EndBlur(uint32_t uniqueId) { (void)uniqueId; }
};

// The image effects' open-ended mask blur (ImageEffectController.BeginMaskBlur / EndMaskBlur): a
// full-screen blur outside the mask picture until ended. The presentation installs it; the
// default blurs nothing and counts the calls.
class IMaskBlur {
 public:
  virtual ~IMaskBlur() = default;
  virtual void BeginMaskBlur(std::string_view maskTexturePath) {
    lastMask = std::string(maskTexturePath);
    ++begun;
  }
  virtual void EndMaskBlur() { ++ended; }

  int32_t begun = 0;
  int32_t ended = 0;
  std::string lastMask;
};

// The UI effect quality setting (SystemSetting.GetCurUIEffectQulity): the panels' open animation
// runs only at quality 1. The presentation installs it; the default has no UI effects.
class IUiEffectSetting {
 public:
  virtual ~IUiEffectSetting() = default;
  // The stand-in has no UI effects.
  virtual int32_t GetCurUIEffectQulity() { return 0; }
};

// The frame-rate watchdog's recommendation (AutoSystemSetting.Instance.GetRecommendSetting), which
// `UITools.SetRecommendSetting` asks for. The presentation installs it; the default recommends
// nothing.
class IRecommendSetting {
 public:
  virtual ~IRecommendSetting() = default;
  virtual void GetRecommendSetting() {}
};

class UiPorts {
 public:
  static ISceneBlur& SceneBlur();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetSceneBlur(ISceneBlur* s);
  static IMaskBlur& MaskBlur();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetMaskBlur(IMaskBlur* s);

  static IRecommendSetting& RecommendSetting();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetRecommendSetting(IRecommendSetting* s);
  static IUiEffectSetting& Setting();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSetting(IUiEffectSetting* s);
  static ICutScenes& CutScenes();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetCutScenes(ICutScenes* s);
  static IBoxStarEffect& BoxStarEffect();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetBoxStarEffect(IBoxStarEffect* s);

  static ILoadAndPlayEffect& PanelEffect();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetPanelEffect(ILoadAndPlayEffect* s);

  static IFollowCamera& FollowCamera();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetFollowCamera(IFollowCamera* s);

  static IStartupChain& StartupChain();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetStartupChain(IStartupChain* s);
  static IFontStyles& FontStyles();
  static void SetFontStyles(IFontStyles* s);
  static IUIExpressionConfig& Expressions();
  static void SetExpressions(IUIExpressionConfig* s);

  static IPlayerHeadPicture& HeadPicture();
  static IFullScreenTouch& FullScreenTouch();
  // Not owned, as above.
  static void SetHeadPicture(IPlayerHeadPicture* s);
  static void SetFullScreenTouch(IFullScreenTouch* s);
  static IMonsterNames& MonsterNames();
  // Not owned, as above.
  static void SetMonsterNames(IMonsterNames* s);

  // The widgets' and the head-up display's services the framework drives (ui/UiWidgetPorts.h).
  static ITweenLite& Tween();
  static IDialogWidgets& DialogWidgets();
  static IUIEffectBinder& EffectBinder();
  static IPanelWidgets& PanelWidgets();
  static IRichLabelSupport& RichLabels();
  static IVerticalMessages& VerticalMessages();
  static INewMailMsg& NewMail();
  // Not owned, as above.
  static void SetTween(ITweenLite* s);
  static void SetDialogWidgets(IDialogWidgets* s);
  static void SetEffectBinder(IUIEffectBinder* s);
  static void SetPanelWidgets(IPanelWidgets* s);
  static void SetRichLabels(IRichLabelSupport* s);
  static void SetVerticalMessages(IVerticalMessages* s);
  static void SetNewMail(INewMailMsg* s);

  // The native panel classes add their component to a new panel object; by panel name.
  using NativePanelFactory = std::function<UIPanelBase*(engine::GameObject&)>;
  static void SetNativePanel(std::string_view name, NativePanelFactory factory);
  // Null when no native class is installed for that name.
  static const NativePanelFactory* NativePanel(std::string_view name);

  // The components of later services that the panel manager adds to its own object when it is
  // created, by class name ("GameNotification", "ItemFlyEffectManager", "LoadAndPlayEffect",
  // "UIShare"). Each real class installs its factory; a name without one is left out.
  using ManagerComponentFactory = std::function<void(engine::GameObject&)>;
  static void SetManagerComponent(std::string_view name, ManagerComponentFactory factory);
  // Null when no class is installed for that name.
  static const ManagerComponentFactory* ManagerComponent(std::string_view name);
};

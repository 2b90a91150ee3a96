#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/Variant.h"

namespace engine {
class GameObject;
class Object;
class Texture2D;
class Transform;
}  // namespace engine
namespace toolkit {
class UISprite;
class UIWidget;
}
class GenericConfig;

// Pending stand-ins of the UI framework: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for ("Pending <subsystem> (<Class>, ...):") and goes when
// those classes land in src/<subsystem>, which then installs the real service; until then the
// stand-in behaves as if the service did not exist.
// Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in back.

// Pending control (QZUIInput): QZUIInput: the touch input model's per-frame sampling.
class IUiInput {
 public:
  virtual ~IUiInput() = default;
  virtual bool Exists() { return false; }
  virtual void Sample() {}
};

// Pending control (KeyboardMsg): KeyboardMsg.IsQwGameAssistant, and KeyboardMsg.Instance.QwGameAssistantInput(msg),
// the raw keyboard input of the publisher's PC assistant. The stand-in is no assistant and
// records the input it is given, in order.
class IKeyboardMsg {
 public:
  virtual ~IKeyboardMsg() = default;
  virtual bool IsQwGameAssistant() { return false; }
  virtual void QwGameAssistantInput(const std::string& msg) { assistantInput.push_back(msg); }
  std::vector<std::string> assistantInput;
};

// Pending presentation (ImageEffectController): the scene presentation commands (SceneManager.BeginBlur /
// EndBlur, the quest blur around a role, which does nothing without the image-effect controller).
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

// Pending presentation (SystemSetting): SystemSetting.GetCurUIEffectQulity: the panels' open animation runs only at
// quality 1.
class IUiEffectSetting {
 public:
  virtual ~IUiEffectSetting() = default;
  // The stand-in has no UI effects.
  virtual int32_t GetCurUIEffectQulity() { return 0; }
};

// Pending widgets (TweenLite): TweenLite.MoveTo(obj, from, to, duration, delay, onEnd, eType),
// TweenLite.BesselMove(obj, path, duration, delay, onEnd, eType) and TweenLite.Clear(obj). The
// stand-in starts no tween, so the object stays where it is; it keeps each call in `calls`.
class ITweenLite {
 public:
  // Move types: the local position moves linearly from `from` to `to`; the world position along
  // the quadratic curve of three points.
  static constexpr int32_t eBessel = 2;
  static constexpr int32_t eLocalLine = 5;
  // One call: "MoveTo" (points from and to), "BesselMove" (the path) or "Clear".
  struct Call {
    std::string kind;
    engine::GameObject* obj = nullptr;
    std::vector<engine::Vector3> points;
    float duration = 0, delay = 0;
    int32_t eType = 0;
  };
  std::vector<Call> calls;

  virtual ~ITweenLite() = default;
  virtual void MoveTo(engine::GameObject* obj, const engine::Vector3& from, const engine::Vector3& to, float duration,
                      float delay, std::function<void()> onEnd, int32_t eType) {
    (void)onEnd;
    calls.push_back({"MoveTo", obj, {from, to}, duration, delay, eType});
  }
  virtual void BesselMove(engine::GameObject* obj, const std::vector<engine::Vector3>& path, float duration, float delay,
                          std::function<void()> onEnd, int32_t eType) {
    (void)onEnd;
    calls.push_back({"BesselMove", obj, path, duration, delay, eType});
  }
  virtual void Clear(engine::GameObject* obj) { calls.push_back({"Clear", obj, {}, 0, 0, 0}); }
};

// Pending presentation (LoadAndPlayEffect): the LoadAndPlayEffect component on the panel manager's object.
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

// Pending roles (MonsterConfig): the monster table, MonsterConfig.Instance.GetTab(id).Name: the text key of a
// monster's name.
class IMonsterNames {
 public:
  virtual ~IMonsterNames() = default;
  // The Name of the monster row of that id, or none when the table has no such row. Throws
  // std::runtime_error when there is no monster table at all; the stand-in has none.
  virtual std::optional<std::string> MonsterName(int32_t id);
};

// Pending widgets (UITable): the table layout (UITable) the dialog panels use.
class IDialogWidgets {
 public:
  virtual ~IDialogWidgets() = default;
  // UITable.repositionNow = true on the object's table: a fresh layout late in the frame.
  virtual void RequestReposition(engine::GameObject* table) { (void)table; }
  // UITable.Reposition on the object's table: a layout at once.
  virtual void Reposition(engine::GameObject* table) { (void)table; }
};

// Pending widgets (UIEffectBinder): the UIEffectBinder component, which draws an effect's particle and mesh
// renderers right after a widget of its panel, clipped to a world rectangle. The stand-in keeps
// each effect object's binder as data (the widget it follows, its clip) and moves no renderer.
class IUIEffectBinder {
 public:
  virtual ~IUIEffectBinder() = default;
  // `go` carries a binder.
  virtual bool Has(const engine::GameObject* go);
  // Adds a binder to `go` unless it has one.
  virtual void Add(engine::GameObject* go);
  // CurParentWidget of `go`'s binder: the widget it follows; null without a binder or widget.
  virtual toolkit::UIWidget* CurParentWidget(const engine::GameObject* go);
  // Clip of `go`'s binder (left x, right x, bottom y, top y); none without a binder.
  virtual std::optional<engine::Vector4> Clip(const engine::GameObject* go);
  virtual void SetClip(engine::GameObject* go, const engine::Vector4& clip);
  // SetParentUIWidget(widget) of `go`'s binder: it follows `widget` from now on.
  virtual void SetParentUIWidget(engine::GameObject* go, toolkit::UIWidget* widget);

 private:
  struct Binder {
    engine::Ref<engine::GameObject> effect;
    engine::Ref<toolkit::UIWidget> widget;
    engine::Vector4 clip{0, 0, 0, 0};
  };
  Binder* Find(const engine::GameObject* go);
  std::vector<Binder> binders_;
};

// Pending widgets (ResizeBoxCollider, UIContainerBack, TweenSliderChange, PlayEffect): the
// components ResizeBoxCollider, UIContainerBack, TweenSliderChange and PlayEffect that the facade drives. The stand-in has none of them, so nothing changes.
class IPanelWidgets {
 public:
  virtual ~IPanelWidgets() = default;
  // ResizeBoxCollider.UpdateBoxCollider() of every such component on `obj` and its active
  // descendants.
  virtual void UpdateResizeBoxColliders(engine::GameObject* obj) { (void)obj; }
  // UIContainerBack.offset of the component on `obj`, when there is one.
  virtual void SetContainerBackOffset(engine::GameObject* obj, const engine::Vector2& offset) {
    (void)obj;
    (void)offset;
  }
  // A new TweenSliderChange on `obj`, started with SliderTween(beginValue, changeValue, addState, speed).
  virtual void AddSliderTween(engine::GameObject* obj, float beginValue, float changeValue, bool addState,
                              float speed) {
    (void)obj;
    (void)beginValue;
    (void)changeValue;
    (void)addState;
    (void)speed;
  }
  // PlayEffect.Play(timeValue) of the component on `obj`, added when missing.
  virtual void PlayEffect(engine::GameObject* obj, float timeValue) {
    (void)obj;
    (void)timeValue;
  }
};

// Pending presentation (ImageEffectController): ImageEffectController.Instance's open-ended mask blur. The stand-in blurs
// nothing; it counts the calls, which the run summary reports.
class IMaskBlur {
 public:
  virtual ~IMaskBlur() = default;
  // BeginMaskBlur(maskTexturePath): a full-screen blur outside the mask picture until ended.
  virtual void BeginMaskBlur(std::string_view maskTexturePath) {
    lastMask = std::string(maskTexturePath);
    ++begun;
  }
  // EndMaskBlur(): ends the open-ended blur.
  virtual void EndMaskBlur() { ++ended; }

  int32_t begun = 0;
  int32_t ended = 0;
  std::string lastMask;
};

// Pending widgets (RichLabelSupport): RichLabelSupport, the rich-label component of a label's object (taken or
// added by the caller): FillMulteLabelText(text), and FillEmotionLabelText(text, rightLabel,
// mainShow) after its background sprite `spriteBg` is set. The stand-in fills nothing.
class IRichLabelSupport {
 public:
  virtual ~IRichLabelSupport() = default;
  virtual void FillMulteLabelText(engine::GameObject& obj, const std::string& text) {
    (void)obj;
    (void)text;
  }
  virtual void FillEmotionLabelText(engine::GameObject& obj, const std::string& text, toolkit::UISprite* spriteBg,
                                    bool rightLabel, bool mainShow) {
    (void)obj;
    (void)text;
    (void)spriteBg;
    (void)rightLabel;
    (void)mainShow;
  }
};

// Pending hud (VerticalMsgManager): VerticalMsgManager.Instance.AddVerticalMsg(key, args), a floating toast. The
// stand-in shows nothing.
class IVerticalMessages {
 public:
  virtual ~IVerticalMessages() = default;
  virtual void AddVerticalMsg(const std::string& key, const std::vector<engine::Variant>& args) {
    (void)key;
    (void)args;
  }
};

// Pending widgets (NewMailMsg): NewMailMsg.Instance.isShowNewMailMsg; the stand-in has no indicator.
class INewMailMsg {
 public:
  virtual ~INewMailMsg() = default;
  virtual bool Exists() { return false; }
  virtual void isShowNewMailMsg(bool isShow) { (void)isShow; }
};

// Pending skills (SkillActionConfig, SkillActionPlayer): SkillActionConfig.GetTab and the roles' skill-action players
// (RoleObject.ActionPlayer.Play(row, timing, target, position zero)). The stand-in has no table.
class ISkillActions {
 public:
  // SkillActionEventTime values.
  static constexpr int32_t SkillUse = 2;
  static constexpr int32_t SkillHit = 4;
  static constexpr int32_t SkillUseTarget = 9;
  virtual ~ISkillActions() = default;
  virtual bool HasTab(int32_t action) {
    (void)action;
    return false;
  }
  virtual void Play(engine::Object* role, int32_t action, int32_t timing, engine::Object* target) {
    (void)role, (void)action, (void)timing, (void)target;
  }
};

// Pending presentation (CutScenePlayController): CutScenePlayController.Begin on the "cut scene" object, and the stop of
// the timeline cutscene on "playCutScne". The stand-in plays and stops nothing.
class ICutScenes {
 public:
  virtual ~ICutScenes() = default;
  virtual void Begin(engine::GameObject* host, const std::string& path, int32_t map, const std::string& finishStr,
                     std::shared_ptr<engine::IScriptFunction> finishCb) {
    (void)host, (void)path, (void)map, (void)finishStr, (void)finishCb;
  }
  virtual void StopTimeline(engine::GameObject* playCutScne) { (void)playCutScne; }
};

// Pending presentation (AutoSystemSetting): AutoSystemSetting.Instance.GetRecommendSetting. The stand-in recommends
// nothing.
class IRecommendSetting {
 public:
  virtual ~IRecommendSetting() = default;
  virtual void GetRecommendSetting() {}
};

// Pending gameplay (BoxStarEffect): the BoxStarEffect component (Begin(configId) once added to the main camera's
// object; Instance.Close()). The stand-in shows no effect.
class IBoxStarEffect {
 public:
  virtual ~IBoxStarEffect() = default;
  virtual void Begin(engine::GameObject* cameraObject, int32_t configId) {
    (void)cameraObject;
    (void)configId;
  }
  virtual void Close() {}
};

class UiPending {
 public:
  static IUiInput& Input();
  static IKeyboardMsg& Keyboard();
  static ISceneBlur& Blur();
  static IUiEffectSetting& Setting();
  static ITweenLite& Tween();
  static ILoadAndPlayEffect& PanelEffect();
  static IMonsterNames& MonsterNames();
  static IDialogWidgets& DialogWidgets();
  static IRichLabelSupport& RichLabels();
  static IVerticalMessages& VerticalMessages();
  static INewMailMsg& NewMail();
  static ISkillActions& SkillActions();
  static ICutScenes& CutScenes();
  static IRecommendSetting& RecommendSetting();
  static IBoxStarEffect& BoxStarEffect();
  static IUIEffectBinder& EffectBinder();
  static IPanelWidgets& PanelWidgets();
  static IMaskBlur& MaskBlur();

  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IUiInput* s);
  static void SetKeyboard(IKeyboardMsg* s);
  static void SetBlur(ISceneBlur* s);
  static void SetSetting(IUiEffectSetting* s);
  static void SetTween(ITweenLite* s);
  static void SetPanelEffect(ILoadAndPlayEffect* s);
  static void SetMonsterNames(IMonsterNames* s);
  static void SetDialogWidgets(IDialogWidgets* s);
  static void SetRichLabels(IRichLabelSupport* s);
  static void SetVerticalMessages(IVerticalMessages* s);
  static void SetNewMail(INewMailMsg* s);
  static void SetSkillActions(ISkillActions* s);
  static void SetCutScenes(ICutScenes* s);
  static void SetRecommendSetting(IRecommendSetting* s);
  static void SetBoxStarEffect(IBoxStarEffect* s);
  static void SetEffectBinder(IUIEffectBinder* s);
  static void SetPanelWidgets(IPanelWidgets* s);
  static void SetMaskBlur(IMaskBlur* s);
};

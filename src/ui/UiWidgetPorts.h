#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace toolkit {
class UISprite;
class UIWidget;
}  // namespace toolkit

// The UI framework's ports to the widgets and the head-up display, which sit above it: each
// engine holds one slot per port (UiPorts), the module above installs its implementation and
// the default below behaves as if that module were missing.

// The widgets' tweens the UI drives: TweenLite.MoveTo(obj, from, to, duration, delay, onEnd, eType),
// TweenLite.BesselMove(obj, path, duration, delay, onEnd, eType) and TweenLite.Clear(obj). The
// widgets install it; the default starts no tween, so the object stays where it is, and keeps
// each call in `calls`.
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

// The table layout (UITable) the dialog panels use; the widgets install it. The default lays
// nothing out.
class IDialogWidgets {
 public:
  virtual ~IDialogWidgets() = default;
  // UITable.repositionNow = true on the object's table: a fresh layout late in the frame.
  virtual void RequestReposition(engine::GameObject* table) { (void)table; }
  // UITable.Reposition on the object's table: a layout at once.
  virtual void Reposition(engine::GameObject* table) { (void)table; }
};

// The UIEffectBinder component, which draws an effect's particle and mesh renderers right after
// a widget of its panel, clipped to a world rectangle; the widgets install it. The default keeps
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

// The widget components the facade drives: ResizeBoxCollider, UIContainerBack,
// TweenSliderChange and PlayEffect; the widgets install them. The default has none of them, so
// nothing changes.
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

// RichLabelSupport, the rich-label component of a label's object (taken or added by the
// caller): FillMulteLabelText(text), and FillEmotionLabelText(text, rightLabel, mainShow) after
// its background sprite `spriteBg` is set. The widgets install it; the default fills nothing.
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

// VerticalMsgManager.Instance.AddVerticalMsg(key, args), a floating toast; the head-up display
// installs it. The default shows nothing.
class IVerticalMessages {
 public:
  virtual ~IVerticalMessages() = default;
  virtual void AddVerticalMsg(const std::string& key, const std::vector<engine::Variant>& args) {
    (void)key;
    (void)args;
  }
};

// NewMailMsg.Instance.isShowNewMailMsg, the new-mail indicator; the widgets install it. The
// default has no indicator.
class INewMailMsg {
 public:
  virtual ~INewMailMsg() = default;
  virtual bool Exists() { return false; }
  virtual void isShowNewMailMsg(bool isShow) { (void)isShow; }
};

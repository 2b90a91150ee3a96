// The facade's small tweens and effects: slider and alpha tweens, timed effects, the red
// notification point, particle textures and particle effects drawn inside a panel's order and clip.
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIWidget.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

// HideRedPoint recognises the points by this name, so AddRedPoint and the search must go on
// sharing the constant.
constexpr const char* kRedPointName = "redpoint";
constexpr const char* kRedPointSprite = "Common_Red";
// Width and height alike. Half of it equals the inset below, so a centred point touches the
// widget's two edges at its corner without crossing them; a change of one asks for a change of the
// other.
constexpr int kRedPointSize = 30;
// Added to the widget's own depth: a widget at depth 10 gets its point at 15, leaving room for
// sprites in between.
constexpr int kRedPointDepthAbove = 5;
// The point's centre sits this far inside the widget's corner.
constexpr int kRedPointInset = 15;
// Handed to LoadRes as the panel name for each particle texture, whichever panel shows the effect.
constexpr const char* kParticleTexturePanel = "UIBattle";

// Puts the transform exactly on its parent: no offset, scale 1 and the identity rotation. It works
// on local values, so it has to run after SetParent.
void ResetLocalPose(engine::Transform* t) {
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion(0, 0, 0, 1));
}

// No clipping: the whole range of finite floats.
Vector4 NoClip() {
  // lowest() is needed for the negative end, since min() of a float is the smallest positive
  // normal number. The order is that of ClipOf: low x, high x, low y, high y.
  constexpr float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();
  return Vector4(lo, hi, lo, hi);
}

// (left x, right x, bottom y, top y) of a clipping panel's world corners; none for the others.
Vector4 ClipOf(const toolkit::UIPanel* panel) {
  // A null panel is allowed and means no clipping; AddEffectToUI relies on this when its clip
  // object has no panel.
  if (!panel || !panel->hasClipping()) return NoClip();
  const toolkit::UIRect::Corners c = panel->worldCorners();
  // Corner 0 gives left and bottom, corner 1 the top, corner 2 the right. The numbers are a
  // snapshot: a panel that moves or is resized later needs the effect to be bound again.
  return Vector4(c[0].x, c[2].x, c[0].y, c[1].y);
}

// A null object and an object without a particle system end in the same exception; member puts the
// name of the called function into its text.
engine::ParticleSystem& ParticleSystemOf(GameObject* go, const char* member) {
  auto* ps = go ? go->GetComponent<engine::ParticleSystem>() : nullptr;
  if (!ps) throw std::invalid_argument(std::string("UITools.") + member + ": no particle system");
  return *ps;
}

// The red point's local position in a w × h widget; none leaves it where it was attached.
std::optional<Vector3> RedPointPosition(UITools::RedPointType type, int w, int h) {
  const auto f = [](int v) { return static_cast<float>(v); };
  // The origin is taken as the widget's centre. For 100 x 40 this gives left -35, right 35, bottom
  // -5 and top 5. Integer division rounds towards zero, so an odd width stays symmetric: 101 also
  // gives -35 and 35.
  const int left = -w / 2 + kRedPointInset, right = w / 2 - kRedPointInset;
  const int bottom = -h / 2 + kRedPointInset, top = h / 2 - kRedPointInset;
  switch (type) {
    case UITools::RedPointType::LeftBottom:
      return Vector3(f(left), f(bottom), 0);
    case UITools::RedPointType::RightBottom:
      return Vector3(f(right), f(bottom), 0);
    case UITools::RedPointType::LeftUp:
      return Vector3(f(left), f(top), 0);
    case UITools::RedPointType::RightUp:
      return Vector3(f(right), f(top), 0);
    // Covers None and any number from a script that matches no corner, as the registration casts
    // the int32 without a check.
    default:
      return std::nullopt;
  }
}

// Builds the point as a child of the widget, so it moves with the widget and is found again by
// HideRedPoint's search through the children.
void AddRedPoint(toolkit::UIWidget& widget, engine::Object* atlasAsset, UITools::RedPointType type) {
  auto* point = GameObject::Create(kRedPointName);
  point->set_layer(ConstDefine::Layer::UI);
  // Attached before the sprite is made, so that the sprite finds the widget's panel at once.
  point->transform()->SetParent(widget.transform(), true);
  // Rotation and scale are set back after attaching, but the position is not: it is set at the
  // end, and only when the type names a corner.
  point->transform()->set_localRotation(engine::Quaternion(0, 0, 0, 1));
  point->transform()->set_localScale(Vector3(1, 1, 1));
  auto* sprite = point->AddComponent<toolkit::UISprite>();
  auto* atlasObject = dynamic_cast<GameObject*>(atlasAsset);
  // The asset has to be a game object that carries an atlas. If it is not, the point is still made
  // and can still be hidden, but its sprite gets no picture and no size.
  if (auto* atlas = atlasObject ? atlasObject->GetComponent<toolkit::UIAtlas>() : nullptr) {
    sprite->set_atlas(atlas);
    sprite->set_spriteName(kRedPointSprite);
    sprite->set_width(kRedPointSize);
    sprite->set_height(kRedPointSize);
  }
  sprite->set_depth(widget.depth() + kRedPointDepthAbove);
  if (std::optional<Vector3> at = RedPointPosition(type, widget.width(), widget.height()))
    point->transform()->set_localPosition(*at);
}

}  // namespace

// A missing object is an error here, whereas PlayEffect ignores it.
void UITools::AddSliderTweeen(GameObject* obj, float start, float changeValue, bool addState, float speed) {
  if (!obj) throw std::invalid_argument("UITools.AddSliderTweeen: no object");
  UiPorts::PanelWidgets().AddSliderTween(obj, start, changeValue, addState, speed);
}

toolkit::TweenAlpha* UITools::AddAlphaTweeen(GameObject* obj, const std::string& name, float start, float to,
                                             float speed) {
  // A null object and a name that is not found both lead to the exception below, which names the
  // child looked for.
  engine::Transform* child = obj ? obj->transform()->Find(name) : nullptr;
  if (!child) throw std::invalid_argument("UITools.AddAlphaTweeen: no child \"" + name + "\"");
  GameObject* target = child->gameObject();
  // An existing tween is taken over and given the new values, so repeated calls do not pile up
  // tweens that fight over the same alpha.
  auto* tween = target->GetComponent<toolkit::TweenAlpha>();
  if (!tween) tween = target->AddComponent<toolkit::TweenAlpha>();
  tween->from = start;
  tween->to = to;
  // PingPong runs back and forth between the two values without an end, so stopping it is left to
  // the caller, who gets the tween returned.
  tween->style = toolkit::UITween::Style::PingPong;
  tween->delay = speed;
  return tween;
}

void UITools::PlayEffect(GameObject* obj, float timeValue) {
  if (obj) UiPorts::PanelWidgets().PlayEffect(obj, timeValue);
}

// Returns before the point exists when the atlas has still to load. Each call that succeeds adds
// one more point; HideRedPoint takes them all away together.
void UITools::ShowRedPoint(toolkit::UIWidget* widget, RedPointType type) {
  if (!widget) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError(std::string("UITools.ShowRedPoint: no resource manager to load ") + kCommonAtlas);
    return;
  }
  // The load can outlast the widget, so the callback holds a Ref and asks it again on arrival; a
  // raw pointer would dangle.
  engine::Ref<toolkit::UIWidget> target(widget);
  rm->Load(kCommonAtlas, false, engine::Variant(widget),
           AsyncLoadCallBack([target, type](engine::Variant, engine::Object* asset) {
             // A widget destroyed while the atlas loaded gets no point.
             toolkit::UIWidget* w = target.get();
             if (asset && w) AddRedPoint(*w, asset, type);
           }));
}

void UITools::HideRedPoint(toolkit::UIWidget* widget) {
  if (!widget) return;
  // The points are collected first and destroyed afterwards, so nothing is destroyed while the
  // sprites are still being walked through. Points on widgets nested below this one are found as
  // well.
  std::vector<GameObject*> points;
  for (toolkit::UISprite* sprite : widget->gameObject()->GetComponentsInChildren<toolkit::UISprite>(false))
    if (sprite->gameObject()->name() == kRedPointName) points.push_back(sprite->gameObject());
  for (GameObject* point : points) engine::Object::DestroyImmediate(point);
}

void UITools::SetParticleTex(GameObject* go, const std::string& keyName, const std::string& texPath) {
  // Called for its check alone. Once it returns, go is known not to be null, which the next line
  // depends on.
  ParticleSystemOf(go, "SetParticleTex");
  auto* renderer = go->GetComponent<engine::ParticleSystemRenderer>();
  if (!renderer) return;
  for (engine::Material* material : renderer->materials()) {
    // Empty material slots and materials without the named property are passed over. Each one left
    // starts a load of its own: three materials of which two have the property mean two loads.
    if (!material || !material->HasProperty(keyName)) continue;
    engine::Ref<engine::Material> target(material);
    LoadRes(kParticleTexturePanel, texPath, engine::Variant(material),
            AsyncLoadCallBack([target, keyName](engine::Variant, engine::Object* asset) {
              // A material destroyed in the meantime, or a load that brought nothing, leaves
              // everything as it was.
              engine::Material* m = target.get();
              if (m && asset) m->SetTexture(keyName, dynamic_cast<engine::Texture*>(asset));
            }));
  }
}

// The object needs a particle system of its own: without one this throws, even if its children
// have some.
void UITools::PlayParticle(GameObject* go) {
  ParticleSystemOf(go, "PlayParticle").Play(false);
  for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(false)) ps->Play(false);
}

void UITools::SetUIEffect(GameObject* go, toolkit::UIWidget* widget) {
  if (!go || !widget) return;
  // The panel supplies the clip area. A widget outside any panel ends the call here, before the
  // binder is touched.
  auto* panel = widget->gameObject()->GetComponentInParent<toolkit::UIPanel>(true);
  if (!panel) return;
  IUIEffectBinder& binder = UiPorts::EffectBinder();
  if (binder.Has(go)) {
    // The widget it followed no longer draws the effect's renderers after itself.
    if (toolkit::UIWidget* former = binder.CurParentWidget(go)) former->renderCount = 1;
  } else {
    // The effect must be known to the binder before its clip and widget are set. An effect already
    // bound is not added again but moved to the new widget.
    binder.Add(go);
  }
  binder.SetClip(go, ClipOf(panel));
  binder.SetParentUIWidget(go, widget);
}

// All three arguments are checked before the effect is moved. A widget without a panel is noticed
// later, in SetUIEffect, so the effect is then attached to its parent but not bound.
void UITools::addUIEffect(GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget) {
  if (!go || !parent || !widget) return;
  go->transform()->SetParent(parent, false);
  ResetLocalPose(go->transform());
  SetUIEffect(go, widget);
}

void UITools::SetUIEffectRenderParent(GameObject* obj, toolkit::UIWidget* widget) {
  if (obj && widget) SetUIEffect(obj, widget);
}

// Two independent halves: targetobj decides whether the effect is attached, renderqueue whether it
// is bound to a draw order and clip. Either may be null.
void UITools::AddEffectToUI(GameObject* effectobj, GameObject* targetobj, GameObject* clipobj,
                            toolkit::UIWidget* renderqueue) {
  if (!effectobj) throw std::invalid_argument("UITools.AddEffectToUI: no effect object");
  if (targetobj) {
    effectobj->transform()->SetParent(targetobj->transform(), false);
    ResetLocalPose(effectobj->transform());
  }
  if (!renderqueue) return;
  // clipobj is required just for the second half. By now the effect may already hang under its
  // target, and it stays there when this throws.
  if (!clipobj) throw std::invalid_argument("UITools.AddEffectToUI: no clip object for the draw order");
  IUIEffectBinder& binder = UiPorts::EffectBinder();
  binder.Add(effectobj);
  // The panel is looked for on the clip object itself, not on its parents as in SetUIEffect;
  // without one the effect is drawn unclipped.
  binder.SetClip(effectobj, ClipOf(clipobj->GetComponent<toolkit::UIPanel>()));
  binder.SetParentUIWidget(effectobj, renderqueue);
}

void RegisterUIToolsEffects() {
  using T = UITools;
  using Go = GameObject;
  using Type = T::RedPointType;
  // The names in quotes are what scripts call, so their spelling, "Tweeen" included, has to stay.
  // The T& instance goes unused because the functions are static.
  engine::Reflect<UITools>()
      .Enum<Type>("RedPointType", {{"None", Type::None},
                                   {"LeftBottom", Type::LeftBottom},
                                   {"RightBottom", Type::RightBottom},
                                   {"LeftUp", Type::LeftUp},
                                   {"RightUp", Type::RightUp}})
      .Method("AddSliderTweeen", [](T&, Go* obj, float start, float change, bool addState,
                                    float speed) { T::AddSliderTweeen(obj, start, change, addState, speed); })
      .Method("AddAlphaTweeen", [](T&, Go* obj, std::string name, float start, float to,
                                   float speed) { return T::AddAlphaTweeen(obj, name, start, to, speed); })
      .Method("PlayEffect", [](T&, Go* obj, float timeValue) { T::PlayEffect(obj, timeValue); })
      .Method("ShowRedPoint", [](T&, toolkit::UIWidget* w, int32_t type) { T::ShowRedPoint(w, static_cast<Type>(type)); })
      .Method("HideRedPoint", [](T&, toolkit::UIWidget* w) { T::HideRedPoint(w); })
      .Method("SetParticleTex",
              [](T&, Go* go, std::string key, std::string path) { T::SetParticleTex(go, key, path); })
      .Method("PlayParticle", [](T&, Go* go) { T::PlayParticle(go); })
      .Method("addUIEffect", [](T&, Go* go, engine::Transform* parent, toolkit::UIWidget* w) {
        T::addUIEffect(go, parent, w);
      })
      .Method("SetUIEffect", [](T&, Go* go, toolkit::UIWidget* w) { T::SetUIEffect(go, w); })
      .Method("SetUIEffectRenderParent", [](T&, Go* obj, toolkit::UIWidget* w) { T::SetUIEffectRenderParent(obj, w); })
      .Method("AddEffectToUI", [](T&, Go* effect, Go* target, Go* clip, toolkit::UIWidget* w) {
        T::AddEffectToUI(effect, target, clip, w);
      });
}

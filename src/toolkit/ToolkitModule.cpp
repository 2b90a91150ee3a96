#include "toolkit/ToolkitModule.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/camera/CameraTypes.h"
#include "engine/font/Font.h"
#include "engine/font/FontTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/RegisterEngineTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/reflect/Reflect.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIAnchor.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIGrid.h"
#include "toolkit/UIInput.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UISpriteAnimation.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UITweenPlayer.h"
#include "toolkit/UITypewriter.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UIFont.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UISprite.h"
#include "toolkit/UITexture.h"

namespace toolkit {

using engine::Reflect;
using engine::Variant;

namespace {

void RegisterCore() {
  Reflect<UIRoot>()
      .Field("manualWidth", &UIRoot::manualWidth)
      .Field("manualHeight", &UIRoot::manualHeight)
      .Field("fitWidth", &UIRoot::fitWidth)
      .Field("fitHeight", &UIRoot::fitHeight)
      .Field("minimumHeight", &UIRoot::minimumHeight)
      .Field("maximumHeight", &UIRoot::maximumHeight)
      .Field("scalingStyle", &UIRoot::scalingStyle)
      .Prop("activeHeight", &UIRoot::activeHeight)
      .Prop("pixelSizeAdjustment", [](UIRoot& r) { return r.pixelSizeAdjustment(); })
      .Method("GetPixelSizeAdjustment", [](UIRoot& r, int h) { return r.GetPixelSizeAdjustment(h); })
      .Enum<UIRoot::Scaling>("Scaling", {{"Flexible", UIRoot::Scaling::Flexible},
                                         {"Constrained", UIRoot::Scaling::Constrained},
                                         {"ConstrainedOnMobiles", UIRoot::Scaling::ConstrainedOnMobiles}});

  Reflect<UIRect>()
      .Prop("alpha", &UIRect::alpha, &UIRect::set_alpha)
      .Prop("finalAlpha", &UIRect::finalAlpha)
      .Prop("isAnchored", &UIRect::isAnchored)
      .Prop("isFullyAnchored", &UIRect::isFullyAnchored)
      .Field("updateAnchors", &UIRect::updateAnchors)
      .Field("mResetUpdateAnchor", &UIRect::mResetUpdateAnchor, engine::LuaRead | engine::LuaWrite)
      .Method("ResetAnchors", &UIRect::ResetAnchors)
      .Method("UpdateAnchors", &UIRect::UpdateAnchors)
      .Method("makeResetAndUpdateAnchor", &UIRect::makeResetAndUpdateAnchor)
      .Method("SetAnchor", [](UIRect& r, engine::GameObject* go) { r.SetAnchor(go); })
      .Method("GetSides", [](UIRect& r, engine::Transform* rel) {
        auto s = r.GetSides(rel);
        return std::vector<engine::Vector3>(s.begin(), s.end());
      })
      .Prop("worldCorners", [](UIRect& r) {
        auto c = r.worldCorners();
        return std::vector<engine::Vector3>(c.begin(), c.end());
      })
      .Prop("localCorners", [](UIRect& r) {
        auto c = r.localCorners();
        return std::vector<engine::Vector3>(c.begin(), c.end());
      })
      .Enum<UIRect::AnchorUpdate>("AnchorUpdate", {{"OnEnable", UIRect::AnchorUpdate::OnEnable},
                                                   {"OnUpdate", UIRect::AnchorUpdate::OnUpdate},
                                                   {"OnStart", UIRect::AnchorUpdate::OnStart}});

  Reflect<UIWidget>()
      .Prop("depth", &UIWidget::depth, &UIWidget::set_depth, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("width", &UIWidget::width, &UIWidget::set_width, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("height", &UIWidget::height, &UIWidget::set_height, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("pivot", &UIWidget::pivot, &UIWidget::set_pivot, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("color", &UIWidget::color, &UIWidget::set_color, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("localSize", &UIWidget::localSize)
      .Prop("pivotOffset", &UIWidget::pivotOffset)
      .Prop("drawingDimensions", &UIWidget::drawingDimensions)
      .Prop("panel", &UIWidget::panel)
      .Prop("isVisible", &UIWidget::isVisible)
      .Prop("hasChanged", &UIWidget::hasChanged)
      .Prop("material", &UIWidget::material, &UIWidget::set_material)
      .Prop("mainTexture", &UIWidget::mainTexture)
      .Field("autoResizeBoxCollider", &UIWidget::autoResizeBoxCollider)
      .Field("keepAspectRatio", &UIWidget::keepAspectRatio)
      .Field("aspectRatio", &UIWidget::aspectRatio)
      .Field("renderCount", &UIWidget::renderCount)
      .Field("fDelayTime", &UIWidget::fDelayTime)
      .Field("bCanClick", &UIWidget::bCanClick)
      .Method("setDisableTime", &UIWidget::setDisableTime)
      .Method("MarkAsChanged", &UIWidget::MarkAsChanged)
      .Method("MakePixelPerfect", &UIWidget::MakePixelPerfect)
      .Method("ResizeCollider", &UIWidget::ResizeCollider)
      .Method("CalculateBounds", [](UIWidget& w) { return w.CalculateBounds(); })
      .Method("SetDimensions", &UIWidget::SetDimensions)
      .Method("SetRect", &UIWidget::SetRect)
      .Enum<UIWidget::Pivot>("Pivot", {{"TopLeft", UIWidget::Pivot::TopLeft}, {"Top", UIWidget::Pivot::Top},
                                       {"TopRight", UIWidget::Pivot::TopRight}, {"Left", UIWidget::Pivot::Left},
                                       {"Center", UIWidget::Pivot::Center}, {"Right", UIWidget::Pivot::Right},
                                       {"BottomLeft", UIWidget::Pivot::BottomLeft}, {"Bottom", UIWidget::Pivot::Bottom},
                                       {"BottomRight", UIWidget::Pivot::BottomRight}});

  Reflect<UIPanel>()
      .Prop("depth", &UIPanel::depth, &UIPanel::set_depth, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Field("sortingOrder", &UIPanel::sortingOrder)
      .Field("renderQueue", &UIPanel::renderQueue)
      .Field("startingRenderQueue", &UIPanel::startingRenderQueue)
      .Prop("clipping", &UIPanel::clipping, &UIPanel::set_clipping, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("baseClipRegion", &UIPanel::baseClipRegion, &UIPanel::set_baseClipRegion,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("clipOffset", &UIPanel::clipOffset, &UIPanel::set_clipOffset,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("clipSoftness", &UIPanel::clipSoftness, &UIPanel::set_clipSoftness,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("finalClipRegion", &UIPanel::finalClipRegion)
      .Prop("hasClipping", &UIPanel::hasClipping)
      .Field("renderQueneCount", &UIPanel::renderQueneCount, engine::LuaRead | engine::LuaWrite)
      .Field("onPanelSizeChange", &UIPanel::onPanelSizeChange, engine::LuaRead | engine::LuaWrite)
      .Method("LerpChangeClipHeight", &UIPanel::LerpChangeClipHeight)
      .Method("GetMax", &UIPanel::GetMax)
      .Method("GetViewSize", &UIPanel::GetViewSize)
      .Method("Refresh", &UIPanel::Refresh)
      .Method("RebuildAllDrawCalls", &UIPanel::RebuildAllDrawCalls)
      .Method("SetDirty", &UIPanel::SetDirty)
      .Method("IsVisible", [](UIPanel& p, UIWidget* w) { return w && p.IsVisible(*w); })
      .Method("ConstrainTargetToBounds",
              [](UIPanel& p, engine::Transform* t, bool immediate) { return p.ConstrainTargetToBounds(t, immediate); })
      .Enum<UIPanel::Clipping>("Clipping", {{"None", UIPanel::Clipping::None},
                                            {"TextureMask", UIPanel::Clipping::TextureMask},
                                            {"SoftClip", UIPanel::Clipping::SoftClip},
                                            {"ConstrainButDontClip", UIPanel::Clipping::ConstrainButDontClip}})
      .Enum<UIPanel::RenderQueue>("RenderQueue", {{"Automatic", UIPanel::RenderQueue::Automatic},
                                                  {"StartAt", UIPanel::RenderQueue::StartAt},
                                                  {"Explicit", UIPanel::RenderQueue::Explicit}});
}

void RegisterText() {
  Reflect<UILabel>()
      .Prop("text", &UILabel::text, &UILabel::set_text, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("processedText", &UILabel::processedText)
      .Prop("printedSize", &UILabel::printedSize)
      .Prop("trueTypeFont", &UILabel::trueTypeFont, &UILabel::set_trueTypeFont,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("bitmapFont", &UILabel::bitmapFont, &UILabel::set_bitmapFont,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fontSize", &UILabel::fontSize, &UILabel::set_fontSize, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fontStyle", &UILabel::fontStyle, &UILabel::set_fontStyle, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("alignment", &UILabel::alignment, &UILabel::set_alignment, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("overflowMethod", &UILabel::overflowMethod, &UILabel::set_overflowMethod,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("maxLineCount", &UILabel::maxLineCount, &UILabel::set_maxLineCount,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("multiLine", &UILabel::multiLine, &UILabel::set_multiLine)
      .Prop("supportEncoding", &UILabel::supportEncoding, &UILabel::set_supportEncoding,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectStyle", &UILabel::effectStyle, &UILabel::set_effectStyle,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectColor", &UILabel::effectColor, &UILabel::set_effectColor,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("effectDistance", &UILabel::effectDistance, &UILabel::set_effectDistance,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spacingX", &UILabel::spacingX, &UILabel::set_spacingX, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spacingY", &UILabel::spacingY, &UILabel::set_spacingY, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("applyGradient", &UILabel::applyGradient, &UILabel::set_applyGradient,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("gradientTop", &UILabel::gradientTop, &UILabel::set_gradientTop,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("gradientBottom", &UILabel::gradientBottom, &UILabel::set_gradientBottom,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Field("IsInitDic", &UILabel::IsInitDic)
      .Field("DicKey", &UILabel::DicKey)
      .Field("isConfigStyle", &UILabel::isConfigStyle)
      .Field("isDeepBg", &UILabel::isDeepBg)
      .Field("noWrap", &UILabel::noWrap)
      .Field("isInput", &UILabel::isInput)
      .Method("ProcessText", &UILabel::ProcessText)
      .Method("UpdatePrinterSettings", &UILabel::UpdatePrinterSettings)
      .Method("Wrap", [](UILabel& l, const std::string& text, std::string& final) { return l.Wrap(text, final); })
      .Method("SetDicKey", &UILabel::SetDicKey)
      .Method("GetDicKey", [](UILabel& l) { return l.GetDicKey(); })
      .Method("ResizeBoxColliderNextFrame", &UILabel::ResizeBoxColliderNextFrame)
      .Method("Enabled", &UILabel::Enabled)
      .Method("SetTextByKeyWord", [](UILabel& l, const std::string& key) { l.SetTextByKeyWord(key); })
      .Method("SetTextByKeyWord",
              [](UILabel& l, const std::string& key, const std::string& append) { l.SetTextByKeyWord(key, append); })
      .Method("SetTextByKeyWord",
              [](UILabel& l, const std::string& key, const std::string& append, const std::string& rgb) {
                l.SetTextByKeyWord(key, append, rgb);
              })
      .Method("ForceInit", &UILabel::ForceInit)
      .Method("TweenShow", &UILabel::TweenShow)
      .Method("GetCharacterIndexAtPosition",
              [](UILabel& l, engine::Vector3 p) { return l.GetCharacterIndexAtPosition(p); })
      .Enum<UILabel::Overflow>("Overflow", {{"ShrinkContent", UILabel::Overflow::ShrinkContent},
                                            {"ClampContent", UILabel::Overflow::ClampContent},
                                            {"ResizeFreely", UILabel::Overflow::ResizeFreely},
                                            {"ResizeHeight", UILabel::Overflow::ResizeHeight}})
      .Enum<UILabel::Effect>("Effect", {{"None", UILabel::Effect::None}, {"Shadow", UILabel::Effect::Shadow},
                                        {"Outline", UILabel::Effect::Outline}, {"Outline8", UILabel::Effect::Outline8}});

  Reflect<UIFont>().Field("defaultSize", &UIFont::defaultSize).Field("lineHeight", &UIFont::lineHeight);
}

void RegisterSprites() {
  Reflect<UIAtlas>()
      .Field("spriteMaterial", &UIAtlas::spriteMaterial)
      .Field("pixelSize", &UIAtlas::pixelSize)
      .Prop("texture", &UIAtlas::texture)
      .Method("GetListOfSprites", [](UIAtlas& a) { return a.GetListOfSprites(); })
      .Method("MarkAsChanged", &UIAtlas::MarkAsChanged);
  Reflect<UIBasicSprite>()
      .Prop("type", &UIBasicSprite::type, &UIBasicSprite::set_type, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("flip", &UIBasicSprite::flip, &UIBasicSprite::set_flip, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fillDirection", &UIBasicSprite::fillDirection, &UIBasicSprite::set_fillDirection,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fillAmount", &UIBasicSprite::fillAmount, &UIBasicSprite::set_fillAmount,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("invert", &UIBasicSprite::invert, &UIBasicSprite::set_invert, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Enum<UIBasicSprite::Type>("Type", {{"Simple", UIBasicSprite::Type::Simple}, {"Sliced", UIBasicSprite::Type::Sliced},
                                          {"Tiled", UIBasicSprite::Type::Tiled}, {"Filled", UIBasicSprite::Type::Filled},
                                          {"Advanced", UIBasicSprite::Type::Advanced}})
      .Enum<UIBasicSprite::Flip>("Flip", {{"Nothing", UIBasicSprite::Flip::Nothing},
                                          {"Horizontally", UIBasicSprite::Flip::Horizontally},
                                          {"Vertically", UIBasicSprite::Flip::Vertically},
                                          {"Both", UIBasicSprite::Flip::Both}});
  Reflect<UISprite>()
      .Prop("atlas", [](UISprite& s) { return s.atlas.get(); }, &UISprite::set_atlas,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spriteName", &UISprite::spriteName, &UISprite::set_spriteName,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("isValid", &UISprite::isValid)
      .Method("SetGrey", &UISprite::SetGrey);
  Reflect<UITexture>()
      .Prop("mainTexture", &UITexture::mainTexture, &UITexture::set_mainTexture,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("shader", &UITexture::shader, &UITexture::set_shader, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("uvRect", &UITexture::uvRect, &UITexture::set_uvRect, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Method("SetGrey", &UITexture::SetGrey)
      .Method("SetMainTextrueDelay", &UITexture::SetMainTextrueDelay);
}

void RegisterEvents() {
  Reflect<UIEventCamera>()
      .Field("eventType", &UIEventCamera::eventType)
      .Field("eventReceiverMask", &UIEventCamera::eventReceiverMask)
      .Field("useMouse", &UIEventCamera::useMouse)
      .Field("useTouch", &UIEventCamera::useTouch)
      .Field("useKeyboard", &UIEventCamera::useKeyboard)
      .Field("useController", &UIEventCamera::useController)
      .Field("allowMultiTouch", &UIEventCamera::allowMultiTouch)
      .Field("mouseDragThreshold", &UIEventCamera::mouseDragThreshold)
      .Field("mouseClickThreshold", &UIEventCamera::mouseClickThreshold)
      .Field("touchDragThreshold", &UIEventCamera::touchDragThreshold)
      .Field("touchClickThreshold", &UIEventCamera::touchClickThreshold)
      .Field("tooltipDelay", &UIEventCamera::tooltipDelay)
      .StaticProp("selectedObject", &UIEventCamera::selectedObject, &UIEventCamera::set_selectedObject)
      .StaticProp("hoveredObject", &UIEventCamera::hoveredObject)
      .StaticField("isDragging", &UIEventCamera::isDragging, engine::LuaRead)
      .StaticField("currentTouchID", &UIEventCamera::currentTouchID, engine::LuaRead)
      .StaticField("lastEventPosition", &UIEventCamera::lastEventPosition, engine::LuaRead)
      .Static("IsPressed", [](engine::GameObject* go) { return UIEventCamera::IsPressed(go); })
      .Static("Raycast", [](engine::Vector3 p) { return UIEventCamera::RaycastAll(engine::Vector2(p.x, p.y)); })
      .Enum<UIEventCamera::EventType>("EventType", {{"World_3D", UIEventCamera::EventType::World_3D},
                                                    {"UI_3D", UIEventCamera::EventType::UI_3D},
                                                    {"World_2D", UIEventCamera::EventType::World_2D},
                                                    {"UI_2D", UIEventCamera::EventType::UI_2D}});

  using L = UIEventListener;
  using Go = engine::GameObject;
  Reflect<L>()
      .Static("Get", [](Go* go) { return L::Get(go); })
      .Field("parameter", &L::parameter, engine::LuaRead | engine::LuaWrite)
      // Assigning a handler replaces the list.
      .Prop("onClick", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onClick.Clear();
        l.onClick += std::move(d);
      })
      .Prop("onDoubleClick", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDoubleClick.Clear();
        l.onDoubleClick += std::move(d);
      })
      .Prop("onDragStart", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDragStart.Clear();
        l.onDragStart += std::move(d);
      })
      .Prop("onDragEnd", [](L&) { return engine::Delegate<void(Go*)>(); }, [](L& l, engine::Delegate<void(Go*)> d) {
        l.onDragEnd.Clear();
        l.onDragEnd += std::move(d);
      })
      .Prop("onPress", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onPress.Clear();
              l.onPress += std::move(d);
            })
      .Prop("onHover", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onHover.Clear();
              l.onHover += std::move(d);
            })
      .Prop("onSelect", [](L&) { return engine::Delegate<void(Go*, bool)>(); },
            [](L& l, engine::Delegate<void(Go*, bool)> d) {
              l.onSelect.Clear();
              l.onSelect += std::move(d);
            })
      .Prop("onDrag", [](L&) { return engine::Delegate<void(Go*, engine::Vector2)>(); },
            [](L& l, engine::Delegate<void(Go*, engine::Vector2)> d) {
              l.onDrag.Clear();
              l.onDrag += std::move(d);
            })
      .Prop("onDrop", [](L&) { return engine::Delegate<void(Go*, Go*)>(); },
            [](L& l, engine::Delegate<void(Go*, Go*)> d) {
              l.onDrop.Clear();
              l.onDrop += std::move(d);
            })
      .Method("AddClick", [](L& l, engine::Delegate<void(Go*)> d) { l.onClick += std::move(d); })
      .Method("RemoveClick", [](L& l, engine::Delegate<void(Go*)> d) { l.onClick -= d; })
      .Method("OnSubmit", &L::OnSubmit)
      .Method("OnClick", &L::OnClick)
      .Method("OnDoubleClick", &L::OnDoubleClick)
      .Method("OnHover", &L::OnHover)
      .Method("OnPress", &L::OnPress)
      .Method("OnSelect", &L::OnSelect)
      .Method("OnScroll", &L::OnScroll)
      .Method("OnDragStart", &L::OnDragStart)
      .Method("OnDrag", &L::OnDrag)
      .Method("OnDragOver", &L::OnDragOver)
      .Method("OnDragOut", &L::OnDragOut)
      .Method("OnDragEnd", &L::OnDragEnd)
      .Method("OnDrop", &L::OnDrop)
      .Method("OnKey", &L::OnKey)
      .Method("OnTooltip", &L::OnTooltip);
}

void RegisterTweens() {
  Reflect<UITween>()
      .Field("duration", &UITween::duration)
      .Field("delay", &UITween::delay)
      .Field("style", &UITween::style)
      .Field("method", &UITween::method)
      .Field("ignoreTimeScale", &UITween::ignoreTimeScale)
      .Field("tweenGroup", &UITween::tweenGroup)
      .Prop("tweenFactor", &UITween::tweenFactor, &UITween::set_tweenFactor)
      .Prop("amountPerDelta", &UITween::amountPerDelta)
      .Method("Play", &UITween::Play, {Variant(true)})
      .Method("PlayForward", &UITween::PlayForward)
      .Method("PlayReverse", &UITween::PlayReverse)
      .Method("Toggle", &UITween::Toggle)
      .Method("ResetToBeginning", &UITween::ResetToBeginning)
      .Method("Sample", &UITween::Sample)
      .Method("AddOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Add(std::move(d)); })
      .Method("SetOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Set(std::move(d)); })
      .Method("RemoveOnFinished", [](UITween& t, engine::Delegate<void()> d) { t.onFinished.Remove(d); })
      .Enum<UITween::Style>("Style", {{"Once", UITween::Style::Once}, {"Loop", UITween::Style::Loop},
                                      {"PingPong", UITween::Style::PingPong}})
      .Enum<UITween::Method>("Method", {{"Linear", UITween::Method::Linear}, {"EaseIn", UITween::Method::EaseIn},
                                        {"EaseOut", UITween::Method::EaseOut}, {"EaseInOut", UITween::Method::EaseInOut},
                                        {"BounceIn", UITween::Method::BounceIn}, {"BounceOut", UITween::Method::BounceOut}});
  Reflect<TweenAlpha>()
      .Field("from", &TweenAlpha::from)
      .Field("to", &TweenAlpha::to)
      .Prop("value", &TweenAlpha::value, &TweenAlpha::set_value)
      .Static("Begin", [](engine::GameObject* go, float d, float a) { return TweenAlpha::Begin(go, d, a); });
  Reflect<TweenScale>()
      .Field("from", &TweenScale::from)
      .Field("to", &TweenScale::to)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Vector3 s) { return TweenScale::Begin(go, d, s); });
  Reflect<TweenPosition>()
      .Field("from", &TweenPosition::from)
      .Field("to", &TweenPosition::to)
      .Field("worldSpace", &TweenPosition::worldSpace)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Vector3 p) { return TweenPosition::Begin(go, d, p); });
  Reflect<TweenRotation>()
      .Field("from", &TweenRotation::from)
      .Field("to", &TweenRotation::to)
      .Static("Begin",
              [](engine::GameObject* go, float d, engine::Quaternion q) { return TweenRotation::Begin(go, d, q); });
  Reflect<TweenColor>()
      .Field("from", &TweenColor::from)
      .Field("to", &TweenColor::to)
      .Static("Begin", [](engine::GameObject* go, float d, engine::Color c) { return TweenColor::Begin(go, d, c); });
  Reflect<TweenWidth>().Field("from", &TweenWidth::from).Field("to", &TweenWidth::to);
  Reflect<TweenHeight>().Field("from", &TweenHeight::from).Field("to", &TweenHeight::to);
}

void RegisterLayout() {
  Reflect<UIScrollView>()
      .Field("movement", &UIScrollView::movement)
      .Field("dragEffect", &UIScrollView::dragEffect)
      .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
      .Field("disableDragIfFits", &UIScrollView::disableDragIfFits)
      .Field("smoothDragStart", &UIScrollView::smoothDragStart)
      .Field("scrollWheelFactor", &UIScrollView::scrollWheelFactor)
      .Field("momentumAmount", &UIScrollView::momentumAmount)
      .Field("contentPivot", &UIScrollView::contentPivot)
      .Field("customMovement", &UIScrollView::customMovement)
      .Field("onDragStarted", &UIScrollView::onDragStarted, engine::LuaRead | engine::LuaWrite)
      .Field("onDragOutRange", &UIScrollView::onDragOutRange, engine::LuaRead | engine::LuaWrite)
      .Field("mSlowDownScale", &UIScrollView::mSlowDownScale)
      .Field("anchorOnSide", &UIScrollView::anchorOnSide)
      .Field("repositionNextUpdate", &UIScrollView::repositionNextUpdate)
      .Field("scrollBarChange", &UIScrollView::scrollBarChange, engine::LuaRead | engine::LuaWrite)
      .Field("mIgnoreDrag", &UIScrollView::mIgnoreDrag, engine::Serialized)
      .Field("mSlowDownDragUp", &UIScrollView::mSlowDownDragUp, engine::Serialized)
      .Field("mSlowDownDragDown", &UIScrollView::mSlowDownDragDown, engine::Serialized)
      .Field("bIngoreBounds", &UIScrollView::bIngoreBounds, engine::Serialized)
      .Prop("panel", &UIScrollView::panel)
      .Prop("isDragging", &UIScrollView::isDragging)
      .Prop("bounds", [](UIScrollView& v) { return v.bounds(); })
      .Method("InvalidateBounds", &UIScrollView::InvalidateBounds)
      .Method("Press", &UIScrollView::Press)
      .Method("Drag", [](UIScrollView& v) { v.Drag(); })
      .Method("Scroll", &UIScrollView::Scroll)
      .Method("MoveRelative", &UIScrollView::MoveRelative)
      .Method("MoveAbsolute", &UIScrollView::MoveAbsolute)
      .Method("SetDragAmount", &UIScrollView::SetDragAmount)
      .Method("ResetPosition", &UIScrollView::ResetPosition)
      .Method("RestrictWithinBounds", [](UIScrollView& v, bool instant) { return v.RestrictWithinBounds(instant); })
      .Method("DisableSpring", &UIScrollView::DisableSpring)
      .Method("UpdateScrollbars", &UIScrollView::UpdateScrollbars)
      .Method("UpdatePosition", &UIScrollView::UpdatePosition)
      .Method("IgnoreDrag", &UIScrollView::IgnoreDrag)
      .Method("SlowDownDragUp", &UIScrollView::SlowDownDragUp)
      .Method("SlowDownDragDown", &UIScrollView::SlowDownDragDown)
      .Method("SetScrollVal", &UIScrollView::SetScrollVal)
      .Method("SetToEnd", &UIScrollView::SetToEnd)
      .Method("IsPressed", &UIScrollView::IsPressed)
      .Method("NotOnTop", &UIScrollView::NotOnTop)
      .Method("SetIngoreAllChilds", &UIScrollView::SetIngoreAllChilds)
      .Method("OnPanelSizeChange", &UIScrollView::OnPanelSizeChange)
      .Enum<UIScrollView::Movement>("Movement", {{"Horizontal", UIScrollView::Movement::Horizontal},
                                                {"Vertical", UIScrollView::Movement::Vertical},
                                                {"Unrestricted", UIScrollView::Movement::Unrestricted},
                                                {"Custom", UIScrollView::Movement::Custom}});
  Reflect<UIDragScrollView>()
      .Field("scrollView", &UIDragScrollView::scrollView)
      .Method("OnPress", &UIDragScrollView::OnPress)
      .Method("OnDrag", &UIDragScrollView::OnDrag)
      .Method("OnScroll", &UIDragScrollView::OnScroll);
  Reflect<UIGrid>()
      .Field("arrangement", &UIGrid::arrangement)
      .Field("sorting", &UIGrid::sorting)
      .Field("pivot", &UIGrid::pivot)
      .Field("maxPerLine", &UIGrid::maxPerLine)
      .Field("cellWidth", &UIGrid::cellWidth)
      .Field("cellHeight", &UIGrid::cellHeight)
      .Field("animateSmoothly", &UIGrid::animateSmoothly)
      .Field("hideInactive", &UIGrid::hideInactive)
      .Field("keepWithinPanel", &UIGrid::keepWithinPanel)
      .Field("repositionNow", &UIGrid::repositionNow)
      .Method("Reposition", &UIGrid::Reposition)
      .Method("GetChildList", &UIGrid::GetChildList)
      .Enum<UIGrid::Arrangement>("Arrangement", {{"Horizontal", UIGrid::Arrangement::Horizontal},
                                                 {"Vertical", UIGrid::Arrangement::Vertical},
                                                 {"CellSnap", UIGrid::Arrangement::CellSnap}});
  Reflect<UIAnchor>()
      .Field("side", &UIAnchor::side)
      .Field("container", &UIAnchor::container)
      .Field("relativeOffset", &UIAnchor::relativeOffset)
      .Field("pixelOffset", &UIAnchor::pixelOffset)
      .Field("runOnlyOnce", &UIAnchor::runOnlyOnce)
      .StaticField("FullPhoneScreenOffset", &UIAnchor::FullPhoneScreenOffset);
  engine::Reflect<UIMath>(engine::DeclareStaticClass("UIMath"))
      .Static("CalculateRelativeWidgetBounds",
              [](engine::Transform* root, engine::Transform* child, bool considerInactive) {
                return UIMath::CalculateRelativeWidgetBounds(root, child, considerInactive);
              },
              {Variant(false)})
      .Static("CalculateAbsoluteWidgetBounds",
              [](engine::Transform* t) { return UIMath::CalculateAbsoluteWidgetBounds(t); })
      .Static("CalculateRelativeWidgetBoundsWithout",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithout(root, child, without, inactive);
              },
              {Variant(false)})
      .Static("CalculateRelativeWidgetBoundsWithouts",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithouts(root, child, without, inactive);
              },
              {Variant(false)})
      .Static("CalculateRelativeWidgetBoundsWithoutsScrollView",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool ignoreSv,
                 bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithoutsScrollView(root, child, without, ignoreSv, inactive);
              },
              {Variant(false)});
}

void RegisterControls() {
  Reflect<UIButton>()
      .Field("tweenTarget", &UIButton::tweenTarget)
      .Field("defaultColor", &UIButton::defaultColor)
      .Field("hover", &UIButton::hover)
      .Field("pressed", &UIButton::pressed)
      .Field("disabledColor", &UIButton::disabledColor)
      .Field("duration", &UIButton::duration)
      .Field("normalSprite", &UIButton::normalSprite)
      .Field("hoverSprite", &UIButton::hoverSprite)
      .Field("pressedSprite", &UIButton::pressedSprite)
      .Field("disabledSprite", &UIButton::disabledSprite)
      .Prop("isEnabled", &UIButton::isEnabled, &UIButton::set_isEnabled)
      .Prop("state", &UIButton::state)
      .StaticProp("current", [] { return UIButton::current; })
      .Method("SetState", &UIButton::SetState)
      .Method("AddOnClick", [](UIButton& b, engine::Delegate<void()> d) { b.onClick.Add(std::move(d)); })
      .Method("SetOnClick", [](UIButton& b, engine::Delegate<void()> d) { b.onClick.Set(std::move(d)); })
      .Method("OnClick", &UIButton::OnClick)
      .Method("OnPress", &UIButton::OnPress)
      .Method("OnHover", &UIButton::OnHover);
  Reflect<UIToggle>()
      .Field("group", &UIToggle::group)
      .Field("startsActive", &UIToggle::startsActive)
      .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
      .Field("instantTween", &UIToggle::instantTween)
      .Field("activeSprite", &UIToggle::activeSprite)
      .Prop("value", &UIToggle::value, &UIToggle::set_value)
      .StaticProp("current", [] { return UIToggle::current; })
      .Static("GetActiveToggle", [](int group) { return UIToggle::GetActiveToggle(group); })
      .Method("Set", [](UIToggle& t, bool v) { t.Set(v); })
      .Method("AddOnChange", [](UIToggle& t, engine::Delegate<void()> d) { t.onChange.Add(std::move(d)); })
      .Method("OnClick", &UIToggle::OnClick);
  Reflect<UIProgressBar>()
      .Field("foregroundWidget", &UIProgressBar::foregroundWidget)
      .Field("backgroundWidget", &UIProgressBar::backgroundWidget)
      .Field("thumb", &UIProgressBar::thumb)
      .Field("fillDirection", &UIProgressBar::fillDirection)
      .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
      .Prop("value", &UIProgressBar::value, &UIProgressBar::set_value)
      .Prop("alpha", &UIProgressBar::alpha, &UIProgressBar::set_alpha)
      .StaticProp("current", [] { return UIProgressBar::current; })
      .Method("ForceUpdate", &UIProgressBar::ForceUpdate)
      .Method("AddOnChange", [](UIProgressBar& p, engine::Delegate<void()> d) { p.onChange.Add(std::move(d)); });
  Reflect<UISlider>().Method("OnPress", &UISlider::OnPress).Method("OnDrag", &UISlider::OnDrag);
  Reflect<UIScrollBar>().Prop("barSize", &UIScrollBar::barSize, &UIScrollBar::set_barSize);
  Reflect<UIInput>()
      .Field("label", &UIInput::label)
      .Field("defaultText", &UIInput::defaultText)
      .Field("inputType", &UIInput::inputType)
      .Field("keyboardType", &UIInput::keyboardType)
      .Field("characterLimit", &UIInput::characterLimit)
      .Field("validation", &UIInput::validation)
      .Prop("value", &UIInput::value, &UIInput::set_value)
      .Prop("isSelected", &UIInput::isSelected, &UIInput::set_isSelected)
      .StaticProp("selection", [] { return UIInput::selection(); })
      .StaticProp("current", [] { return UIInput::current; })
      .Method("Submit", &UIInput::Submit)
      .Method("AddOnSubmit", [](UIInput& i, engine::Delegate<void()> d) { i.onSubmit.Add(std::move(d)); })
      .Method("AddOnChange", [](UIInput& i, engine::Delegate<void()> d) { i.onChange.Add(std::move(d)); })
      .Method("OnSelect", &UIInput::OnSelect);
  Reflect<UISpriteAnimation>()
      .Field("framesPerSecond", &UISpriteAnimation::framesPerSecond)
      .Field("loop", &UISpriteAnimation::loop)
      .Field("snap", &UISpriteAnimation::snap)
      .Prop("namePrefix", &UISpriteAnimation::namePrefix, &UISpriteAnimation::set_namePrefix)
      .Prop("isPlaying", &UISpriteAnimation::isPlaying)
      .Prop("frames", &UISpriteAnimation::frames)
      .Method("Play", &UISpriteAnimation::Play)
      .Method("Pause", &UISpriteAnimation::Pause)
      .Method("ResetToBeginning", &UISpriteAnimation::ResetToBeginning)
      .Method("RebuildSpriteList", &UISpriteAnimation::RebuildSpriteList)
      .Method("Init", [](UISpriteAnimation& a, const std::string& prefix) { a.Init(prefix); })
      .Method("Init", [](UISpriteAnimation& a, const std::string& prefix, std::vector<int> frames) { a.Init(prefix, frames); })
      .Method("ResetMaxToPause", &UISpriteAnimation::ResetMaxToPause);
  Reflect<UITweenPlayer>()
      .Field("tweenTarget", &UITweenPlayer::tweenTarget)
      .Field("tweenGroup", &UITweenPlayer::tweenGroup)
      .Field("trigger", &UITweenPlayer::trigger)
      .Field("playDirection", &UITweenPlayer::playDirection)
      .Field("resetOnPlay", &UITweenPlayer::resetOnPlay)
      .Field("includeChildren", &UITweenPlayer::includeChildren)
      .Method("Play", &UITweenPlayer::Play)
      .Method("OnClick", &UITweenPlayer::OnClick)
      .Method("OnDoubleClick", &UITweenPlayer::OnDoubleClick)
      .Method("OnHover", &UITweenPlayer::OnHover)
      .Method("OnPress", &UITweenPlayer::OnPress)
      .Method("OnSelect", &UITweenPlayer::OnSelect);
  Reflect<UITypewriter>()
      .Field("charsPerSecond", &UITypewriter::charsPerSecond)
      .Field("delayOnEndLine", &UITypewriter::delayOnEndLine)
      .Field("fadeInTime", &UITypewriter::fadeInTime)
      .Field("keepFullDimensions", &UITypewriter::keepFullDimensions)
      .Prop("isActive", &UITypewriter::isActive)
      .Method("ResetToBeginning", &UITypewriter::ResetToBeginning)
      .Method("Finish", &UITypewriter::Finish);
  engine::Reflect<ToolkitUtil>(engine::DeclareStaticClass("ToolkitUtil"))
      .Static("AddChild", [](engine::GameObject* parent) { return ToolkitUtil::AddChild(parent); })
      .Static("CalculateNextDepth", [](engine::GameObject* go) { return ToolkitUtil::CalculateNextDepth(go); })
      .Static("AdjustDepth", [](engine::GameObject* go, int a) { return ToolkitUtil::AdjustDepth(go, a); })
      .Static("SetActive", [](engine::GameObject* go, bool s) { ToolkitUtil::SetActive(go, s); })
      .Static("SetActiveSelf", [](engine::GameObject* go, bool s) { ToolkitUtil::SetActiveSelf(go, s); })
      .Static("SetactiveSelf", [](engine::GameObject* go, bool s) { ToolkitUtil::SetactiveSelf(go, s); })
      .Static("MoveTop", [](engine::GameObject* go, engine::GameObject* t) { ToolkitUtil::MoveTop(go, t); })
      .Static("MarkParentAsChanged", [](engine::GameObject* go) { ToolkitUtil::MarkParentAsChanged(go); })
      .Static("PlaySound", [](engine::AudioClip* c, float v, float p) { ToolkitUtil::PlaySound(c, v, p); },
              {engine::Variant(1.0f), engine::Variant(1.0f)})
      .Static("SetAudioListener", [](engine::AudioListener* l) { ToolkitUtil::SetAudioListener(l); })
      .Static("GetRoot", [](engine::GameObject* go) { return ToolkitUtil::GetRoot(go); })
      .StaticProp("screenSize", [] { return ToolkitUtil::screenSize(); })
      .StaticField("soundVolume", &ToolkitUtil::soundVolume);
}

void RegisterTypes() {
  RegisterCore();
  RegisterText();
  RegisterSprites();
  RegisterEvents();
  RegisterTweens();
  RegisterLayout();
  RegisterControls();
}

}  // namespace

const engine::Module& ToolkitModule() {
  static const engine::Module m{"toolkit",
                                {&engine::EngineCoreModule(), &engine::RenderModule(), &engine::PhysicsModule(),
                                 &engine::CameraModule(), &engine::FontModule(), &engine::AudioModule()},
                                &RegisterTypes};
  return m;
}

}  // namespace toolkit

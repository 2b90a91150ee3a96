/*
 * Animates a contest between two camps as a signed share of fullProgress, positive for the right
 * side and negative for the left. InitObj picks the straight or circular drawing, InitData then
 * sets the scale and camp colours, and DoAction starts the movement that Update carries on. The
 * drawing classes remember which side they last showed and change images, colours or direction
 * only when the sign changes.
 */
#include "widgets/progress/ResourceProgressSlider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UISprite.h"
#include "ui/UITools.h"

using engine::GameObject;

namespace {

template <class T>
T* Find(GameObject* root, std::string_view name) {
  GameObject* go = UITools::FindGameObject(root, name);
  return go ? go->GetComponent<T>() : nullptr;
}

// Skips SetActive when the object is already in the wanted state, and accepts a null object.
void Show(GameObject* obj, bool on) {
  if (obj && obj->activeSelf() != on) obj->SetActive(on);
}

// The camps' colours: red (255, 2, 2) and blue (27, 145, 215).
const engine::Color kRed{1, 0.007843138f, 0.007843138f, 1};
const engine::Color kBlue{0.105882354f, 0.5686275f, 0.84313726f, 1};

}  // namespace

// --- LineResourceSlider

void LineResourceSlider::InitObj(GameObject* root) {
  centerSprite = Find<toolkit::UISprite>(root, "neutral");
  // Both bars name their parts "Foreground" and "Background", so these are searched under the
  // bar's own object, not the root. If a bar is missing its refs stay unset, and the setters pass
  // over them.
  auto side = [root](const char* name, engine::Ref<toolkit::UIScrollBar>& bar, engine::Ref<GameObject>& fg,
                     engine::Ref<toolkit::UISprite>& bg) {
    GameObject* barGo = UITools::FindGameObject(root, name);
    if (!barGo) return;
    bar = barGo->GetComponent<toolkit::UIScrollBar>();
    fg = UITools::FindGameObject(barGo, "Foreground");
    bg = Find<toolkit::UISprite>(barGo, "Background");
  };
  side("leftBar", leftBar, leftFg, leftBg);
  side("rightBar", rightBar, rightFg, rightBg);
  fullEffObj = UITools::FindGameObject(root, "fdf");
}

void LineResourceSlider::SetMainCamp(bool mainCamp) {
  if (toolkit::UISprite* s = leftBg.get()) s->set_spriteName(mainCamp ? "pvp_6" : "pvp_7");
  if (toolkit::UISprite* s = rightBg.get()) s->set_spriteName(mainCamp ? "pvp_7" : "pvp_6");
}

void LineResourceSlider::SetCenterWidth(int width) {
  if (toolkit::UISprite* s = centerSprite.get()) s->set_width(width);
}

// showState starts at 0, so the first non-zero value of either sign sets both foregrounds. A value
// of -0.4 shows the left foreground and sets the left bar to 0.4.
void LineResourceSlider::SetValue(float value) {
  // The foregrounds swap only when the leading camp changes, not on every step.
  if (value > 0 && showState != 1) {
    showState = 1;
    Show(leftFg.get(), false);
    Show(rightFg.get(), true);
  } else if (value < 0 && showState != -1) {
    showState = -1;
    Show(rightFg.get(), false);
    Show(leftFg.get(), true);
  }
  if (value > 0) {
    if (toolkit::UIScrollBar* bar = rightBar.get()) bar->set_value(value);
  } else if (toolkit::UIScrollBar* bar = leftBar.get()) {
    bar->set_value(std::fabs(value));
  }
  Show(fullEffObj.get(), std::fabs(value) >= 1);
}

// --- the circular bar and its thumb

void ThumbAction::SetThubm(engine::Transform* trans) { thumbTrans = trans; }

void ThumbRotationAction::SetRoot(GameObject* root) {
  maskSprite = UITools::FindGameObject(root, "mask");
  if (GameObject* thumb = UITools::FindGameObject(root, "thumb")) {
    thumbTrans = thumb->transform();
    thumSprite = thumb->GetComponent<toolkit::UISprite>();
  }
}

// The flags start as for a positive value near the top, so the scene objects are expected to begin
// that way: thumb unflipped, mask mirrored and active. A zero value keeps the side last shown.
void ThumbRotationAction::SetValue(float value) {
  using Flip = toolkit::UIBasicSprite::Flip;
  GameObject* mask = maskSprite.get();
  if (value < 0 && !bFlip) {
    bFlip = true;
    if (mask) mask->transform()->set_localScale(engine::Vector3(1, 1, 1));
    if (toolkit::UISprite* s = thumSprite.get()) s->set_flip(Flip::Horizontally);
  } else if (value > 0 && bFlip) {
    bFlip = false;
    if (mask) mask->transform()->set_localScale(engine::Vector3(-1, 1, 1));
    if (toolkit::UISprite* s = thumSprite.get()) s->set_flip(Flip::Nothing);
  }
  // The limit is inclusive: 0.125 gives exactly 45 degrees and still shows the mask, while 0.25
  // gives 90 and hides it.
  const float a = value * 360;
  if (std::fabs(a) <= 45 && !bMaskShow) {
    bMaskShow = true;
    Show(mask, true);
  } else if (std::fabs(a) > 45 && bMaskShow) {
    bMaskShow = false;
    Show(mask, false);
  }
  // The thumb image leans 4 degrees past the fill's end.
  const float z = a > 0 ? 360 - (a + 4) : 360 - (a - 4);
  if (engine::Transform* t = thumbTrans.get()) t->set_localRotation(engine::Quaternion::Euler(0, 0, z));
}

void circleProgressSlider::InitObj(GameObject* root) {
  slider = root ? root->GetComponent<toolkit::UISlider>() : nullptr;
  thumbAction = std::make_unique<ThumbRotationAction>();
  thumbAction->SetRoot(root);
  centerSprite = Find<toolkit::UISprite>(root, "centerBg");
  forgSprite = Find<toolkit::UISprite>(root, "Foreground");
}

// The foreground is coloured at once because bInvert starts true: a positive first value is no
// change of side for SetValue, which would then leave the colour alone.
void circleProgressSlider::SetMainCamp(bool mainCamp) {
  leftColor = mainCamp ? kRed : kBlue;
  rightColor = mainCamp ? kBlue : kRed;
  if (toolkit::UISprite* s = forgSprite.get()) s->set_color(rightColor);
}

void circleProgressSlider::SetCenterSpriteName(const std::string& spriteName) {
  if (toolkit::UISprite* s = centerSprite.get()) s->set_spriteName(spriteName);
}

void circleProgressSlider::SetValue(float value) {
  toolkit::UISprite* fg = forgSprite.get();
  if (value < 0 && bInvert) {
    bInvert = false;
    if (fg) {
      fg->set_invert(false);
      fg->set_color(leftColor);
    }
  } else if (value > 0 && !bInvert) {
    bInvert = true;
    if (fg) {
      fg->set_invert(true);
      fg->set_color(rightColor);
    }
  }
  // The slider gets only the size, as the direction and colour already tell the side: -0.3 fills
  // 0.3 in leftColor. The thumb needs the sign and gets the value as it is.
  if (toolkit::UISlider* s = slider.get()) s->set_value(std::fabs(value));
  if (thumbAction) thumbAction->SetValue(value);
}

// --- ResourceProgressSlider

void ResourceProgressSlider::InitObj(bool alone) {
  // Must run before InitData, which can pass camp and neutral width only to an existing drawing.
  if (alone)
    _slider = std::make_unique<circleProgressSlider>();
  else
    _slider = std::make_unique<LineResourceSlider>();
  _slider->InitObj(gameObject());
}

void ResourceProgressSlider::InitData(float full_progress, float hlod_process, bool bMainCamp) {
  bInit = true;
  fullProgress = full_progress;
  if (!_slider) return;
  _slider->SetMainCamp(bMainCamp);
  // A bar without a full progress has no scale for its neutral share.
  const float width = fullProgress != 0 ? hlod_process / fullProgress * 360 : 0;
  _slider->SetCenterWidth(std::isfinite(width) ? static_cast<int>(width) : 0);
}

void ResourceProgressSlider::SetCenterSpriteName(const std::string& name) {
  if (_slider) _slider->SetCenterSpriteName(name);
}

// Converts to units a second: 0.005 a millisecond becomes 5.
void ResourceProgressSlider::DoAction(float curPorgress, float speedPerMs) { ResetSliderAnim(speedPerMs * 1000, curPorgress); }

// Draws the given progress at once instead of waiting for the next step; a speed of 0 therefore
// just places the bar.
void ResourceProgressSlider::ResetSliderAnim(float newSpeed, float progress) {
  curProgress = progress;
  if (_slider) _slider->SetValue(fullProgress != 0 ? curProgress / fullProgress : 0);
  speed = newSpeed;
}

void ResourceProgressSlider::Update() {
  if (speed == 0 || !bInit) return;
  escapeDeltaTime += engine::Time::deltaTime();
  if (escapeDeltaTime < kStepSeconds) return;
  // The whole gathered time is used, not a fixed step, so uneven frames lose nothing: at speed 5,
  // 0.21 s moves the progress by 1.05.
  curProgress += escapeDeltaTime * speed;
  escapeDeltaTime = 0;
  // Without a full progress there is no side to fill: the bar shows 0 and stands still.
  const float value = fullProgress != 0 ? curProgress / fullProgress : 0;
  if (_slider) _slider->SetValue(value);
  // A step can jump past the end, hence a comparison with >= on the absolute value. The stop comes
  // after drawing, so the full state is shown first.
  if (std::fabs(value) >= 1 || fullProgress == 0) speed = 0;
}

void ResourceProgressSlider::OnDestroy() { speed = 0; }

// ResetSliderAnim is not registered, so scripts start the movement through DoAction, with its
// speed per millisecond.
void ReflectResourceProgressSlider() {
  using T = ResourceProgressSlider;
  engine::Reflect<T>()
      .Field("fullProgress", &T::fullProgress)
      .Method("InitObj", &T::InitObj)
      .Method("InitData", &T::InitData)
      .Method("SetCenterSpriteName", &T::SetCenterSpriteName)
      .Method("DoAction", &T::DoAction);
}

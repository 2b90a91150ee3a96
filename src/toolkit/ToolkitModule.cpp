/*
 * Describes the toolkit to the engine as one module record: its name, the engine modules it is
 * listed with, and a function that declares the toolkit's classes. Asking for the record runs no
 * declaration; it hands over the function's address, and the classes are declared when that
 * function is called.
 */
#include "toolkit/ToolkitModule.h"

#include "engine/audio/Audio.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/font/FontTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

namespace {

// A new toolkit class needs its Reflect function declared in ToolkitTypes.h and called here, at
// the same place in both lists.
void RegisterTypes() {
  ReflectUIRoot();
  ReflectUIRect();
  ReflectUIWidget();
  ReflectUIPanel();
  ReflectUILabel();
  ReflectUIFont();
  ReflectUIAtlas();
  ReflectUIBasicSprite();
  ReflectUISprite();
  ReflectUITexture();
  ReflectUIEventCamera();
  ReflectUIEventListener();
  ReflectUITween();
  ReflectTweenAlpha();
  ReflectTweenScale();
  ReflectTweenPosition();
  ReflectTweenRotation();
  ReflectTweenColor();
  ReflectTweenWidth();
  ReflectTweenHeight();
  ReflectUIScrollView();
  ReflectUIDragScrollView();
  ReflectUIDragDropItem();
  ReflectUIDragDropContainer();
  ReflectUIDragDropRoot();
  ReflectUISpringPanel();
  ReflectUISpringPosition();
  ReflectUIGrid();
  ReflectUIAnchor();
  ReflectUIMath();
  ReflectUIButton();
  ReflectUIToggle();
  ReflectUIProgressBar();
  ReflectUISlider();
  ReflectUIScrollBar();
  ReflectUIInput();
  ReflectUISpriteAnimation();
  ReflectUITweenPlayer();
  ReflectUITypewriter();
  ReflectToolkitUtil();
  ReflectUIPlaySound();
}

}  // namespace

const engine::Module& ToolkitModule() {
  // Built on the first call and kept until the program ends, so callers share one object and may
  // hold the reference.
  static const engine::Module m{"toolkit",
                                {&engine::EngineCoreModule(), &engine::RenderModule(), &engine::PhysicsModule(),
                                 &engine::CameraModule(), &engine::FontModule(), &engine::AudioModule()},
                                &RegisterTypes};
  return m;
}

}  // namespace toolkit

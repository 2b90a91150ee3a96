#pragma once

namespace toolkit {

// The reflection declarations of the toolkit classes, each next to its class; the toolkit
// module's type registration calls them in this order.
void ReflectUIRoot();
void ReflectUIRect();
void ReflectUIWidget();
void ReflectUIPanel();
void ReflectUILabel();
void ReflectUIFont();
void ReflectUIAtlas();
void ReflectUIBasicSprite();
void ReflectUISprite();
void ReflectUITexture();
void ReflectUIEventCamera();
void ReflectUIEventListener();
void ReflectUITween();
void ReflectTweenAlpha();
void ReflectTweenScale();
void ReflectTweenPosition();
void ReflectTweenRotation();
void ReflectTweenColor();
void ReflectTweenWidth();
void ReflectTweenHeight();
void ReflectUIScrollView();
void ReflectUIDragScrollView();
void ReflectUIDragDropItem();
void ReflectUIDragDropContainer();
void ReflectUIDragDropRoot();
void ReflectUISpringPanel();
void ReflectUISpringPosition();
void ReflectUIGrid();
void ReflectUIAnchor();
void ReflectUIMath();
void ReflectUIButton();
void ReflectUIToggle();
void ReflectUIProgressBar();
void ReflectUISlider();
void ReflectUIScrollBar();
void ReflectUIInput();
void ReflectUISpriteAnimation();
void ReflectUITweenPlayer();
void ReflectUITypewriter();
void ReflectToolkitUtil();
void ReflectUIPlaySound();

}  // namespace toolkit

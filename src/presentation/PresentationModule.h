#pragma once

#include "engine/core/Module.h"

// The presentation: the follow camera with its shakes, scripted flights and per-layer view
// distances; the effect pool with the effect components of roles, the scene and the UI, the
// projectiles and lines, and the item fly.
const engine::Module& PresentationModule();

void ReflectCameraManager();
void ReflectCameraShake();
void ReflectCameraTrans();
void ReflectCameraLayer();
void ReflectEffectManager();
void ReflectEffectTimeDelay();
void ReflectDorvinTransform();
void ReflectFireBall();
void ReflectLineEffect();
void ReflectItemFlyEffectManager();
void ReflectLoadAndPlayEffect();
void ReflectFootStep();
void ReflectFootEffects();
void ReflectSceneEffects();
void ReflectImageEffectController();
void ReflectEffectBloom();
void ReflectMovieClip();
void ReflectCutsceneModels();
void ReflectCutScenePlayController();
void ReflectCutsceneActions();
void ReflectCutsceneRoleEvents();

#pragma once

#include "engine/core/Module.h"

// The phone's platform services: the Android and iOS bridges, idle dimming, the SDK message
// receiver, the channel and publisher SDK bridges, screenshot sharing, local notifications and
// voice chat.
// It serves the lower layers' platform ports: the notch (core), the head picture and the
// full-screen touch report (ui), and the start-up's SDK components, idle dimmer, immersive mode
// and publisher notice.
const engine::Module& PlatformModule();

void ReflectLocalPersonInfo();
void ReflectChannelSDKMgr();
void ReflectImmersiveMode();
void ReflectPlatformSDKRecevier();
void ReflectUIShare();
void ReflectNotification();
void ReflectQuorvexPlexoMgr();
void ReflectMurMexManager();

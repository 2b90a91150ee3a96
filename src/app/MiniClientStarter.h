#pragma once

#include "engine/core/Behaviour.h"

struct RunReport;

// Adds the mini client's download once the web configuration is in: when it lists packages and
// no finished install is stored ("InitMiniClient"), an object "MiniClientDownLoader" carrying
// the downloader is made. Then it goes. Survives scene loads until then.
class MiniClientStarter : public engine::Behaviour {
  MM_OBJECT(MiniClientStarter, engine::Behaviour)
 public:
  RunReport* report = nullptr;
  void Awake() override;
  void LateUpdate() override;
};

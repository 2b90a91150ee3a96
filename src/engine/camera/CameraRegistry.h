#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;

// The cameras of one engine run, by instance id. Lives as a hidden engine object so it ends
// with its engine.
class CameraRegistry : public Object {
  MM_OBJECT(CameraRegistry, Object)
 public:
  CameraRegistry() : Object("CameraRegistry") {}

  // The running engine's registry, made on first use.
  static CameraRegistry& Get();
  // The running engine's registry when it exists; never makes one.
  static CameraRegistry* Find();

  void Add(Camera* c);
  void Remove(Camera* c);
  // Live cameras, lowest instance id first.
  const std::vector<Ref<Camera>>& cameras() const { return cameras_; }

  Ref<Camera> current;

 private:
  std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine

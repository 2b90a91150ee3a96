#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UILabel;

// Reveals the text of the label on its object a few characters per second. Markup symbols
// appear whole, never half-typed.
class UITypewriter : public engine::Behaviour {
  MM_OBJECT(UITypewriter, engine::Behaviour)
 public:
  UITypewriter() = default;

  int charsPerSecond = 20;
  float delayOnEndLine = 0;
  float fadeInTime = 0;
  bool keepFullDimensions = false;
  UICallbackList onFinished;

  bool isActive() const { return active_; }
  void ResetToBeginning();
  void Finish();

  void OnEnable() override;
  void Update() override;

 private:
  void Show(std::size_t bytes);
  UILabel* label_ = nullptr;
  std::string fullText_;
  std::size_t offset_ = 0;  // bytes of fullText_ shown
  double nextChar_ = 0;
  bool reset_ = true;
  bool active_ = false;
};

}  // namespace toolkit

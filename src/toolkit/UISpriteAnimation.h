#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace toolkit {

class UISprite;

// Cycles the sprite on its object through a list of atlas sprites.
class UISpriteAnimation : public engine::Behaviour {
  MM_OBJECT(UISpriteAnimation, engine::Behaviour)
 public:
  UISpriteAnimation() = default;

  int framesPerSecond = 30;
  bool loop = true;
  bool snap = true;
  const std::string& namePrefix() const { return namePrefix_; }
  // Stores the prefix only; the list is rebuilt by RebuildSpriteList.
  void set_namePrefix(const std::string& p) { namePrefix_ = p; }
  bool isPlaying() const { return active_; }
  int frames() const { return static_cast<int>(spriteNames_.size()); }
  const std::vector<std::string>& spriteNames() const { return spriteNames_; }
  int frameIndex() const { return index_; }

  void Play() { active_ = true; }
  void Pause() { active_ = false; }
  void ResetToBeginning();
  // The atlas sprites whose names start with the prefix, in ordinal order.
  void RebuildSpriteList();
  void Init(const std::string& prefix);
  void Init(const std::string& prefix, const std::vector<int>& frameNumbers);
  // The frames prefix + "_" + each number, in the given order.
  void RebuildSpriteListFrameIndex(const std::vector<int>& frameNumbers);
  // Stops on the last frame.
  void ResetMaxToPause();

  void Start() override;
  void Update() override;

 private:
  UISprite* Sprite();
  void Show(int index);
  std::string namePrefix_;
  std::vector<std::string> spriteNames_;
  engine::Ref<UISprite> sprite_;
  int index_ = 0;
  float delta_ = 0;
  bool active_ = true;
};

}  // namespace toolkit

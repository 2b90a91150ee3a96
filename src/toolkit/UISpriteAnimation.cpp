/*
 * Flips a sprite through a list of names at a fixed rate in real time. The list comes either from
 * a prefix search of the atlas or from explicit frame numbers, and Start builds it only if nothing
 * has filled it before. Update collects elapsed time, moves the index by whole frames and hands it
 * to Show, which writes the name into the UISprite on the same object.
 */
#include "toolkit/UISpriteAnimation.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "toolkit/UISprite.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UISprite* UISpriteAnimation::Sprite() {
  // Looked up again as long as the reference is null, so a sprite added later is still found.
  if (!sprite_.get()) sprite_ = gameObject()->GetComponent<UISprite>();
  return sprite_.get();
}

void UISpriteAnimation::Show(int index) {
  UISprite* s = Sprite();
  // An index outside the list leaves the sprite as it is, which makes Show(0) harmless on an empty
  // list.
  if (!s || index < 0 || index >= frames()) return;
  s->set_spriteName(spriteNames_[static_cast<std::size_t>(index)]);
  if (snap) s->MakePixelPerfect();
}

// Index and play state stay untouched; if the new list is shorter, the bounds check in Update
// brings the index back into range.
void UISpriteAnimation::RebuildSpriteList() {
  spriteNames_.clear();
  UISprite* s = Sprite();
  if (!s || !s->atlas.get()) return;
  for (const auto& sd : s->atlas->spriteList)
    if (namePrefix_.empty() || sd.name.compare(0, namePrefix_.size(), namePrefix_) == 0) spriteNames_.push_back(sd.name);
  // The order is by character, not by number: "run10" comes before "run2", so frame numbers need
  // leading zeros.
  std::sort(spriteNames_.begin(), spriteNames_.end());
}

void UISpriteAnimation::Init(const std::string& prefix) {
  namePrefix_ = prefix;
  RebuildSpriteList();
}

void UISpriteAnimation::Init(const std::string& prefix, const std::vector<int>& frameNumbers) {
  namePrefix_ = prefix;
  RebuildSpriteListFrameIndex(frameNumbers);
}

void UISpriteAnimation::RebuildSpriteListFrameIndex(const std::vector<int>& frameNumbers) {
  spriteNames_.clear();
  UISprite* s = Sprite();
  if (!s || !s->atlas.get()) return;
  // Names are not checked against the atlas: prefix "run" with {3, 1} gives "run_3", "run_1".
  for (int n : frameNumbers) spriteNames_.push_back(namePrefix_ + "_" + std::to_string(n));
}

void UISpriteAnimation::ResetToBeginning() {
  active_ = true;
  index_ = 0;
  delta_ = 0;
  Show(0);
}

void UISpriteAnimation::ResetMaxToPause() {
  active_ = false;
  if (frames() == 0 || !Sprite()) return;
  index_ = frames() - 1;
  Show(index_);
}

void UISpriteAnimation::Start() {
  if (spriteNames_.empty()) RebuildSpriteList();
}

void UISpriteAnimation::Update() {
  if (!active_ || frames() < 2 || framesPerSecond <= 0) return;
  delta_ += engine::Time::unscaledDeltaTime();
  const float rate = 1.0f / static_cast<float>(framesPerSecond);
  // At most one pass over the list per frame, however long the frame was.
  int steps = 0;
  // At 10 frames per second, 0.25 s collected makes two steps and keeps 0.05 s for the next frame.
  while (delta_ >= rate && steps < frames()) {
    delta_ -= rate;
    ++steps;
    if (++index_ >= frames()) {
      // Without loop the index stays on the last frame, so Play alone does not start over;
      // ResetToBeginning does.
      index_ = loop ? 0 : frames() - 1;
      if (!loop) {
        active_ = false;
        break;
      }
    }
  }
  // Drops a backlog the step limit left: 4 frames at 10 per second after 1 s take 4 steps, and the
  // remaining 0.6 s is discarded instead of speeding up later frames.
  if (delta_ >= rate) delta_ = 0;
  if (steps > 0) Show(index_);
}

// The members templates, messages and scripts reach.
void ReflectUISpriteAnimation() {
  using engine::Reflect;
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
}

}  // namespace toolkit

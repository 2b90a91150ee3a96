#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

// One span of a rich label's text and the child made for it. Indices count code points of
// the text that was scanned.
struct RichData {
  virtual ~RichData() = default;
  int end_index = 0;    // just past the span's markup
  int start_index = 0;  // the span's first markup character
  engine::Ref<engine::GameObject> go;
  int line_index = 0;   // the label line the child sits on, from 0
  engine::Vector3 pos{0, 0, 0};
};

// "&<style>*<text>*": a child label in a label style.
struct LabelData : RichData {
  int style = 0;
  std::u32string text;
};

// "#<nnn>": an animated emoticon.
struct EmotionData : RichData {
  std::string sprite_name;  // the first frame: the number, then "_0"
  std::string namePrex;     // the number in decimal
};

// "@<nn>": a profession icon.
struct ProfessionData : RichData {
  int profession = 0;
  float scaleWidth = 1;
};

// Finds the spans of one markup and makes their children.
class RichComponentMgr {
 public:
  virtual ~RichComponentMgr() = default;
  // The child for a span under `gameobject` (the label's object), parked far away until it is
  // placed; null when it cannot be made.
  virtual engine::GameObject* CreateComponent(RichData& data, engine::GameObject* gameobject) = 0;
  // The first span of `str` that starts at or after `from`; null for none.
  virtual std::unique_ptr<RichData> GetRichData(std::u32string_view str, bool firstParse, int from) = 0;
  // How many blanks make room for a child of that width.
  virtual int CaculateBlank(int fontSize, float ComponentWidth) = 0;

  // The width of one blank in the label, taken at the start of each fill.
  float spacePixel = 9;

 protected:
  // The smallest number of blanks at least as wide as the child.
  int BlanksFor(float width) const;
};

// Where a new child waits until it is placed.
inline constexpr engine::Vector3 kParkedChild{5000, 5000, 0};

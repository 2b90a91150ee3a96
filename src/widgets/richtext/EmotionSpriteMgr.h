#pragma once

#include "engine/core/Ref.h"
#include "widgets/richtext/RichComponentMgr.h"

// Emoticon and profession spans: '#' and three characters naming an emoticon (22 to 57, 101 to
// 203 or 999), '@' and two naming a profession (1 to 99). Children are clones of the label's
// "emotion" and "profession" templates.
class EmotionSpriteMgr : public RichComponentMgr {
 public:
  int spriteBgDepth = 0;
  engine::Ref<engine::GameObject> professionObj;
  engine::Ref<engine::GameObject> emotionObj;

  engine::GameObject* CreateComponent(RichData& data, engine::GameObject* gameobject) override;
  std::unique_ptr<RichData> GetRichData(std::u32string_view str, bool firstParse, int from) override;
  int CaculateBlank(int fontSize, float ComponentWidth) override;

  engine::GameObject* CreateEmotionComponent(EmotionData& data, engine::GameObject* gameobject);
  engine::GameObject* CreateProfessionComponent(ProfessionData& data, engine::GameObject* gameobject);

  static bool IsEmoticonNumber(int n) { return (n >= 22 && n <= 57) || (n >= 101 && n <= 203) || n == 999; }
};

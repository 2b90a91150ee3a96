/*
 * Finds emoticon and profession marks in a text and builds the child objects that show them.
 * GetRichData turns the leftmost valid mark into a data object holding its span, and
 * CreateComponent chooses the builder from that object's concrete type, so a new kind of mark
 * needs a branch in both. The builders clone a template, dress the sprite on its first child and
 * leave the clone at kParkedChild; nothing here moves it to its place in the text.
 */
#include "widgets/richtext/EmotionSpriteMgr.h"

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "toolkit/UISprite.h"
#include "toolkit/UISpriteAnimation.h"
#include "widgets/richtext/RichText.h"
#include "widgets/richtext/UIExpressionConfig.h"

namespace {

// The first candidate '#' (three characters after it) or '@' (two after it) at or after `from`.
std::size_t Candidate(std::u32string_view str, char32_t mark, std::size_t follow, std::size_t from) {
  const std::size_t at = str.find(mark, from);
  // A mark too near the end finishes the search, since a later one would have even fewer
  // characters after it. With follow 3, "#101" passes (0 + 3 < 4) and "#10" does not.
  if (at == std::u32string_view::npos || at + follow >= str.size()) return std::u32string_view::npos;
  return at;
}

engine::GameObject* CloneTemplate(engine::GameObject* tmpl, engine::GameObject* parent) {
  engine::GameObject* go = engine::Instantiate(tmpl, parent->transform(), false);
  // The clone is switched on whatever the template's own state, so a template may stay inactive.
  go->SetActive(true);
  return go;
}

toolkit::UISprite* FirstChildSprite(engine::GameObject* go) {
  // Null tells the builders to skip the sprite's set-up; they still return the clone.
  if (go->transform()->childCount() == 0) return nullptr;
  return go->transform()->GetChild(0)->gameObject()->GetComponent<toolkit::UISprite>();
}

}  // namespace

std::unique_ptr<RichData> EmotionSpriteMgr::GetRichData(std::u32string_view str, bool firstParse, int from) {
  (void)firstParse;
  constexpr auto npos = std::u32string_view::npos;
  std::size_t hash = Candidate(str, U'#', 3, static_cast<std::size_t>(from));
  std::size_t at = Candidate(str, U'@', 2, static_cast<std::size_t>(from));
  while (hash != npos || at != npos) {
    // Two searches merged by position: the earlier candidate is tried first, and when it fails
    // just that search moves on. The first one accepted is therefore the leftmost valid mark of
    // either kind.
    if (hash != npos && (at == npos || hash < at)) {
      int n = 0;
      if (richtext::ParseInt(str.substr(hash + 1, 3), n) && IsEmoticonNumber(n)) {
        auto data = std::make_unique<EmotionData>();
        data->start_index = static_cast<int>(hash);
        // The end is one past the mark: "#101" at index 5 gives 5 and 9, with the sprite name
        // "101_0".
        data->end_index = static_cast<int>(hash + 4);
        data->namePrex = std::to_string(n);
        data->sprite_name = data->namePrex + "_0";
        return data;
      }
      hash = Candidate(str, U'#', 3, hash + 1);
    } else {
      int p = 0;
      if (richtext::ParseInt(str.substr(at + 1, 2), p) && p >= 1 && p <= ConstDefine::ConstValue::profressionCount) {
        auto data = std::make_unique<ProfessionData>();
        data->start_index = static_cast<int>(at);
        data->end_index = static_cast<int>(at + 3);
        data->profession = p;
        // A scale above 1 also selects the other sprite layout in CreateProfessionComponent.
        data->scaleWidth = p == 51 || p == 59 ? 2.5f : 1.0f;
        return data;
      }
      at = Candidate(str, U'@', 2, at + 1);
    }
  }
  return nullptr;
}

engine::GameObject* EmotionSpriteMgr::CreateComponent(RichData& data, engine::GameObject* gameobject) {
  if (auto* emotion = dynamic_cast<EmotionData*>(&data)) return CreateEmotionComponent(*emotion, gameobject);
  if (auto* profession = dynamic_cast<ProfessionData*>(&data)) return CreateProfessionComponent(*profession, gameobject);
  return nullptr;
}

engine::GameObject* EmotionSpriteMgr::CreateEmotionComponent(EmotionData& data, engine::GameObject* gameobject) {
  if (!emotionObj) return nullptr;
  engine::GameObject* go = CloneTemplate(emotionObj.get(), gameobject);
  go->transform()->set_localScale(engine::Vector3(0.4f, 0.4f, 1));
  if (toolkit::UISprite* sprite = FirstChildSprite(go)) {
    sprite->set_spriteName(data.sprite_name);
    sprite->set_depth(spriteBgDepth + 1);
    const UIExpressionConfig* table = UIExpressionConfig::Instance.get();
    const std::shared_ptr<UIExpressionTab> row = table ? table->GetTab(std::string_view(data.namePrex)) : nullptr;
    auto* animation = sprite->gameObject()->GetComponent<toolkit::UISpriteAnimation>();
    // Without a table row or an animation component the sprite keeps the still frame named above.
    if (row && animation) animation->Init(data.namePrex, row->FrameIndex.value_or(std::vector<int32_t>{}));
  }
  go->transform()->set_localPosition(kParkedChild);
  return go;
}

engine::GameObject* EmotionSpriteMgr::CreateProfessionComponent(ProfessionData& data, engine::GameObject* gameobject) {
  if (!professionObj) return nullptr;
  engine::GameObject* go = CloneTemplate(professionObj.get(), gameobject);
  // At scale 2.5 this gives 1.0 in x and y; at scale 1 it gives 0.4.
  go->transform()->set_localScale(engine::Vector3(0.4f * data.scaleWidth, 0.4f * data.scaleWidth, data.scaleWidth));
  if (toolkit::UISprite* sprite = FirstChildSprite(go)) {
    sprite->set_spriteName("job_icon" + std::to_string(data.profession));
    if (data.scaleWidth > 1) {
      sprite->transform()->set_localPosition(engine::Vector3(3, 15, 0));
      sprite->MakePixelPerfect();
    } else {
      // Ordinary icons are forced to 64 by 64, which the 0.4 scale of the parent brings down to
      // 25.6.
      sprite->transform()->set_localPosition(engine::Vector3(0, 0, 0));
      sprite->set_width(64);
      sprite->set_height(64);
    }
    sprite->set_depth(spriteBgDepth + 1);
  }
  go->transform()->set_localPosition(kParkedChild);
  return go;
}

int EmotionSpriteMgr::CaculateBlank(int fontSize, float ComponentWidth) {
  (void)fontSize;
  // The font size has no part in the count, which rests on the component's width alone.
  return BlanksFor(ComponentWidth);
}

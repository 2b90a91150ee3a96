#include "startup/MainLoopSeams.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/Format.h"
#include "engine/text/StringUtil.h"
#include "toolkit/UILabel.h"
#include "ui/UIDialogFamily.h"
#include "ui/UITools.h"

void ILoadingUi::FillLabel(engine::GameObject* labelObj, std::string_view keyWord, std::string_view appendStr) {
  if (!labelObj) return;
  auto* label = labelObj->GetComponent<toolkit::UILabel>();
  if (!label) return;
  // A key without a text shows itself.
  std::string text = UITools::GetNaTilString(keyWord);
  if (text.empty()) text = std::string(keyWord);
  if (text.find("{0}") == std::string::npos) {
    label->set_text(text + std::string(appendStr));
    return;
  }
  const std::vector<std::string> pieces = engine::Split(appendStr, ',');
  const auto placeholders = static_cast<std::size_t>(std::count(text.begin(), text.end(), '{'));
  if (pieces.size() == placeholders) {
    std::vector<engine::FormatArg> args(pieces.begin(), pieces.end());
    label->set_text(engine::FormatWith(text, args));
    return;
  }
  for (const std::string& piece : pieces) text += piece;
  label->set_text(text);
}

void ILoadingUi::addUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget) {
  AttachUIEffectUnbound(go, parent, widget);
}

namespace {

struct Slots {
  engine::ServiceSlot<ILoadingUi> loadingUi;
};

Slots& Seams() {
  return engine::Services::Current().Get<Slots>();
}

}  // namespace

ILoadingUi& MainLoopSeams::LoadingUi() { return Seams().loadingUi.get(); }

void MainLoopSeams::SetLoadingUi(ILoadingUi* s) { Seams().loadingUi.set(s); }

#include "startup/MainLoopSeams.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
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
  engine::ServiceSlot<INetWorkService> network;
  engine::ServiceSlot<IGameSleep> sleep;
  engine::ServiceSlot<IAreaMap> areaMap;
  engine::ServiceSlot<ISoundSteps> sound;
  engine::ServiceSlot<IPlayerLevel> level;
  engine::ServiceSlot<IImmersiveMode> immersive;
  engine::ServiceSlot<ILoadingUi> loadingUi;
};

Slots& Seams() {
  static Slots s;
  return s;
}

}  // namespace

INetWorkService& MainLoopSeams::NetWork() { return Seams().network.get(); }
IGameSleep& MainLoopSeams::Sleep() { return Seams().sleep.get(); }
IAreaMap& MainLoopSeams::AreaMap() { return Seams().areaMap.get(); }
ISoundSteps& MainLoopSeams::Sound() { return Seams().sound.get(); }
IPlayerLevel& MainLoopSeams::PlayerLevel() { return Seams().level.get(); }
IImmersiveMode& MainLoopSeams::Immersive() { return Seams().immersive.get(); }
ILoadingUi& MainLoopSeams::LoadingUi() { return Seams().loadingUi.get(); }

void MainLoopSeams::SetNetWork(INetWorkService* s) { Seams().network.set(s); }
void MainLoopSeams::SetSleep(IGameSleep* s) { Seams().sleep.set(s); }
void MainLoopSeams::SetAreaMap(IAreaMap* s) { Seams().areaMap.set(s); }
void MainLoopSeams::SetSound(ISoundSteps* s) { Seams().sound.set(s); }
void MainLoopSeams::SetPlayerLevel(IPlayerLevel* s) { Seams().level.set(s); }
void MainLoopSeams::SetImmersive(IImmersiveMode* s) { Seams().immersive.set(s); }
void MainLoopSeams::SetLoadingUi(ILoadingUi* s) { Seams().loadingUi.set(s); }

void MainLoopSeams::ResetAll() { Seams() = Slots{}; }

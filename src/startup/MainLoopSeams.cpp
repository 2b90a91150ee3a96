#include "startup/MainLoopSeams.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/text/Format.h"
#include "engine/text/StringUtil.h"
#include "toolkit/UILabel.h"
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
  if (!go || !parent || !widget) return;
  engine::Transform* t = go->transform();
  t->SetParent(parent, false);
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localScale(engine::Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion(0, 0, 0, 1));
}

namespace {

struct Standins {
  INetWorkService network;
  IGameSleep sleep;
  IAreaMap areaMap;
  ISoundSteps sound;
  IPlayerLevel level;
  IImmersiveMode immersive;
  IPatchRun patchRun;
  ILoadingUi loadingUi;
};

Standins& Defaults() {
  static Standins s;
  return s;
}

struct Installed {
  INetWorkService* network = nullptr;
  IGameSleep* sleep = nullptr;
  IAreaMap* areaMap = nullptr;
  ISoundSteps* sound = nullptr;
  IPlayerLevel* level = nullptr;
  IImmersiveMode* immersive = nullptr;
  IPatchRun* patchRun = nullptr;
  ILoadingUi* loadingUi = nullptr;
};

Installed& Current() {
  static Installed i;
  return i;
}

template <class T>
T& Pick(T* installed, T& standin) {
  return installed ? *installed : standin;
}

}  // namespace

INetWorkService& MainLoopSeams::NetWork() { return Pick(Current().network, Defaults().network); }
IGameSleep& MainLoopSeams::Sleep() { return Pick(Current().sleep, Defaults().sleep); }
IAreaMap& MainLoopSeams::AreaMap() { return Pick(Current().areaMap, Defaults().areaMap); }
ISoundSteps& MainLoopSeams::Sound() { return Pick(Current().sound, Defaults().sound); }
IPlayerLevel& MainLoopSeams::PlayerLevel() { return Pick(Current().level, Defaults().level); }
IImmersiveMode& MainLoopSeams::Immersive() { return Pick(Current().immersive, Defaults().immersive); }
IPatchRun& MainLoopSeams::PatchRun() { return Pick(Current().patchRun, Defaults().patchRun); }
ILoadingUi& MainLoopSeams::LoadingUi() { return Pick(Current().loadingUi, Defaults().loadingUi); }

void MainLoopSeams::SetNetWork(INetWorkService* s) { Current().network = s; }
void MainLoopSeams::SetSleep(IGameSleep* s) { Current().sleep = s; }
void MainLoopSeams::SetAreaMap(IAreaMap* s) { Current().areaMap = s; }
void MainLoopSeams::SetSound(ISoundSteps* s) { Current().sound = s; }
void MainLoopSeams::SetPlayerLevel(IPlayerLevel* s) { Current().level = s; }
void MainLoopSeams::SetImmersive(IImmersiveMode* s) { Current().immersive = s; }
void MainLoopSeams::SetPatchRun(IPatchRun* s) { Current().patchRun = s; }
void MainLoopSeams::SetLoadingUi(ILoadingUi* s) { Current().loadingUi = s; }

void MainLoopSeams::ResetAll() {
  Current() = Installed{};
  Defaults() = Standins{};
}

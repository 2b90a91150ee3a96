/*
 * Waits, frame by frame, until GameEnter has its server configuration, then makes the mini
 * client's downloader if packages are listed and no finished install is stored. It notes both
 * facts in the report and destroys its own object, so the decision is taken once.
 */
#include "app/MiniClientStarter.h"

#include "app/RunReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "startup/GameEnter.h"
#include "startup/MiniClientDownLoader.h"
#include "net/NetWorkManager.h"

void MiniClientStarter::Awake() { engine::Object::DontDestroyOnLoad(gameObject()); }

void MiniClientStarter::LateUpdate() {
  const GameEnter* enter = GameEnter::Instance.get();
  if (!enter || !enter->serverConfig) return;
  const std::string list = NetWorkManager::miniClientPackageList.value_or("");
  const bool installed = engine::Prefs::HasKey(MiniClientDownLoader::kDoneKey);
  if (report) {
    report->mini.listed = !list.empty();
    report->mini.installedBefore = installed;
  }
  if (!list.empty() && !installed) {
    engine::GameObject* host = engine::GameObject::Create("MiniClientDownLoader");
    engine::Object::DontDestroyOnLoad(host);
    host->AddComponent<MiniClientDownLoader>();
  }
  engine::Object::Destroy(gameObject());
}

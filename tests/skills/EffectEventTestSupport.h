/*
 * Turns short descriptions of skill actions into table text, loads it and plays the rows on a
 * monster, so that a test can watch which pooled effect instances the events borrow and give back.
 * A test first bundles its templates, which also lists them in the resource index, then loads
 * rows, plays one through the attacker and steps frames until loading has settled. Loading rows
 * replaces the whole table, so it has to come before the play that names a row. The counting
 * helpers read the effect manager's own containers, whose keys are lower-case paths.
 */
#pragma once

// A role world with a real effect pool and a resource manager reading templates from real bundle
// files, for the skill events that borrow pooled effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/text/StringUtil.h"
#include "presentation/EffectManager.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "roles/RoleTestWorld.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"
#include "skills/SkillActionPlayer.h"

namespace fxevents {

using engine::GameObject;
using engine::TemplateBuilder;
using engine::Vector3;
using Time = SkillActionEventTime;

inline constexpr const char* kTitles = "ID\tEndTime\tEventCount\r\n";
inline constexpr int kPlayEffect = 2;

struct Argument {
  std::string name, text, argu;
};

// One event of a row: type, timing, path, time and the '|'-joined argument columns.
inline std::string Event(int type, Time timing, const std::string& path, float time, const std::vector<Argument>& args = {}) {
  // The three columns are matched by position, so each gets a separator for every argument after
  // the first, even where the text is empty: arguments a and b without texts or values give "a|b",
  // "|" and "|". With no arguments all three cells are empty, but their TABs stay.
  std::string names, texts, argus;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const char* sep = i ? "|" : "";
    names += sep + args[i].name;
    texts += sep + args[i].text;
    argus += sep + args[i].argu;
  }
  return std::to_string(type) + "\t" + std::to_string(static_cast<int>(timing)) + "\t" + path + "\t" +
         std::to_string(time) + "\t" + names + "\t" + texts + "\t" + argus;
}

inline std::string ActionRow(int id, float endTime, const std::vector<std::string>& events) {
  // The count cell is taken from the list itself, so it agrees with the events that follow as long
  // as each string holds one event's seven cells.
  std::string row = std::to_string(id) + "\t" + std::to_string(endTime) + "\t" + std::to_string(events.size());
  for (const std::string& e : events) row += "\t" + e;
  return row + "\r\n";
}

// The quality switch of the test: high unless told otherwise.
class Quality : public IRoleSettings {
 public:
  bool high = true;
  bool EffectQualityHigh() override { return high; }
};

class EffectEventWorld : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    root = std::filesystem::temp_directory_path() /
           ("mm_effects_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // The folder name holds the test name and process ID, which keeps parallel runs apart;
    // anything left under the same name is removed first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "package");
    std::filesystem::create_directories(root / "app");
    engine.profile.dataPath = (root / "data").string();
    engine.profile.streamingAssetsPath = (root / "package").string();
    engine.profile.persistentDataPath = (root / "app").string();
    // This is static, so entries from an earlier test in the same process would otherwise still be
    // there.
    ResourceManager::ResVersion.clear();
    engine::SetLogSink([this](engine::LogType type, std::string_view message, std::string_view) {
      if (type == engine::LogType::Error) errors.emplace_back(message);
    });
    resources = GameObject::Create("Game")->AddComponent<ResourceManager>();
    effects = resources->gameObject()->AddComponent<EffectManager>();
    SystemSetting::S().effectCount = 30;
    // The port is given the address of a fixture member, so TearDown has to take it back before
    // the fixture dies.
    RolesPorts::SetSettings(&quality);


    att = LoadedMonster({0, 0, 0}, 11);
    target = LoadedMonster({0, 0, 6}, 12);
  }
  // The settings pointer and the log sink both refer to this fixture and are let go first. The
  // files go last, once the world that reads them is down.
  void TearDown() override {
    RolesPorts::SetSettings(nullptr);
    engine::SetLogSink({});
    RoleWorld::TearDown();
    std::filesystem::remove_all(root);
  }

  // A template bundled under its resource path and listed in the resource index.
  void Template(const std::string& path, const TemplateBuilder& b) {
    // The bundle file is named by the lower-cased path, while the asset inside it and the index
    // row keep the path as the test wrote it.
    const std::string file = resource_path::WithBytesExtension(engine::ToLowerInvariant(path));
    const std::string text = b.ToText();
    const std::filesystem::path where = root / "package" / file;
    std::filesystem::create_directories(where.parent_path());
    std::string error;
    ASSERT_TRUE(engine::BundleWriter(file).AddAsset(path, {text.begin(), text.end()}).WriteFile(where.string(), error))
        << error;
    index.push_back(std::to_string(index.size() + 1) + "\t" + path + "\t" + file);
    // The index is rebuilt from all rows gathered so far, so templates added earlier stay listed.
    // This local string hides the member table of the same name, which holds the actions.
    std::string table = "ID\tPath\tAssetBundlePath\r\n";
    for (const std::string& r : index) table += r + "\r\n";
    ResourceConfig::New()->LoadConfig(table);
  }
  void Rows(const std::string& rows) {
    table = NewConfigInstance<SkillActionConfig>();
    table->LoadConfig(std::string(kTitles) + rows);
  }
  RoleObject* LoadedMonster(Vector3 at, uint32_t id) {
    RoleObject* ro = Monster(at);
    ro->UserId = id;
    LoadNow(ro);
    return ro;
  }
  // The cast is to a reference, so a role with another kind of player throws std::bad_cast here
  // instead of passing on a null pointer.
  static SkillActionPlayer& PlayerOf(RoleObject* ro) { return dynamic_cast<SkillActionPlayer&>(*ro->ActionPlayer); }
  SkillAction* Play(int row, Time timing, RoleObject* on, Vector3 at = {0, 0, 0}, int buffs = 0) {
    return PlayerOf(att).PlayAction(table->GetTab(row), timing, on, at, 0, buffs, true);
  }
  // Frames until the resource manager has nothing left to load.
  void Settle() {
    // The limit of 50 frames keeps a load that never finishes from hanging the test; the loop then
    // ends without reporting it.
    for (int i = 0; i < 50 && resources->IsWorking(); ++i) Step();
  }
  // The pooled instance the first PlayEffect event of the action accepted.
  static GameObject* Accepted(SkillAction* action) {
    // Only the first PlayEffect event counts: if it holds no instance the answer is null, even if
    // a later event has one.
    for (const auto& e : action->Events)
      if (auto* fx = dynamic_cast<SkillActionEventPlayEffect*>(e.get())) return fx->go.get();
    return nullptr;
  }
  int Uses(const std::string& path) const {
    auto it = effects->EffectCountDic.find(engine::ToLowerInvariant(path));
    return it == effects->EffectCountDic.end() ? 0 : it->second;
  }
  std::vector<GameObject*> Pooled(const std::string& path) const {
    std::vector<GameObject*> out;
    auto it = effects->EffectPool.find(engine::ToLowerInvariant(path));
    if (it != effects->EffectPool.end())
      for (const auto& ref : it->second)
        if (ref.get()) out.push_back(ref.get());
    return out;
  }
  // Past the pool's close delay and its next tick: every instance given back is counted off.
  void PastTheCloseDelay() {
    // A close delay can run out just after a tick, so one interval may pass before the next tick
    // sees it; the second interval is margin.
    const float until = engine::Time::time() + EffectManager::kCloseDelay + 2 * EffectManager::kTickInterval;
    while (engine::Time::time() < until) player.Step(0.25);
  }
  // Puts one instance of the path in the pool, idle, so that the next request is answered in it.
  void Warm(const std::string& path) {
    // This replaces the loaded table, so a test must load its own rows after warming. The final
    // check wants exactly one instance, so the path must not have been pooled before.
    Rows(ActionRow(90, 0.02f, {Event(kPlayEffect, Time::SkillUse, path, 0, {{"position", "", ""}})}));
    Play(90, Time::SkillUse, nullptr);
    PlayerOf(att).Update();
    Settle();
    Step(2);
    ASSERT_EQ(Pooled(path).size(), 1u);
  }

  std::filesystem::path root;
  std::vector<std::string> index;
  ResourceManager* resources = nullptr;
  EffectManager* effects = nullptr;
  Quality quality;
  std::shared_ptr<SkillActionConfig> table;
  RoleObject* att = nullptr;
  RoleObject* target = nullptr;
  std::vector<std::string> errors;
};

}  // namespace fxevents

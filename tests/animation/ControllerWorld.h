/*
 * Prepares a role world in which an animation controller can be driven without real asset files.
 * SetUp registers clips, sounds, the player description and the state table, LoadedPlayer then
 * creates the role and steps the world until it is loaded, and the remaining helpers read back the
 * controller's state, its clips, the last one-shot sound and the logged errors. Tests need
 * LoadedPlayer before those readers, since they follow the role's controller and player.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/AnimationController.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateConfig.h"
#include "animation/ClipFixtures.h"
#include "core/LogManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "roles/RoleTestWorld.h"

namespace animtest {

// A scene role world with the players' animation-state table and a player description "player.txt"
// whose skeleton has "Bip001" and "chest" (its mix bone) and whose clips are all body clips:
// 1 s loops unless named otherwise ("jump" 0.7 s, "attack" 2.5 s, "changebattle" 0.5 s), and the
// sounds "start", "enter" and "delayed".
class ControllerWorld : public roletest::RoleWorld {
 protected:
  // Rows by number; the columns of every row are found by name.
  static constexpr const char* kTitles =
      "ID\tAnimType\tAnimBody\tDefaultAnimBody\tAnimUp\tSpeedTypeBody\tSpeedTypeUp\tWrapModeBody\tWrapMode\t"
      "AnimLayer\tMove\tMoveMix\tStopMove\tAnim\tAnimMix\tChangeBattle\tJump\tUpdateEnd\tUpdateLock\t"
      "StartAudio\tEnterAudio\tStartDelayAudio";

  void SetUp() override {
    // The base class goes first, because the lines below fill its res and config.
    RoleWorld::SetUp();
    const std::vector<std::pair<std::string, float>> clips = {
        {"normalstand", 1}, {"normalrun", 1}, {"walk", 1}, {"run", 1},    {"left", 1},     {"right", 1},
        {"back", 1},        {"jump", 0.7f},   {"die", 1},  {"attack", 2.5f}, {"changebattle", 0.5f}, {"relax", 1}};
    std::vector<std::string> names, paths;
    for (const auto& [name, length] : clips) {
      const std::string path = name + ".clip";
      // Every clip has 31 frames whatever its length, so only the time per frame differs: 1/30 s
      // for a 1 s clip.
      res.assets[path] = Ready(PoseClip({"Bip001", "chest"}, {0, 1, 0}, true, 31, length), path);
      names.push_back(name);
      paths.push_back(path);
    }
    // Names and paths are joined in the same order, so the nth name belongs to the nth path; the
    // two audio lists below pair up the same way.
    auto tab = roletest::Description(roletest::Columns(
        {"player", "hero_bone.prefab", "root", Joined(names), Joined(paths), "body.txt|head.txt"}));
    tab->MixBone = "chest";
    tab->AudioNameList = std::vector<std::string>{"start", "enter", "delayed"};
    tab->AudioPathList = std::vector<std::string>{"start.wav", "enter.wav", "delayed.wav"};
    for (const char* sound : {"start.wav", "enter.wav", "delayed.wav"})
      res.assets[sound] = engine::Object::New<engine::AudioClip>(engine::AudioHeader{1, 1000, 2000});
    // Both hold the same object, so a change a test makes through description also shows in the
    // entry for "player.txt".
    description = tab;
    config.roles["player.txt"] = tab;
    // Cells match kTitles by position, so an empty cell still needs its tab. In row 1, Move reads
    // 2 and Anim, AnimMix, ChangeBattle and Jump read 4 to 7, all of them IDs in this table.
    LoadTable({
        "1\t1\tnormalstand\t\t\t1\t\t2\t\t\t2\t\t\t4\t5\t6\t7\t\t\t\t\t",
        "2\t1\tnormalrun\t\t\t4\t\t2\t\t\t\t\t1\t4\t5\t\t\t\t\t\t\t",
        "4\t2\tnormalstand\t\tanim\t1\t2\t2\t3\t3\t2\t5\t1\t4\t5\t\t\t\t\t\t\t",
        "5\t3\tnormalstand\t\tanim\t1\t2\t2\t3\t3\t\t\t1\t4\t5\t\t\t\t\tstart\tenter\tdelayed",
        "6\t2\tnormalstand\t\tchangebattle\t1\t1\t2\t1\t2\t\t\t\t\t\t\t\t0\t\t\t\t",
        "7\t1\tjump\t\t\t3\t\t1\t\t\t\t\t\t\t\t\t\t1\t\t\t\t",
        "8\t1\trun\t\t\t1\t\t2\t\t\t\t\t1\t\t\t\t\t\t1\t\t\t",
    });
  }

  static std::string Joined(const std::vector<std::string>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "|" : "") + list[i];
    return out;
  }
  // Makes the table of these rows the current one.
  static std::shared_ptr<AnimationStateConfig> LoadTable(const std::vector<std::string>& rows) {
    std::string text = kTitles;
    for (const std::string& row : rows) text += "\r\n" + row;
    auto table = NewConfigInstance<AnimationStateConfig>();
    table->LoadConfig(text);
    return table;
  }

  // The main player, loaded.
  RoleObject* LoadedPlayer() {
    RoleObject* ro = RoleObject::CreatePlayer("player.txt", 0, nullptr, true);
    Step(2);
    // Fatal gtest assertions need a function returning void, so this one is non-fatal and the role
    // is returned even when loading has not finished.
    EXPECT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
    return ro;
  }
  static AnimationController* Controller(RoleObject* ro) {
    // The cast gives null for a controller of another type, and Row, State and CurrentState calls
    // need a real one.
    return dynamic_cast<AnimationController*>(ro->AnimationController.get());
  }
  static int32_t Row(RoleObject* ro) {
    const auto* s = Controller(ro)->CurrentState();
    // 0 stands for no current state; the rows in SetUp start at 1.
    return s ? s->RowId() : 0;
  }
  static const AnimationController::AnimationState* State(RoleObject* ro) {
    return dynamic_cast<const AnimationController::AnimationState*>(Controller(ro)->CurrentState());
  }
  static AnimationStateEx* Clip(RoleObject* ro, const std::string& name) { return (*ro->AnimationPlayer())[name]; }
  // The sound the role's one-shot source plays last, or "".
  std::string OneShot(RoleObject* ro) {
    const engine::AudioSource* s = ro->AudioPlayerOneShot.get();
    if (!s || !s->clip()) return "";
    // The source knows only its clip, so the name is found by comparing pointers; "?" marks a clip
    // that the role does not list.
    for (const auto& [name, clip] : ro->AudioClips)
      if (clip.get() == s->clip()) return name;
    return "?";
  }
  static bool Logged(const std::string& part) {
    for (const std::string& text : LogManager::ErrorData())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<BaseObjectTab> description;
};

}  // namespace animtest

/*
 * Gives the scene's camera and head-name interfaces default bodies that write a line of text
 * instead of acting. Each body builds a string from the class and method name, adds some of its
 * arguments and hands it to ScenePending::Note, which appends it to one list held in the current
 * engine's services. Arguments are separated by spaces and the coordinates of a point by commas.
 * The interfaces share that list, so it shows the order of calls across camera and head names.
 */
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberFormat.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"

namespace {

// Being in an unnamed namespace, this is a different type from the Slots of ScenePorts.cpp, though
// both are fetched from the services by type.
struct Slots {
  std::vector<std::string> calls;
};

// Looks the record up on each call rather than caching it, so the notes follow whichever engine is
// current.
Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

// The engine's slot of one stand-in.
template <class I>
engine::ServiceSlot<I>& SlotOf() {
  return engine::Services::Current().Get<engine::ServiceSlot<I>>();
}

}  // namespace

void ISceneCamera::Set3DCameraAngle(bool force3DAngle) {
  ScenePending::Note(force3DAngle ? "CameraManager.Set3DCameraAngle true" : "CameraManager.Set3DCameraAngle false");
}
// Only angle and speed are written; calls that differ in state alone leave the same text.
void ISceneCamera::SetCameraLockPlayerDirect(bool state, float angle, float speed) {
  (void)state;
  ScenePending::Note("CameraManager.SetCameraLockPlayerDirect " + engine::FormatGeneral(angle) + " " +
                     engine::FormatGeneral(speed));
}
void ISceneCamera::SetAutoPathRotate(bool on) {
  ScenePending::Note(on ? "CameraManager.SetAutoPathRotate true" : "CameraManager.SetAutoPathRotate false");
}

// The note holds the position alone, so the rotation cannot be checked from the record.
void ISceneCamera::SetCameraRotation(engine::Vector3 position, engine::Quaternion rotation) {
  (void)rotation;
  ScenePending::Note("CameraManager.SetCameraRotation " + engine::FormatGeneral(position.x) + "," +
                     engine::FormatGeneral(position.y) + "," + engine::FormatGeneral(position.z));
}

// Of the six arguments, the target point and the move time are noted; the look-at point and the
// other three times are dropped.
void ISceneCamera::SetMoveMsg(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime,
                              float stayTime, float revertTime) {
  (void)lookAt, (void)lookTime, (void)stayTime, (void)revertTime;
  ScenePending::Note("CameraTrans.SetMoveMsg " + engine::FormatGeneral(moveTarget.x) + "," +
                     engine::FormatGeneral(moveTarget.y) + "," + engine::FormatGeneral(moveTarget.z) + " " +
                     engine::FormatGeneral(moveTime));
}

// The head-name methods ignore the component they get, so a note tells what was asked but not for
// which role. A null headName is harmless here, since it is not read.
void ISceneHud::ChangeName(engine::Component* headName) {
  (void)headName;
  ScenePending::Note("HeadName.ChangeName");
}

void ISceneHud::SetMilitaryRankIconPath(engine::Component* headName, const std::string& path) {
  (void)headName;
  ScenePending::Note("HeadName.SetMilitaryRankIconPath " + path);
}
void ISceneHud::SetTeamMark(engine::Component* headName, const std::string& mark) {
  (void)headName;
  ScenePending::Note("HeadName.SetTeamMark " + mark);
}
// The style is noted as a number; updateState is left out.
void ISceneHud::RefreshNPCNameFont(engine::Component* headName, int32_t style, bool updateState) {
  (void)headName;
  (void)updateState;
  ScenePending::Note("HeadName.RefreshNPCNameFont " + std::to_string(style));
}
// The note uses the name IsNeedInScreen, not the method's own name, so search the record for that.
void ISceneHud::SetNeedInScreen(engine::Component* headName, bool mustIn) {
  (void)headName;
  ScenePending::Note(mustIn ? "HeadName.IsNeedInScreen true" : "HeadName.IsNeedInScreen false");
}

void ISceneHud::SetRangeVisible(engine::Component* headName, bool show) {
  (void)headName;
  ScenePending::Note(show ? "HeadName.SetRangeVisible true" : "HeadName.SetRangeVisible false");
}
void ISceneHud::ShowHitName(engine::Component* headName) {
  (void)headName;
  ScenePending::Note("HeadName.ShowHitName");
}

void ISceneHud::SetShowCombo(engine::Component* headName, bool show) {
  (void)headName;
  ScenePending::Note(show ? "HeadName.SetShowCombo true" : "HeadName.SetShowCombo false");
}

// Only the text is kept, at the end of the line, so it may itself contain spaces; the duration is
// dropped.
void ISceneHud::ShowBubbleTextEmotion(engine::Component* headName, const std::string& text, float seconds) {
  (void)headName;
  (void)seconds;
  ScenePending::Note("HeadName.ShowBubbleTextEmotion " + text);
}

void ISceneHud::HideBubbleTextEmotion(engine::Component* headName) {
  (void)headName;
  ScenePending::Note("HeadName.HideBubbleTextEmotion");
}

// The time goes through std::to_string, not FormatGeneral, and so has six decimals: 2.5 with type
// 3 gives "BubbleTime.SetTimeValue 2.500000 3".
void ISceneHud::AddBubbleTime(engine::GameObject& roleObject, engine::Component* headName, float timeValue,
                              int32_t changeType) {
  (void)roleObject;
  (void)headName;
  ScenePending::Note("BubbleTime.SetTimeValue " + std::to_string(timeValue) + " " + std::to_string(changeType));
}

void ISceneHud::SetShowHp(engine::Component* headName, bool show) {
  (void)headName;
  ScenePending::Note(show ? "HeadName.SetShowHp true" : "HeadName.SetShowHp false");
}
void ISceneHud::SetRelation(engine::Component* headName) {
  (void)headName;
  ScenePending::Note("HeadName.SetRelation");
}
void ISceneHud::SetTeamMember(engine::Component* headName, bool team) {
  (void)headName;
  ScenePending::Note(team ? "HeadName.SetTeamMember true" : "HeadName.SetTeamMember false");
}
void ISceneHud::SetGuildMember(engine::Component* headName, bool guild) {
  (void)headName;
  ScenePending::Note(guild ? "HeadName.SetGuildMember true" : "HeadName.SetGuildMember false");
}
void ISceneHud::SetDirty(engine::Component* headName) {
  (void)headName;
  ScenePending::Note("HeadName.SetDirty");
}
void ISceneHud::SetShowAllPlayerHeadName(bool show) {
  ScenePending::Note(show ? "HeadName.ShowAllPlayerHeadName true" : "HeadName.ShowAllPlayerHeadName false");
}

// Hands out the live list, not a copy: clearing it clears the record, and later notes show up in
// it.
std::vector<std::string>& ScenePending::Calls() { return Pending().calls; }
// The text is copied into the list, so callers may pass a temporary string. At 4096 entries the
// oldest 2048 go before the new one is added, which leaves 2049. Positions in the list therefore
// shift, and iterators or indexes must not be held across a call.
void ScenePending::Note(std::string_view call) {
  std::vector<std::string>& calls = Pending().calls;
  // A long run keeps only the recent calls.
  if (calls.size() >= 4096) calls.erase(calls.begin(), calls.begin() + 2048);
  calls.emplace_back(call);
}

/*
 * Records key presses, releases and modifier state and turns them into script callbacks.
 * UpdatePCInput compares the engine's keys with the recorded lists and feeds SetKeyDown and
 * SetKeyUp; KeyHandle then dispatches the presses, advances the long presses and empties the
 * per-frame lists. Text messages reach the same two setters through QwGameAssistantInput, so both
 * sources pass the same filters. Press and release queries hold until KeyHandle ends, while keySet
 * and subKeyDown last across frames. Callbacks may change the registries while they run, so the
 * dispatch works by index, on copies or on shared entries.
 */
#include "control/KeyboardMsg.h"

#include <algorithm>
#include <exception>

#include "core/LogManager.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/text/NumberParse.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UIInput.h"
#include "ui/UIManager.h"

namespace {

bool Holds(const std::vector<int32_t>& list, int32_t key) { return std::find(list.begin(), list.end(), key) != list.end(); }
// Keeps the lists free of duplicates, so a key recorded twice before KeyHandle is dispatched once
// and one std::erase removes it fully.
void AddOnce(std::vector<int32_t>& list, int32_t key) {
  if (!Holds(list, key)) list.push_back(key);
}

// Keys reach the state only while the main player has its controller.
bool HasMainPlayerController() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  return main && main->MainPlayerController;
}

// A script callback that fails is reported; the dispatch goes on.
template <class D, class... A>
void Invoke(const D& action, const char* what, A... args) {
  // An empty delegate is a normal case: the input hook stays empty until a script sets it, and
  // ClearInputHook empties it again.
  if (!action) return;
  try {
    action(args...);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("KeyboardMsg ") + what + ": " + e.what());
  }
}

// Returns the piece at a zero-based index as a view into `text`, so the result lives no longer
// than that text. With '|' and index 2, "a|b|-3" gives "-3"; an index past the last piece gives an
// empty view.
std::string_view Piece(std::string_view text, char sep, int index) {
  for (int i = 0; i < index; ++i) {
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos) return {};
    text.remove_prefix(at + 1);
  }
  return text.substr(0, text.find(sep));
}
// One more than the number of separators, so an empty text still counts as one piece.
int Pieces(std::string_view text, char sep) { return static_cast<int>(std::count(text.begin(), text.end(), sep)) + 1; }

}  // namespace

KeyboardMsg::KeyboardMsg() {
  // Lists of a few keys; the capacity keeps a frame's presses from allocating.
  keySet.reserve(32);
  keyDown.reserve(32);
  keyUp.reserve(32);
  longPressUpdate.reserve(16);
}

const std::shared_ptr<KeyboardMsg>& KeyboardMsg::Instance() {
  // The slot belongs to the running engine, so each engine run makes its own object instead of
  // inheriting held keys and callbacks from an earlier one.
  std::shared_ptr<KeyboardMsg>& k = instance.value();
  if (!k) k = std::make_shared<KeyboardMsg>();
  return k;
}

// Forgets the key state but keeps the registered callbacks. Long presses in longPressUpdate are
// not touched here; the next LongPressStep finds their keys no longer held and ends them.
void KeyboardMsg::Cleanup() {
  keySet.clear();
  keyDown.clear();
  keyUp.clear();
  subKeyDown.fill(false);
}

void KeyboardMsg::SetPlayerKey(int32_t ctlkey, int32_t key) {
  // Slots run from 0 to 4; Num is the count and is rejected like any other index outside the
  // array. The key code itself is stored unchecked.
  if (ctlkey >= 0 && ctlkey < static_cast<int32_t>(PlayerCtlKey::Num)) playerKey[static_cast<std::size_t>(ctlkey)] = key;
}

bool KeyboardMsg::CheckPlayerKey(int32_t slot) const {
  // The shortcut switch comes first, so closed shortcuts also silence the movement slots for held
  // and newly pressed keys.
  if (shortcutsClose || slot < 0 || slot >= static_cast<int32_t>(PlayerCtlKey::Num)) return false;
  return GetKey(playerKey[static_cast<std::size_t>(slot)]);
}

bool KeyboardMsg::GetPlayerKeyDown(int32_t slot) const {
  if (shortcutsClose || slot < 0 || slot >= static_cast<int32_t>(PlayerCtlKey::Num)) return false;
  return GetKeyDown(playerKey[static_cast<std::size_t>(slot)]);
}

bool KeyboardMsg::GetPlayerKeyUp(int32_t slot) const {
  // Unlike the two queries above, this one ignores shortcutsClose, so a release is still reported
  // after the shortcuts were closed during a press.
  if (slot < 0 || slot >= static_cast<int32_t>(PlayerCtlKey::Num)) return false;
  return GetKeyUp(playerKey[static_cast<std::size_t>(slot)]);
}

// The left and right codes of a modifier share one group, and the group value is the index into
// subKeyDown. Both 305 and 306 give Control, which is index 2.
SubKey KeyboardMsg::GroupOf(int32_t key) {
  switch (key) {
    case 303:
    case 304: return SubKey::Shift;
    case 305:
    case 306: return SubKey::Control;
    case 307:
    case 308: return SubKey::Alt;
    default: return SubKey::Invaild;
  }
}

bool KeyboardMsg::IsSubKey(int32_t key) { return GroupOf(key) != SubKey::Invaild; }

bool KeyboardMsg::IsSubKeyDown() const { return subKeyDown[0] || subKeyDown[1] || subKeyDown[2]; }

bool KeyboardMsg::IsSubKeyDown(int32_t key) const {
  const SubKey g = GroupOf(key);
  // The Invaild test must come first: its value is -1 and would index far outside the array.
  return g != SubKey::Invaild && subKeyDown[static_cast<std::size_t>(g)];
}

void KeyboardMsg::SetKeyDown(int32_t key) {
  // The hook runs before the filters, so it also sees keys pressed without a main player or while
  // a text field is selected.
  Invoke(inputHookAction, "input hook", key);
  // While a text field has the selection, typed keys must not trigger shortcuts or movement.
  if (!HasMainPlayerController() || toolkit::UIInput::selection()) return;
  // Modifiers live only in subKeyDown. They never enter the key lists here, so GetKey does not
  // report them and they start no callback of their own.
  if (const SubKey g = GroupOf(key); g != SubKey::Invaild) {
    subKeyDown[static_cast<std::size_t>(g)] = true;
    return;
  }
  AddOnce(keySet, key);
  AddOnce(keyDown, key);
  // A new press withdraws a release of the same key recorded earlier in the frame.
  std::erase(keyUp, key);
}

void KeyboardMsg::SetKeyUp(int32_t key) {
  // There is no text field test here, unlike in SetKeyDown: a key held when a field gets the
  // selection must still be released, or it would stay in keySet.
  if (!HasMainPlayerController()) return;
  if (const SubKey g = GroupOf(key); g != SubKey::Invaild) {
    subKeyDown[static_cast<std::size_t>(g)] = false;
    return;
  }
  std::erase(keySet, key);
  // A key pressed and released before KeyHandle runs leaves only its release, so its callback does
  // not fire.
  std::erase(keyDown, key);
  AddOnce(keyUp, key);
}

bool KeyboardMsg::GetKeyDown(int32_t key) const { return Holds(keyDown, key); }
bool KeyboardMsg::GetKeyUp(int32_t key) const { return Holds(keyUp, key); }
bool KeyboardMsg::GetKey(int32_t key) const { return Holds(keySet, key); }

// Compares the exact subkey code, not its group: callbacks for 305 and 306 are two entries,
// although either Control code satisfies both when the key is dispatched.
int KeyboardMsg::FindKeyCallback(int32_t key, int32_t subkey) const {
  for (std::size_t i = 0; i < keyCallback.size(); ++i)
    if (keyCallback[i].key == key && keyCallback[i].subkey == subkey) return static_cast<int>(i);
  return -1;
}

int KeyboardMsg::FindLongPress(int32_t key, int32_t subkey) const {
  for (std::size_t i = 0; i < longPressCallback.size(); ++i)
    if (longPressCallback[i]->key == key && longPressCallback[i]->subkey == subkey) return static_cast<int>(i);
  return -1;
}

void KeyboardMsg::AddKeyCallback(int32_t key, int32_t subkey, bool bFullScreenKey, engine::Delegate<void()> action) {
  const int at = FindKeyCallback(key, subkey);
  // An existing pair is overwritten in place and keeps its position, which matters because
  // DispatchKey takes the first match. A new entry may move the whole vector, so no reference into
  // keyCallback may be held across a script call.
  KeyOperate& op = at >= 0 ? keyCallback[static_cast<std::size_t>(at)] : keyCallback.emplace_back();
  op.action = std::move(action);
  op.key = key;
  op.subkey = subkey;
  op.bFullScreenKey = bFullScreenKey;
}

void KeyboardMsg::RemoveKeyCallback(int32_t key, int32_t subkey) {
  if (const int at = FindKeyCallback(key, subkey); at >= 0) keyCallback.erase(keyCallback.begin() + at);
}

void KeyboardMsg::RemoveAllKeyCallback() { keyCallback.clear(); }

void KeyboardMsg::AddLongPressCallback(int32_t key, int32_t subkey, engine::Delegate<void(bool)> action) {
  const int at = FindLongPress(key, subkey);
  if (at >= 0) {
    // Only the action is replaced. If this entry is being held, its timer runs on and the new
    // action receives the remaining calls.
    longPressCallback[static_cast<std::size_t>(at)]->action = std::move(action);
    return;
  }
  auto op = std::make_shared<LongPressOperate>();
  op->action = std::move(action);
  op->key = key;
  op->subkey = subkey;
  longPressCallback.push_back(std::move(op));
}

void KeyboardMsg::EndLongPress(LongPressOperate& op) {
  // The state is reset before the call, so the callback finds an ended entry; `fired` keeps the
  // old value for the decision. A press released before the threshold ends silently.
  const bool fired = op.fPress;
  op.fTimer = 0;
  op.fPress = false;
  if (fired) Invoke(op.action, "long press", false);
}

void KeyboardMsg::RemoveLongPressCallback(int32_t key, int32_t subkey) {
  const int at = FindLongPress(key, subkey);
  if (at < 0) return;
  // This copy keeps the entry alive after both lists drop it. The call comes last, so a callback
  // that registers the same pair again creates a fresh entry.
  std::shared_ptr<LongPressOperate> op = longPressCallback[static_cast<std::size_t>(at)];
  longPressCallback.erase(longPressCallback.begin() + at);
  if (auto it = std::find(longPressUpdate.begin(), longPressUpdate.end(), op); it != longPressUpdate.end()) {
    longPressUpdate.erase(it);
    // A running press ends with its call, fired or not.
    op->fTimer = 0;
    op->fPress = false;
    Invoke(op->action, "long press", false);
  }
}

void KeyboardMsg::RemoveAllLongPressCallback() {
  // Running presses must end while their entries are still registered. Because the clear comes
  // afterwards, anything registered from inside those end calls is dropped too.
  LongPressReleaseAll();
  longPressCallback.clear();
}

void KeyboardMsg::LongPressReleaseAll() {
  // The callbacks may register again: the running list is taken first.
  std::vector<std::shared_ptr<LongPressOperate>> running;
  running.swap(longPressUpdate);
  for (const auto& op : running) {
    op->fTimer = 0;
    op->fPress = false;
    Invoke(op->action, "long press", false);
  }
  // If no callback started a new press, the emptied vector is swapped back to keep its reserved
  // capacity; otherwise the new list stays.
  if (longPressUpdate.empty()) {
    running.clear();
    longPressUpdate.swap(running);
  }
}

// Decides whether the held modifiers fit a callback. With Control held, a callback with subkey 305
// fits and one with -1 does not; with no modifier held it is the reverse. With Shift and Control
// held, callbacks of either group fit.
bool KeyboardMsg::Pairs(int32_t subkey) const {
  if (IsSubKeyDown()) return IsSubKeyDown(subkey);
  return !IsSubKey(subkey);
}

bool KeyboardMsg::FullScreenOpen() const {
  const UIManager* ui = UIManager::Instance.get();
  return ui && ui->IsOpenedFullScreen;
}

void KeyboardMsg::DispatchKey(int32_t key, bool fullScreen) {
  for (std::size_t i = 0; i < keyCallback.size(); ++i) {
    const KeyOperate& op = keyCallback[i];
    // An entry without an action is passed over instead of ending the search, so a later entry for
    // the same key can still fire.
    if (op.key != key || !op.action || (fullScreen && !op.bFullScreenKey) || !Pairs(op.subkey)) continue;
    // A copy: the callback may change the registry.
    const engine::Delegate<void()> action = op.action;
    Invoke(action, "key callback");
    // One press fires at most one key callback, the first that fits in registration order.
    break;
  }
  // An open full-screen panel only prevents new long presses from starting; those already running
  // go on in LongPressStep.
  if (fullScreen) return;
  for (const auto& op : longPressCallback) {
    if (op->key != key || !op->action || !Pairs(op->subkey)) continue;
    // A press already running is not added again, since a second entry would advance its shared
    // timer twice per frame.
    if (std::find(longPressUpdate.begin(), longPressUpdate.end(), op) == longPressUpdate.end()) longPressUpdate.push_back(op);
    break;
  }
}

void KeyboardMsg::LongPressStep() {
  const float dt = engine::Time::deltaTime();
  for (std::size_t i = 0; i < longPressUpdate.size();) {
    LongPressOperate* op = longPressUpdate[i].get();
    // A change of modifiers ends the press just as letting go of the key does.
    if (!GetKey(op->key) || !Pairs(op->subkey)) {
      // Held on while its callback runs, which may change the lists.
      std::shared_ptr<LongPressOperate> ending = longPressUpdate[i];
      longPressUpdate.erase(longPressUpdate.begin() + static_cast<std::ptrdiff_t>(i));
      // A press that ends before it fired starts from zero next time.
      EndLongPress(*ending);
      // The index stays, because the erase moved the next entry into this place.
      continue;
    }
    // After firing, the entry stays in the list untouched until its key is released, so the
    // callback gets `true` once per hold. With steps of 0.125 s the timer reads 0.125, 0.25 and
    // 0.375, and the third step fires.
    if (!op->fPress && op->fTimer < kLongPressTime) {
      op->fTimer += dt;
      if (op->fTimer >= kLongPressTime) {
        op->fPress = true;
        std::shared_ptr<LongPressOperate> firing = longPressUpdate[i];
        Invoke(firing->action, "long press", true);
        // Go on after this entry wherever the callback left it.
        auto it = std::find(longPressUpdate.begin(), longPressUpdate.end(), firing);
        // If the callback removed this entry, the following one has moved to the same index and
        // must not be skipped.
        i = it == longPressUpdate.end() ? i : static_cast<std::size_t>(it - longPressUpdate.begin()) + 1;
        continue;
      }
    }
    ++i;
  }
}

void KeyboardMsg::KeyHandle() {
  if (!shortcutsClose) {
    // Read once for the whole frame: a panel opened by one key's callback does not block the other
    // keys pressed in the same frame.
    const bool fullScreen = FullScreenOpen();
    // By index: a callback may record further presses.
    for (std::size_t i = 0; i < keyDown.size(); ++i) DispatchKey(keyDown[i], fullScreen);
    // Runs after the dispatch, so a press started above already counts this frame's time. While
    // shortcuts are closed this step is skipped, and running presses neither advance nor end.
    LongPressStep();
  }
  // Cleared even with shortcuts closed, or old presses would fire when they are opened again.
  keyDown.clear();
  keyUp.clear();
}

// A press needs the engine's key-down edge, but a release is found by comparing states, so it is
// caught up later if its own frame was missed. A key still held after Cleanup or LostFocus
// therefore stays unrecorded until it is pressed anew.
void KeyboardMsg::PollKey(int32_t code) {
  const auto key = static_cast<engine::KeyCode>(code);
  if (engine::Input::GetKeyDown(key)) {
    SetKeyDown(code);
  } else if (!engine::Input::GetKey(key) && ((IsSubKey(code) && IsSubKeyDown(code)) || GetKey(code))) {
    SetKeyUp(code);
  }
}

void KeyboardMsg::UpdatePCInput() {
  // The letter z (122) is not polled; neither are right shift, right control and the alt keys.
  for (int32_t code = 8; code <= 121; ++code) PollKey(code);
  for (int32_t code = 256; code <= 295; ++code) PollKey(code);
  PollKey(306);
  PollKey(304);
}

void KeyboardMsg::SetQwGameAssistantKeyValue(int32_t tv, int32_t key) {
  // Both numbers must lie in 0 to 511, because `tv` is the index here and AssistantKey later hands
  // the stored key on.
  if (key >= 0 && key < MAX_KEY && tv >= 0 && tv < MAX_KEY) qwGameAssistantKyeValue[static_cast<std::size_t>(tv)] = key;
}

// Searches the table backwards from key to code; if several codes map to one key, the lowest wins.
int32_t KeyboardMsg::GetQwKeyByKeycode(int32_t key) const {
  for (int32_t tv = 0; tv < MAX_KEY; ++tv)
    if (qwGameAssistantKyeValue[static_cast<std::size_t>(tv)] == key) return tv;
  return -1;
}

bool KeyboardMsg::IsQwGameAssistant() {
  // -1 means undecided; the first query settles it to 0, which scripts then see in the field.
  if (isIsQwGameAssistant == -1) isIsQwGameAssistant = 0;
  return isIsQwGameAssistant == 1;
}

void KeyboardMsg::CreateQwKeyboardOperation() {
  if (isIsQwGameAssistant == -1) isIsQwGameAssistant = 0;
}

int32_t KeyboardMsg::AssistantKey(std::string_view value) const {
  int32_t code = 0;
  // Text that is no number, a code outside the table and an entry without a key all give 0, which
  // the caller treats as nothing to do.
  if (!engine::TryParseInt32(value, code) || code < 0 || code >= MAX_KEY) return 0;
  const int32_t key = qwGameAssistantKyeValue[static_cast<std::size_t>(code)];
  return key < 1 ? 0 : key;
}

void KeyboardMsg::QwGameAssistantInput(const std::string& msg) {
  // Messages have the form word:value, such as "KEYDOWN:65"; text without a colon is ignored, as
  // is whatever follows a second colon.
  if (Pieces(msg, ':') < 2) return;
  const std::string_view word = Piece(msg, ':', 0);
  const std::string_view value = Piece(msg, ':', 1);
  if (word == "KEYDOWN") {
    if (const int32_t key = AssistantKey(value); key > 0) SetKeyDown(key);
  } else if (word == "KEYUP") {
    if (const int32_t key = AssistantKey(value); key > 0) SetKeyUp(key);
  } else if (word == "MOUSEWHEEL") {
    int32_t n = 0;
    // The wheel amount is the third piece of the value, and only its sign is kept:
    // "MOUSEWHEEL:a|b|-3" stores -1. An amount of 0 leaves the stored step as it was.
    if (Pieces(value, '|') < 3 || !engine::TryParseInt32(Piece(value, '|', 2), n)) return;
    if (n >= 1) mouseScollWhell = 1;
    else if (n < 0) mouseScollWhell = -1;
  }
}

int32_t KeyboardMsg::PopMouseScollWhell() {
  const int32_t v = mouseScollWhell;
  // Reading consumes the step, so one wheel message is not handled again next frame. Several
  // messages between two reads leave just the latest direction.
  mouseScollWhell = 0;
  return v;
}

void KeyboardMsg::LostFocus() {
  // Releases made while the window has no focus may not arrive, so held keys are dropped here.
  // Presses and releases already recorded for this frame stay for KeyHandle.
  keySet.clear();
  subKeyDown.fill(false);
}

// The strings are the names scripts use, so their spelling is part of the interface and must stay
// in step with the scripts.
void ReflectKeyboardMsg() {
  using K = KeyboardMsg;
  using engine::LuaRead;
  using engine::LuaWrite;
  engine::ReflectEnum<PlayerCtlKey>("PlayerCtlKey", {{"MoveUp", PlayerCtlKey::MoveUp},
                                                     {"MoveDown", PlayerCtlKey::MoveDown},
                                                     {"MoveLeft", PlayerCtlKey::MoveLeft},
                                                     {"MoveRight", PlayerCtlKey::MoveRight},
                                                     {"Jump", PlayerCtlKey::Jump},
                                                     {"Num", PlayerCtlKey::Num}});
  engine::ReflectEnum<SubKey>("SubKey", {{"Invaild", SubKey::Invaild},
                                         {"Shift", SubKey::Shift},
                                         {"Alt", SubKey::Alt},
                                         {"Control", SubKey::Control},
                                         {"Num", SubKey::Num}});
  // The two IsSubKeyDown overloads go through lambdas, since a plain member pointer would be
  // ambiguous. Fields are registered with LuaRead alone; scripts change them through methods such
  // as ShortcutsClose and PopMouseScollWhell.
  engine::Reflect<K>()
      .StaticProp("Instance", [] { return K::Instance(); })
      .StaticProp("MAX_KEY", [] { return K::MAX_KEY; })
      .Method("Cleanup", &K::Cleanup)
      .Method("SetPlayerKey", &K::SetPlayerKey)
      .Method("CheckPlayerKey", &K::CheckPlayerKey)
      .Method("GetPlayerKeyDown", &K::GetPlayerKeyDown)
      .Method("GetPlayerKeyUp", &K::GetPlayerKeyUp)
      .Method("SetKeyDown", &K::SetKeyDown)
      .Method("SetKeyUp", &K::SetKeyUp)
      .Method("GetKeyDown", &K::GetKeyDown)
      .Method("GetKeyUp", &K::GetKeyUp)
      .Method("GetKey", &K::GetKey)
      .Method("AddKeyCallback", &K::AddKeyCallback)
      .Method("RemoveKeyCallback", &K::RemoveKeyCallback)
      .Method("RemoveAllKeyCallback", &K::RemoveAllKeyCallback)
      .Method("AddLongPressCallback", &K::AddLongPressCallback)
      .Method("RemoveLongPressCallback", &K::RemoveLongPressCallback)
      .Method("RemoveAllLongPressCallback", &K::RemoveAllLongPressCallback)
      .Method("LongPressReleaseAll", &K::LongPressReleaseAll)
      .Method("KeyHandle", &K::KeyHandle)
      .Method("IsSubKeyDown", [](K& k) { return k.IsSubKeyDown(); })
      .Method("IsSubKeyDown", [](K& k, int32_t key) { return k.IsSubKeyDown(key); })
      .Method("IsSubKey", [](K&, int32_t key) { return K::IsSubKey(key); })
      .Method("UpdatePCInput", &K::UpdatePCInput)
      .Method("ShortcutsClose", &K::ShortcutsClose)
      .Method("SetInputHook", &K::SetInputHook)
      .Method("ClearInputHook", &K::ClearInputHook)
      .Method("SetQwGameAssistantKeyValue", &K::SetQwGameAssistantKeyValue)
      .Method("GetQwKeyByKeycode", &K::GetQwKeyByKeycode)
      .Method("IsQwKeyboad", &K::IsQwKeyboad)
      .Method("IsQwGameAssistant", &K::IsQwGameAssistant)
      .Method("CreateQwKeyboardOperation", &K::CreateQwKeyboardOperation)
      .Method("QwGameAssistantInput", &K::QwGameAssistantInput)
      .Method("PopMouseScollWhell", &K::PopMouseScollWhell)
      .Method("LostFocus", &K::LostFocus)
      .Field("shortcutsClose", &K::shortcutsClose, LuaRead)
      .Field("mouseScollWhell", &K::mouseScollWhell, LuaRead)
      .Field("isIsQwGameAssistant", &K::isIsQwGameAssistant, LuaRead);
}

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Delegate.h"
#include "engine/core/Services.h"

// A movement key slot.
enum class PlayerCtlKey : int32_t { MoveUp = 0, MoveDown = 1, MoveLeft = 2, MoveRight = 3, Jump = 4, Num = 5 };

// A modifier group.
enum class SubKey : int32_t { Invaild = -1, Shift = 0, Alt = 1, Control = 2, Num = 3 };

// One key callback of the scripts.
struct KeyOperate {
  engine::Delegate<void()> action;
  int32_t key = -1;
  int32_t subkey = -1;  // a modifier code, or any other value for a callback without modifier
  bool bFullScreenKey = false;  // may fire while a full-screen panel is open
};

// One long-press callback: `action(true)` when the press has lasted 0.3 s, `action(false)` when
// a press that fired ends.
struct LongPressOperate {
  engine::Delegate<void(bool)> action;
  int32_t key = -1;
  int32_t subkey = -1;
  float fTimer = 0;     // seconds held
  bool fPress = false;  // fired and not yet ended
};

// The keyboard state and key-callback dispatcher: keys held, pressed and released in this frame,
// the three modifier groups, five movement key slots, the scripts' key and long-press callbacks
// and the text channel of the publisher's PC assistant. The scripts poll (`UpdatePCInput`) and
// dispatch (`KeyHandle`) once a frame; presses and releases are read between the two.
class KeyboardMsg {
  MM_SHARED(KeyboardMsg)
 public:
  static constexpr int32_t MAX_KEY = 512;
  // A press held this long is a long press.
  static constexpr float kLongPressTime = 0.3f;

  KeyboardMsg();

  // The single instance of the run, made on first use.
  static const std::shared_ptr<KeyboardMsg>& Instance();

  void Cleanup();
  void SetPlayerKey(int32_t ctlkey, int32_t key);
  bool CheckPlayerKey(int32_t slot) const;
  bool GetPlayerKeyDown(int32_t slot) const;
  bool GetPlayerKeyUp(int32_t slot) const;
  void SetKeyDown(int32_t key);
  void SetKeyUp(int32_t key);
  bool GetKeyDown(int32_t key) const;
  bool GetKeyUp(int32_t key) const;
  bool GetKey(int32_t key) const;
  void AddKeyCallback(int32_t key, int32_t subkey, bool bFullScreenKey, engine::Delegate<void()> action);
  void RemoveKeyCallback(int32_t key, int32_t subkey);
  void RemoveAllKeyCallback();
  void AddLongPressCallback(int32_t key, int32_t subkey, engine::Delegate<void(bool)> action);
  void RemoveLongPressCallback(int32_t key, int32_t subkey);
  void RemoveAllLongPressCallback();
  void LongPressReleaseAll();
  void KeyHandle();
  bool IsSubKeyDown() const;
  bool IsSubKeyDown(int32_t key) const;
  static bool IsSubKey(int32_t key);
  void UpdatePCInput();
  void ShortcutsClose(bool close) { shortcutsClose = close; }
  void SetInputHook(engine::Delegate<void(int32_t)> action) { inputHookAction = std::move(action); }
  void ClearInputHook() { inputHookAction = nullptr; }
  void SetQwGameAssistantKeyValue(int32_t tv, int32_t key);
  int32_t GetQwKeyByKeycode(int32_t key) const;
  bool IsQwKeyboad() const { return false; }
  bool IsQwGameAssistant();
  void CreateQwKeyboardOperation();
  void QwGameAssistantInput(const std::string& msg);
  int32_t PopMouseScollWhell();
  void LostFocus();

  // The group of a modifier code, Invaild for other codes.
  static SubKey GroupOf(int32_t key);

  // Entries are shared so that a running long press stays the same entry whatever is removed
  // around it.
  std::vector<KeyOperate> keyCallback;
  std::vector<std::shared_ptr<LongPressOperate>> longPressCallback;
  std::vector<std::shared_ptr<LongPressOperate>> longPressUpdate;
  std::array<int32_t, 5> playerKey{119, 115, 97, 100, 32};
  std::vector<int32_t> keySet;
  std::vector<int32_t> keyDown;
  std::vector<int32_t> keyUp;
  std::array<bool, 3> subKeyDown{};
  int32_t mouseScollWhell = 0;
  bool shortcutsClose = false;
  engine::Delegate<void(int32_t)> inputHookAction;
  std::array<int32_t, MAX_KEY> qwGameAssistantKyeValue{};
  int32_t isIsQwGameAssistant = -1;

 private:
  int FindKeyCallback(int32_t key, int32_t subkey) const;
  int FindLongPress(int32_t key, int32_t subkey) const;
  bool Pairs(int32_t subkey) const;
  bool FullScreenOpen() const;
  void DispatchKey(int32_t key, bool fullScreen);
  void LongPressStep();
  void EndLongPress(LongPressOperate& op);
  void PollKey(int32_t code);
  // The key code an assistant code stands for, 0 for none.
  int32_t AssistantKey(std::string_view value) const;

  static inline engine::PerEngine<std::shared_ptr<KeyboardMsg>> instance;
};

void ReflectKeyboardMsg();

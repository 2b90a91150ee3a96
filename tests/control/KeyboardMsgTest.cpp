// The keyboard state: polling, movement slots, key callbacks with modifiers and full-screen
// panels, long presses on the frame clock, the input hook and the PC assistant's texts.
#include "ControlTestWorld.h"

#include "control/KeyboardMsg.h"
#include "engine/input/KeyCode.h"
#include "toolkit/UIInput.h"

using namespace controltest;

namespace {

// The codes are the character values of the lower-case letters and the space; Key casts them to
// the engine's KeyCode.
constexpr int32_t kS = 115, kW = 119, kSpace = 32;

// Keys reach the state in two ways: Key feeds the engine and KeyFrame polls it, while SetKeyDown
// and SetKeyUp write the state directly and need only KeyHandle to dispatch.
class KeyboardMsgTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Without the main player's controller the state records no key at all, so each test would see
    // nothing pressed.
    MainPlayerWithController();
    keys = KeyboardMsg::Instance().get();
  }
  // One frame as the scripts drive it: poll, read, dispatch.
  void KeyFrame(float dt = 0.125f) {
    // The order matters: the frame makes the fed keys current, the poll copies them into the
    // state, and the dispatch fires the callbacks. The default 0.125 s is exact in binary, so
    // long-press times add up without rounding.
    Frame(dt);
    keys->UpdatePCInput();
    keys->KeyHandle();
  }
  void Key(int32_t code, bool down) { engine->inputFeed().Key(static_cast<engine::KeyCode>(code), down); }
  engine::Delegate<void()> Note(std::string text) {
    return [this, text] { fired.push_back(text); };
  }

  KeyboardMsg* keys = nullptr;
  std::vector<std::string> fired;
};

}  // namespace

TEST_F(KeyboardMsgTest, ModifiersPairWithTheirCallbacksAndAPlainCallbackWantsNone) {
  keys->AddKeyCallback(kS, -1, false, Note("s"));
  // The callback asks for 306, yet 305 fires it as well: the two count as one group. 304 lies
  // outside it and still keeps the plain callback from firing, as -1 wants no modifier held.
  keys->AddKeyCallback(kS, 306, false, Note("ctrl+s"));
  struct Case {
    int32_t modifier;  // 0: none
    const char* fires;
  } cases[] = {{0, "s"}, {305, "ctrl+s"}, {306, "ctrl+s"}, {304, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifier);
    fired.clear();
    if (c.modifier) keys->SetKeyDown(c.modifier);
    keys->SetKeyDown(kS);
    keys->KeyHandle();
    keys->SetKeyUp(kS);
    if (c.modifier) keys->SetKeyUp(c.modifier);
    // A dispatch with everything released, so that no key state carries over into the next case.
    keys->KeyHandle();
    EXPECT_EQ(fired.empty() ? "" : fired[0], std::string(c.fires));
    EXPECT_LE(fired.size(), 1u);
  }
  // Polling releases a modifier group the engine does not hold, whichever key set it.
  keys->SetKeyDown(305);
  // 305 was set by hand and never fed to the engine, so the poll finds its group not held and
  // drops it.
  keys->UpdatePCInput();
  EXPECT_FALSE(keys->IsSubKeyDown());
}

TEST_F(KeyboardMsgTest, AFullScreenPanelHoldsBackCallbacksNotMarkedForIt) {
  keys->AddKeyCallback(kS, -1, false, Note("plain"));
  keys->AddKeyCallback(100, -1, true, Note("full-screen key"));
  ui->IsOpenedFullScreen = true;
  for (int32_t code : {kS, 100}) keys->SetKeyDown(code);
  keys->KeyHandle();
  EXPECT_EQ(fired, std::vector<std::string>{"full-screen key"});
  // Updating an entry keeps its place and takes the new settings.
  keys->AddKeyCallback(kS, -1, true, Note("updated"));
  // The same key and modifier replace the settings in place; a removal and new insertion would
  // have moved the entry behind key 100.
  EXPECT_EQ(keys->keyCallback.front().key, kS);
  keys->SetKeyDown(kS);
  // The full-screen panel is still open, so only the new setting lets this callback through.
  keys->KeyHandle();
  EXPECT_EQ(fired.back(), "updated");
}

TEST_F(KeyboardMsgTest, ALongPressFiresInItsThirdEighthSecondFrameAndEndsOnRelease) {
  std::vector<std::string> calls;
  keys->AddLongPressCallback(kSpace, -1, [&](bool on) { calls.push_back(on ? "on" : "off"); });
  // Released in the second frame: nothing, and the next hold starts from zero.
  Key(kSpace, true);
  KeyFrame();
  // Two frames make 0.25 s, which is too short. The callback is due in the third, at 0.375 s.
  KeyFrame();
  Key(kSpace, false);
  KeyFrame();
  EXPECT_TRUE(calls.empty());
  // The release must clear the timer; with 0.25 s left over, the next hold would fire in its first
  // frame.
  EXPECT_EQ(keys->longPressCallback[0]->fTimer, 0);
  Key(kSpace, true);
  KeyFrame();
  KeyFrame();
  EXPECT_TRUE(calls.empty());
  KeyFrame();
  EXPECT_EQ(calls, std::vector<std::string>{"on"});
  KeyFrame();
  // Holding on does not repeat "on": the list checked below has one "on" and one "off".
  KeyFrame();
  Key(kSpace, false);
  KeyFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
  EXPECT_TRUE(keys->longPressUpdate.empty());
}

TEST_F(KeyboardMsgTest, ARunningLongPressKeepsItsEntryWhenAnEarlierOneIsRemoved) {
  std::vector<std::string> calls;
  keys->AddLongPressCallback(97, -1, [&](bool on) { calls.push_back(std::string("a:") + (on ? "on" : "off")); });
  keys->AddLongPressCallback(100, -1, [&](bool on) { calls.push_back(std::string("d:") + (on ? "on" : "off")); });
  Key(100, true);
  for (int i = 0; i < 3; ++i) KeyFrame();
  ASSERT_EQ(calls, std::vector<std::string>{"d:on"});
  // Removes the entry in front of the running one. A running press remembered by its index would
  // now point at the wrong entry or past the end, and "d:off" would be lost.
  keys->RemoveLongPressCallback(97, -1);
  KeyFrame();
  Key(100, false);
  KeyFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"d:on", "d:off"}));
  // Removing a running entry ends it with its call.
  Key(100, true);
  for (int i = 0; i < 3; ++i) KeyFrame();
  keys->RemoveLongPressCallback(100, -1);
  // The "off" comes from the removal itself, before any further frame and while the key is still
  // held.
  EXPECT_EQ(calls.back(), "d:off");
  EXPECT_TRUE(keys->longPressUpdate.empty());
  Key(100, false);
}

TEST_F(KeyboardMsgTest, AFocusedInputFieldKeepsKeysFromTheSlotsButTheHookSeesThem) {
  std::vector<int32_t> hooked;
  keys->SetInputHook([&](int32_t key) { hooked.push_back(key); });
  auto* field = engine::GameObject::Create("chat")->AddComponent<toolkit::UIInput>();
  field->set_isSelected(true);
  Key(kW, true);
  KeyFrame();
  EXPECT_FALSE(keys->CheckPlayerKey(static_cast<int32_t>(PlayerCtlKey::MoveUp)));
  EXPECT_EQ(hooked, std::vector<int32_t>{kW});
  field->set_isSelected(false);
  Key(kW, false);
  // A frame with the key up lets the next press count as a new one, which GetPlayerKeyDown needs.
  KeyFrame();
  Key(kW, true);
  Frame();
  // Polls without KeyHandle, so the down state is read before any dispatch.
  keys->UpdatePCInput();
  EXPECT_TRUE(keys->CheckPlayerKey(static_cast<int32_t>(PlayerCtlKey::MoveUp)));
  EXPECT_TRUE(keys->GetPlayerKeyDown(static_cast<int32_t>(PlayerCtlKey::MoveUp)));
  keys->LostFocus();
  // Losing the focus clears the slot although the engine still reports the key as held.
  EXPECT_FALSE(keys->CheckPlayerKey(static_cast<int32_t>(PlayerCtlKey::MoveUp)));
}

TEST_F(KeyboardMsgTest, WithoutTheMainPlayersControllerNoKeyIsRecorded) {
  sm->MainPlayer->MainPlayerController = nullptr;
  keys->SetKeyDown(kW);
  EXPECT_FALSE(keys->GetKey(kW));
}

TEST_F(KeyboardMsgTest, ClosedShortcutsStillRecordHeldKeysButFireNothing) {
  keys->AddKeyCallback(kW, -1, false, Note("w"));
  keys->ShortcutsClose(true);
  keys->SetKeyDown(kW);
  EXPECT_TRUE(keys->GetKey(kW));
  EXPECT_FALSE(keys->CheckPlayerKey(0));
  keys->KeyHandle();
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(keys->GetKeyDown(kW));
  // There are five slots, 0 to 4, so slot 5 is ignored and the defaults w, s, a, d and space
  // remain.
  keys->SetPlayerKey(5, 120);
  EXPECT_EQ(keys->playerKey, (std::array<int32_t, 5>{119, 115, 97, 100, 32}));
}

TEST_F(KeyboardMsgTest, TheLetterZIsNotPolled) {
  Key(122, true);
  // The neighbouring key 121 proves that the poll ran, so the missing 122 is down to the key
  // itself.
  Key(121, true);
  KeyFrame();
  EXPECT_FALSE(keys->GetKey(122));
  EXPECT_TRUE(keys->GetKey(121));
}

TEST_F(KeyboardMsgTest, TheAssistantsTextsPressAndReleaseMappedKeysAndTurnTheWheel) {
  EXPECT_FALSE(keys->IsQwGameAssistant());
  keys->CreateQwKeyboardOperation();
  EXPECT_FALSE(keys->IsQwGameAssistant());
  EXPECT_FALSE(keys->IsQwKeyboad());
  keys->SetQwGameAssistantKeyValue(17, kW);
  keys->SetQwGameAssistantKeyValue(600, kS);  // out of range: nothing
  EXPECT_EQ(keys->GetQwKeyByKeycode(kW), 17);
  EXPECT_EQ(keys->GetQwKeyByKeycode(kS), -1);
  keys->QwGameAssistantInput("KEYDOWN:17");
  EXPECT_TRUE(keys->GetKey(kW));
  keys->QwGameAssistantInput("KEYUP:17");
  EXPECT_FALSE(keys->GetKey(kW));
  // In turn: a key without a mapping, one out of range, no number, a negative number, trailing
  // text, an unknown verb and an empty text. None may press a key, although 17 is mapped.
  for (const char* text : {"KEYDOWN:18", "KEYDOWN:512", "KEYDOWN", "KEYDOWN:-1", "KEYDOWN:17x", "PRESS:17", ""}) {
    keys->QwGameAssistantInput(text);
    EXPECT_TRUE(keys->keySet.empty()) << text;
  }
  keys->QwGameAssistantInput("MOUSEWHEEL:0|0|-120");
  // The wheel keeps the sign of the third value alone, -120 becoming -1, and reading it resets it
  // to 0.
  EXPECT_EQ(keys->PopMouseScollWhell(), -1);
  EXPECT_EQ(keys->PopMouseScollWhell(), 0);
  keys->QwGameAssistantInput("MOUSEWHEEL:0|0|120");
  keys->QwGameAssistantInput("MOUSEWHEEL:0|0|0");
  // Neither the zero nor the text with a missing field overwrites the 1 that is still waiting.
  keys->QwGameAssistantInput("MOUSEWHEEL:0|0");
  EXPECT_EQ(keys->PopMouseScollWhell(), 1);
}

TEST_F(KeyboardMsgTest, TheScriptsRegisterCallbacksAndTheUiReachesTheStateThroughItsPort) {
  host->luaState->DoString(R"(
    hits = {}
    KeyboardMsg.Instance:AddKeyCallback(106, -1, false, function() hits[#hits + 1] = 'j' end)
    KeyboardMsg.Instance:AddLongPressCallback(32, -1, function(on) hits[#hits + 1] = tostring(on) end)
  )");
  Key(106, true);
  Key(kSpace, true);
  // The plain callback fires in the first frame and the long press in the third, which gives the
  // order "j true false" below.
  for (int i = 0; i < 3; ++i) {
    Frame(0.125f);
    host->luaState->DoString("KeyboardMsg.Instance:UpdatePCInput() KeyboardMsg.Instance:KeyHandle()");
  }
  Key(kSpace, false);
  Frame(0.125f);
  host->luaState->DoString("KeyboardMsg.Instance:UpdatePCInput() KeyboardMsg.Instance:KeyHandle()");
  EXPECT_EQ(Lua("table.concat(hits, ' ')"), "j true false");
  EXPECT_EQ(Lua("tostring(KeyboardMsg.Instance:IsSubKey(305))"), "true");
  // IsSubKey tells whether a code is a modifier, IsSubKeyDown whether one is held; here no
  // modifier was pressed.
  EXPECT_EQ(Lua("tostring(KeyboardMsg.Instance:IsSubKeyDown())"), "false");
  Key(kW, true);
  Frame();
  keys->UpdatePCInput();
  EXPECT_TRUE(UiInputPorts::Keyboard().CheckPlayerKey(0));
  UiInputPorts::Keyboard().QwGameAssistantInput("MOUSEWHEEL:0|0|5");
  // Read from `keys` after a call through the port, which shows that both work on the same state;
  // 5 is reduced to its sign.
  EXPECT_EQ(keys->mouseScollWhell, 1);
}

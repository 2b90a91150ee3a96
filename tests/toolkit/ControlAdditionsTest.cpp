// The progress bar's trailing gradual fill, the toggle's click report and direct setter, and UI
// sounds at the game's volumes.
#include <gtest/gtest.h>

#include "ToolkitTestUtil.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/ToolkitUtil.h"
#include "toolkit/UIPlaySound.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UITexture.h"
#include "toolkit/UIToggle.h"

using namespace engine;
using namespace toolkit;

namespace {

// Frames of 1/30 s, so the trail and fill tests can count game time in whole steps.
constexpr double kFrame = 1.0 / 30;

class ControlAdditionsTest : public toolkit_test::UITest {
 protected:
  // The bar drives a Filled sprite through its fillAmount; a plain widget as foreground changes
  // its width instead.
  UITexture* Filled(const char* name, int depth) {
    auto* w = AddWidget<UITexture>(name, rootGo, Vector3(0, 0, 0), 200, 20, depth);
    w->set_type(UIBasicSprite::Type::Filled);
    return w;
  }
  // A bar at `start` with a filled foreground and, when asked, a filled trail behind it.
  UIProgressBar* Bar(float start, bool gradual) {
    fg = Filled("Fg", 2);
    if (gradual) trail = Filled("Trail", 1);
    bar = AddChild("Bar", rootGo)->AddComponent<UIProgressBar>();
    bar->foregroundWidget = fg;
    // The trail has the lower depth, 1 against the foreground's 2, so the part the foreground has
    // given up shows behind it.
    if (gradual) bar->mGG = trail;
    bar->set_value(start);
    // One frame lets the new components start, so the tests change a bar that is already running.
    // Handlers they add afterwards do not count the starting value.
    Step(1, kFrame);
    return bar;
  }
  UITexture* fg = nullptr;
  UITexture* trail = nullptr;
  UIProgressBar* bar = nullptr;
};

TEST_F(ControlAdditionsTest, AFallLeavesATrailThatClosesInTheGradualTime) {
  Bar(0.8f, true);
  int changes = 0;
  bar->onChange.Add([&] { ++changes; });
  bar->set_value(0.3f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.3f);
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.8f);
  EXPECT_EQ(bar->gradualType, UIProgressBar::GradualType::Sub);
  Step(7, kFrame);
  // Seven frames make 0.2333 s and this step adds the remaining 0.0167 s. The trail covers 0.5 in
  // 0.5 s, so after 0.25 s it has fallen from 0.8 to 0.55.
  Step(1, 0.25 - 7 * kFrame);  // 0.25 s of game time
  EXPECT_NEAR(trail->fillAmount(), 0.55f, 1e-4f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.3f);
  // Eight more frames bring the total to about 0.517 s, so the trail must stop at 0.3 and not run
  // below it.
  Step(8, kFrame);  // past 0.5 s
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.3f);
  EXPECT_FLOAT_EQ(bar->mGGValue, 0.3f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.3f);
  EXPECT_EQ(changes, 1);  // the trail is no change of the value

  // A rise moves both at once.
  bar->set_value(0.8f);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.8f);
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.8f);
  EXPECT_EQ(bar->gradualType, UIProgressBar::GradualType::Add);

  // A fall during a trail restarts it from the value it had, not from where the trail was.
  bar->set_value(0.6f);
  // After 0.1 s at 0.4 a second the trail stands near 0.76, which tells it apart from the old
  // value, 0.6, where the next fall must start it.
  Step(3, kFrame);
  bar->set_value(0.2f);
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.6f);
  EXPECT_NEAR(bar->mGradualSpeed, 0.8f, 1e-5f);  // 0.4 over 0.5 s
}

TEST_F(ControlAdditionsTest, AZeroGradualTimeClosesTheTrailAtOnce) {
  Bar(0.8f, true);
  // Distance over time has no finite result here, so the speed is expected to be 0 and the trail
  // to jump straight to the value.
  bar->mGradualTime = 0;
  bar->set_value(0.3f);
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.3f);
  EXPECT_FLOAT_EQ(bar->mGradualSpeed, 0);
  Step(2, kFrame);
  EXPECT_FLOAT_EQ(fg->fillAmount(), 0.3f);
  EXPECT_FLOAT_EQ(trail->fillAmount(), 0.3f);
}

TEST_F(ControlAdditionsTest, AScriptRaisingTheTrailAboveTheValueGetsARisingFill) {
  Bar(0.2f, true);
  // With the type set to Add the value itself climbs to mGGValue: 0.2 + 6/30 = 0.4 after six
  // frames. Fifteen more would reach 0.9, but it stops at 0.6.
  bar->mGGValue = 0.6f;
  bar->gradualType = UIProgressBar::GradualType::Add;
  bar->mGradualSpeed = 1;
  Step(6, kFrame);  // 0.2 s at 1 a second
  EXPECT_NEAR(bar->value(), 0.4f, 1e-4f);
  EXPECT_NEAR(fg->fillAmount(), 0.4f, 1e-4f);
  Step(15, kFrame);
  EXPECT_FLOAT_EQ(bar->value(), 0.6f);
}

TEST_F(ControlAdditionsTest, TheActiveToggleOfAGroupReportsItsClickAndResetValueSwitchesItOff) {
  std::vector<UIToggle*> toggles;
  for (int i = 0; i < 2; ++i) {
    auto* t = AddChild("T", rootGo)->AddComponent<UIToggle>();
    t->group = 4;
    toggles.push_back(t);
  }
  Step(1, kFrame);
  std::vector<bool> reported;
  toggles[0]->onEventChange = [&](GameObject* go, bool choice) {
    EXPECT_EQ(go, toggles[0]->gameObject());
    reported.push_back(choice);
  };
  toggles[0]->OnClick();
  // The value does not change here, yet a second true is reported: the report follows clicks, not
  // changes.
  toggles[0]->OnClick();  // the active one of a group that keeps one on stays on
  EXPECT_EQ(reported, (std::vector<bool>{true, true}));
  EXPECT_TRUE(toggles[0]->value());
  // Switching this one on turns the other member of the group off, and that one's handler must
  // stay silent.
  toggles[1]->set_value(true);  // a change by code is not reported
  EXPECT_EQ(reported.size(), 2u);
  EXPECT_FALSE(toggles[0]->value());

  // Unlike a click, resetValue can leave the group with no active member, so the lookup then gives
  // null.
  toggles[1]->resetValue(false);
  EXPECT_FALSE(toggles[1]->value());
  EXPECT_EQ(UIToggle::GetActiveToggle(4), nullptr);
}

TEST_F(ControlAdditionsTest, ResetValueBeforeTheStartIsTheStartingState) {
  auto* sprite = AddWidget("Check", rootGo, Vector3(0, 0, 0), 20, 20, 1);
  auto* t = AddChild("T", rootGo)->AddComponent<UIToggle>();
  t->activeSprite = sprite;
  t->startsActive = true;
  // Called before the first frame, so it has to override startsActive; otherwise the start would
  // switch the toggle on again.
  t->resetValue(false);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0);
  Step(1, kFrame);
  EXPECT_FALSE(t->value());
  EXPECT_FLOAT_EQ(sprite->alpha(), 0);

  auto* u = AddChild("U", rootGo)->AddComponent<UIToggle>();
  u->activeSprite = AddWidget("Check2", rootGo, Vector3(0, 0, 0), 20, 20, 1);
  // The state is stored in startsActive, which is how it survives the start in the next frame.
  u->resetValue(true);
  EXPECT_TRUE(u->startsActive);
  EXPECT_FLOAT_EQ(u->activeSprite->alpha(), 1);
  Step(1, kFrame);
  EXPECT_TRUE(u->value());
}

// Plays UI sounds through a listener on the camera, with the two game volumes supplied by a stub
// the tests can change between clicks.
class UISoundVolumeTest : public toolkit_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    camera->gameObject()->set_tag("MainCamera");
    camera->gameObject()->AddComponent<AudioListener>();
    AudioHeader h;
    // 8000 samples at 8000 Hz make a clip of one second.
    h.channels = 1;
    h.frequency = 8000;
    h.samples = 8000;
    click = Object::New<AudioClip>(h);
    click->set_name("click");
    ToolkitPorts::SetSoundVolume(&volumes);
  }
  // The port holds a pointer to a member of this fixture, so it must be cleared before the fixture
  // is destroyed.
  void TearDown() override { ToolkitPorts::SetSoundVolume(nullptr); }
  struct Volumes : IUiSoundVolume {
    float ui = 1, effects = 1;
    float UiVolume() override { return ui; }
    float EffectsVolume() override { return effects; }
  } volumes;
  AudioClip* click = nullptr;
};

TEST_F(UISoundVolumeTest, APlaySoundComponentPlaysAtItsVolumeTimesTheEffectsAndUiVolumes) {
  UIWidget* button = AddWidget("Button", rootGo, Vector3(0, 0, 0), 100, 60, 1, true);
  auto* sound = button->gameObject()->AddComponent<UIPlaySound>();
  sound->audioClip = click;
  sound->volume = 0.5f;
  volumes.effects = 0.8f;
  volumes.ui = 0.5f;
  // GetVolume covers the component and effects volumes, 0.5 × 0.8 = 0.4. The UI volume comes in
  // when the sound plays: 0.4 × 0.5 = 0.2 on the voice.
  EXPECT_FLOAT_EQ(sound->GetVolume(), 0.4f);
  Touch(TouchPhase::Began, Pixel(0, 0));
  EXPECT_TRUE(Audio::Voices().empty());  // it plays on the click, not the press
  Touch(TouchPhase::Ended, Pixel(0, 0));
  ASSERT_EQ(Audio::Voices().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::Voices()[0].volume, 0.2f);

  // At a UI volume of 0 nothing plays.
  Step(3);
  volumes.ui = 0;
  // The first click's voice may still be listed, so the count is compared with this one and not
  // with zero.
  const std::size_t before = Audio::Voices().size();
  Touch(TouchPhase::Began, Pixel(0, 0));
  Touch(TouchPhase::Ended, Pixel(0, 0));
  // A direct call at full volume must be silenced too, not just the component.
  ToolkitUtil::PlaySound(click, 1, 1);
  EXPECT_EQ(Audio::Voices().size(), before);
}

}  // namespace

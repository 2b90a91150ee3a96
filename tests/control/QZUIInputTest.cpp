// The touch input model frame by frame on a 1920 x 1080 phone: presses, releases, clicks and
// double clicks, the joystick zone, pinches, finger jumps, crowded frames and widget presses.
#include "ControlTestWorld.h"

using namespace controltest;

using QZUIInputTest = ControlTest;

namespace {

// The joystick zone ends at 499.2 across and 486 up, so this point lies past both edges.
const Vector2 kField{1000, 600};  // off the UI, outside the joystick zone

}  // namespace

TEST_F(QZUIInputTest, BeforeAnyTouchTheRecordsRestAtTheJoysticksPointWithNoFlag) {
  Frame();
  for (const QZUIInput::Record& r : {input->MoveData(), input->SceneData()}) {
    EXPECT_EQ(r->Position, Vector2(230, 260));
    EXPECT_EQ(r->ClickPosition, Vector2(230, 260));
    EXPECT_FALSE(r->IsPressed || r->IsClick || r->IsRaise || r->IsClickEvent || r->IsCovered);
  }
  // InputData starts out null. The tap test finds the scene record in it after a release, so code
  // that reads it must allow for null before the first touch.
  EXPECT_EQ(input->InputData, nullptr);
}

TEST_F(QZUIInputTest, ATapPressesOnItsFrameHoldsAfterAndReleasesAsAClick) {
  Touch(0, TouchPhase::Began, kField);
  Frame();
  // A Record is a handle to shared data, so the frames run later show their changes through this
  // same variable.
  const QZUIInput::Record scene = input->SceneData();
  EXPECT_TRUE(scene->IsClick);
  // A touch's press frame sets IsClick alone, and IsPressed follows from the next frame. The mouse
  // differs: it sets both at once.
  EXPECT_FALSE(scene->IsPressed);
  EXPECT_EQ(scene->ClickPosition, kField);
  // Taking the call here lets the empty check at the end prove that neither the hold nor the
  // release called the scripts again.
  EXPECT_EQ(TakeLuaCalls(), "free");
  Touch(0, TouchPhase::Moved, kField + Vector2(30, 0));
  Frame();
  EXPECT_TRUE(scene->IsPressed);
  EXPECT_FALSE(scene->IsClick);
  EXPECT_EQ(scene->Position, kField + Vector2(30, 0));
  EXPECT_EQ(scene->ClickPosition, kField);
  Touch(0, TouchPhase::Ended, kField + Vector2(30, 0));
  // The release takes two frames: the first still sees the ended finger, and the second finds it
  // gone and raises the record.
  Frame();  // the ended touch is still counted
  Frame();
  EXPECT_TRUE(scene->IsRaise);
  EXPECT_TRUE(scene->IsClickEvent);
  EXPECT_FALSE(scene->IsPressed);
  EXPECT_EQ(input->InputData, scene);
  Frame();
  EXPECT_FALSE(scene->IsRaise || scene->IsClickEvent);
  // A finished record keeps its last point and does not go back to the resting 230, 260.
  EXPECT_EQ(scene->Position, kField + Vector2(30, 0));
  EXPECT_EQ(TakeLuaCalls(), "");
}

TEST_F(QZUIInputTest, TwoClicksWithinTheWindowMakeOneDoubleClickForOneStep) {
  // Frames of 0.05 s: press 0, release 0.1 (raised in the frame after), press 0.2, release 0.3.
  struct Case {
    // With 4, the two releases are raised in frames 3 and 7, 0.2 s apart, which is a double click.
    // With 10 they come in frames 3 and 13, 0.5 s apart, which is two single clicks.
    int secondPressFrame;
    bool doubleClick;
  } cases[] = {{4, true}, {10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondPressFrame);
    for (int i = 0; i < 20; ++i) Frame();  // past any earlier wait
    bool seen = false;
    int seenAt = -1;
    // The loop runs two frames past the expected one, so a flag that stayed up longer than one
    // step would be caught by the check on seen.
    for (int f = 0; f < c.secondPressFrame + 6; ++f) {
      if (f == 0 || f == c.secondPressFrame) Touch(0, TouchPhase::Began, kField);
      // Nothing is fed between press and release, because a finger stays down until its Ended
      // phase arrives.
      if (f == 2 || f == c.secondPressFrame + 2) Touch(0, TouchPhase::Ended, kField);
      Frame();
      if (DoubleClick()) {
        EXPECT_FALSE(seen) << "a second double click at frame " << f;
        seen = true;
        seenAt = f;
      }
    }
    EXPECT_EQ(seen, c.doubleClick);
    if (c.doubleClick) {
      // The second release is fed two frames after its press and raised one frame later, hence 3:
      // a press in frame 4 gives the double click in frame 7.
      EXPECT_EQ(seenAt, c.secondPressFrame + 3);
    }
  }
}

TEST_F(QZUIInputTest, AFingerJumpingMoreThan200PixelsInOneFrameIsANewPress) {
  Touch(0, TouchPhase::Began, kField);
  Frame();
  const QZUIInput::Record first = input->SceneData();
  // Exactly 200 pixels is still the same finger, since the limit itself is not a jump.
  Touch(0, TouchPhase::Moved, kField + Vector2(200, 0));
  Frame();
  EXPECT_EQ(input->SceneData(), first);
  EXPECT_TRUE(first->IsPressed);
  // This step goes from +200 to +401, which is 201 pixels in one frame and just over the limit.
  // The old record is raised as if its finger had lifted, and a new record starts at the new
  // point.
  Touch(0, TouchPhase::Moved, kField + Vector2(401, 0));
  Frame();
  EXPECT_TRUE(first->IsRaise);
  const QZUIInput::Record second = input->SceneData();
  ASSERT_NE(second, first);
  EXPECT_TRUE(second->IsClick);
  EXPECT_EQ(second->ClickPosition, kField + Vector2(401, 0));
}

TEST_F(QZUIInputTest, TheJoystickZoneIsTheLowerLeftQuarterAndTheMoveRecordStaysWithItsFinger) {
  // 0.26 x 1920 = 499.2 wide, 0.45 x 1080 = 486 high, the right and top edges outside.
  Touch(0, TouchPhase::Began, {499, 485});
  Frame();
  const QZUIInput::Record move = input->MoveData();
  EXPECT_TRUE(move->IsClick);
  EXPECT_TRUE(move->IsMove);
  // A press in the joystick zone makes no free-area call, unlike one on the open field.
  EXPECT_EQ(TakeLuaCalls(), "");
  Touch(0, TouchPhase::Moved, {650, 485});  // dragged out of the zone: still the stick
  Frame();
  EXPECT_EQ(input->MoveData(), move);
  // The press point stays at 499 while the finger goes to 650, so the stick's offset is 151.
  // Moving the press point along would lose the drag.
  EXPECT_EQ(move->Position - move->ClickPosition, Vector2(151, 0));
  Touch(0, TouchPhase::Ended, {650, 485});
  // Two frames let the old touch be counted out and raised, so the next Began starts from no
  // finger at all.
  Frame();
  Frame();
  // This x is exactly the zone's right edge and y is far below its top, so x alone decides that
  // the press belongs to the scene.
  Touch(0, TouchPhase::Began, {499.2f, 10});
  Frame();
  EXPECT_TRUE(input->SceneData()->IsClick);
  EXPECT_FALSE(input->MoveData()->IsClick);
  EXPECT_EQ(TakeLuaCalls(), "free");
}

TEST_F(QZUIInputTest, TwoFingersWithinATenthOfASecondPinchAndHideBothRecords) {
  Touch(0, TouchPhase::Began, {800, 600});
  Frame();
  Touch(1, TouchPhase::Began, {1000, 600});
  Frame();  // 0.05 s later
  EXPECT_TRUE(input->isTouchScale);
  EXPECT_EQ(input->MoveData(), input->emptyData);
  EXPECT_EQ(input->SceneData(), input->emptyData);
  // The first pinch frame has no earlier finger distance to compare with, so the zoom starts at 0.
  EXPECT_EQ(input->DeltaScale, 0);
  // The distance between the fingers grows from 200 to 250, which gives a DeltaScale of 50. Both
  // moves, 20 and 30 pixels, stay well below the jump limit.
  Touch(0, TouchPhase::Moved, {780, 600});
  Touch(1, TouchPhase::Moved, {1030, 600});
  Frame();
  EXPECT_FLOAT_EQ(input->DeltaScale, 50);
  TakeLuaCalls();
  // One finger lifts: the pinch ends and the scene finger left is pressed anew.
  Touch(1, TouchPhase::Ended, {1030, 600});
  Frame();
  Frame();
  EXPECT_FALSE(input->isTouchScale);
  EXPECT_TRUE(input->SceneData()->IsClick);
  // The new press starts where the finger is now, at 780, and not at 800 where it first came down.
  EXPECT_EQ(input->SceneData()->ClickPosition, Vector2(780, 600));
  EXPECT_EQ(TakeLuaCalls(), "free");
}

TEST_F(QZUIInputTest, ASecondFingerATenthOfASecondLaterIsNoPinch) {
  Touch(0, TouchPhase::Began, {100, 100});  // the stick
  Frame(0.05f);
  // The second finger is seen two frames of 0.05 s after the first, so the gap is the full tenth
  // of a second, which is already too long for a pinch.
  Frame(0.05f);
  Touch(1, TouchPhase::Began, kField);
  Frame();
  EXPECT_FALSE(input->isTouchScale);
  EXPECT_TRUE(input->MoveData()->IsPressed);
  EXPECT_TRUE(input->SceneData()->IsClick);
  EXPECT_EQ(input->SceneData()->ClickPosition, kField);
}

TEST_F(QZUIInputTest, AThirdFingerEndsTheFramesFlagsAndKeepsWhatIsHeld) {
  Touch(0, TouchPhase::Began, {100, 100});
  // The long frames keep the second finger from pairing with the first as a pinch.
  Frame(0.2f);
  Frame(0.2f);
  Touch(1, TouchPhase::Began, kField);
  Frame();
  // The click flag must be up here, or finding it down after the third finger would prove nothing.
  ASSERT_TRUE(input->SceneData()->IsClick);
  Touch(2, TouchPhase::Began, {1500, 900});
  Frame();
  EXPECT_FALSE(input->SceneData()->IsClick);
  EXPECT_TRUE(input->MoveData()->IsPressed);
  EXPECT_EQ(input->MoveData()->Position, Vector2(100, 100));
  TakeLuaCalls();
  // A click flag left standing while three fingers are down would call the scripts again on each
  // frame.
  Frame();
  EXPECT_FALSE(input->SceneData()->IsClick);
  EXPECT_EQ(TakeLuaCalls(), "");  // no repeated free-area call
}

TEST_F(QZUIInputTest, APressOnAWidgetIsPublishedOnlyUnderTheScriptsLock) {
  // This test needs its own field point: kField is only 40 and 60 pixels from the centre and would
  // land on the 200 x 200 widget.
  const Vector2 centre{960, 540}, field{1600, 900};
  Widget(centre, 200, 200);
  Tap(0, field);
  Frame();
  const QZUIInput::Record published = input->SceneData();
  Touch(0, TouchPhase::Began, centre);
  Frame();
  // SceneData still gives the finished tap, so its readers do not learn of the widget press. The
  // press shows only in the finger's own record, marked as covered and not valid.
  EXPECT_EQ(input->SceneData(), published);
  EXPECT_FALSE(published->IsClick);
  EXPECT_EQ(published->Position, field);
  EXPECT_TRUE(input->datas.at(0)->IsCovered);
  EXPECT_FALSE(input->datas.at(0)->IsValid);
  Touch(0, TouchPhase::Ended, centre);
  Frame();
  Frame();
  input->UILock = true;
  Touch(0, TouchPhase::Began, centre);
  Frame();
  EXPECT_EQ(input->SceneData(), input->emptyData);  // the lock holds the records back
  // The member sceneData takes the press while the accessor SceneData() hands out the empty
  // record, so the two must not be swapped for each other.
  EXPECT_TRUE(input->sceneData->IsClick);
  EXPECT_TRUE(input->sceneData->IsCovered);
}

TEST_F(QZUIInputTest, AFullScreenPanelHidesTheRecordsButTheFreeAreaCallStillComes) {
  ui->IsOpenedFullScreen = true;
  Touch(0, TouchPhase::Began, kField);
  Frame();
  EXPECT_EQ(input->SceneData(), input->emptyData);
  // The panel changes what the accessor returns and not how the touch is processed, so the click
  // is still recorded and the scripts are still called.
  EXPECT_TRUE(input->sceneData->IsClick);
  EXPECT_EQ(TakeLuaCalls(), "free");
}

TEST_F(QZUIInputTest, TheNearestTouchIsTheFirstOfEqualDistances) {
  input->touch = {{0, 0}, {10, 0}, {-10, 0}};
  EXPECT_EQ(input->GetNearestTouch({0, 1}), 0);
  // Point 5, 0 is 5 away from both the first and second touch, and the lower index wins. At 6, 0
  // the distances are 6 and 4, so index 1 is nearer.
  EXPECT_EQ(input->GetNearestTouch({5, 0}), 0);
  EXPECT_EQ(input->GetNearestTouch({6, 0}), 1);
  input->touch.clear();
  // With no touches the result is -1, which callers must check before using it as an index.
  EXPECT_EQ(input->GetNearestTouch({0, 0}), -1);
}

TEST_F(QZUIInputTest, TheScriptsReadTheRecordsAndTheDoubleClickFlag) {
  Touch(0, TouchPhase::Began, kField);
  Frame();
  EXPECT_EQ(Lua("tostring(QZUIInput.Instance.SceneData.IsClick)"), "true");
  EXPECT_EQ(Lua("QZUIInput.Instance.SceneData.ClickPosition.x"), "1000");
  EXPECT_EQ(Lua("tostring(ClickData.IsDoubleClick)"), "false");
  // Writing from a script must reach the C++ member, so the binding is checked in both directions.
  host->luaState->DoString("QZUIInput.Instance.UILock = true");
  EXPECT_TRUE(input->UILock);
  EXPECT_EQ(Lua("QZUIInput.Instance.MoveData.Position.y"), "260");
}

TEST_F(QZUIInputTest, OnTheDesktopTheMouseDrivesTheRecordsAndTheWheelZooms) {
  engine->profile.platform = engine::RuntimePlatform::WindowsEditor;
  Widget({960, 540}, 200, 200);
  // Each call feeds the position, then a button change if one is given, and runs one frame. With
  // the default of -1 the button keeps its state.
  auto mouse = [&](Vector2 at, int button = -1, bool down = false) {
    engine->inputFeed().MousePos(at.x, at.y);
    if (button >= 0) engine->inputFeed().Mouse(button, down);
    Frame();
  };
  mouse({1600, 900}, 0, true);
  EXPECT_TRUE(input->SceneData()->IsClick);
  EXPECT_TRUE(input->SceneData()->IsPressed);  // already on the press frame
  EXPECT_EQ(TakeLuaCalls(), "free");
  mouse({1620, 900}, 0, false);
  // The mouse raises its record in the frame the button goes up, without the extra frame a touch
  // needs.
  EXPECT_TRUE(input->SceneData()->IsRaise);
  EXPECT_TRUE(input->SceneData()->IsClickEvent);
  mouse({300, 300}, 0, true);  // in the joystick zone
  EXPECT_TRUE(input->MoveData()->IsClick);
  EXPECT_EQ(input->InputData, input->moveData);
  mouse({300, 300}, 0, false);
  // A press over the UI is not taken; the wheel zooms off the UI only.
  mouse({960, 540}, 0, true);
  EXPECT_FALSE(input->SceneData()->IsClick || input->MoveData()->IsClick);
  EXPECT_TRUE(input->SceneData()->IsCovered);
  mouse({960, 540}, 0, false);
  engine->inputFeed().Scroll(-2);
  mouse({1600, 900});
  EXPECT_EQ(input->DeltaScale, -2);
  engine->inputFeed().Scroll(3);
  // Over the widget DeltaScale is left as it was: it neither takes the 3 nor falls back to 0.
  mouse({960, 540});
  EXPECT_EQ(input->DeltaScale, -2);
  mouse({1600, 900});
  // Off the UI again with no new scroll the value is 0, so the 3 turned over the widget was
  // dropped and not saved up.
  EXPECT_EQ(input->DeltaScale, 0);
}

#pragma once

#include <string>
#include <vector>

// What the head-up pop-ups did, for the run summary: the toasts handed out and refused, the first
// combat-power pop-up's roll (the frames in which its number moved until it landed) and when it
// was hidden after its show, and the sectors whose screen-edge arrows show at the end of the run.
struct HudPopupReport {
  bool toastPanel = false;
  long toastsShown = 0, toastsRefused = 0;

  struct Popup {
    bool seen = false, landed = false, hidden = false;
    int oldValue = 0, newValue = 0;
    int rollFrames = 0;
    double shownAt = 0, hiddenAfter = 0;
    std::string lastText;
  } popup;

  bool arrowsRegistered = false;
  std::vector<int> arrowSectors;

  // Takes this frame's pop-up.
  void NoteFrame();
  // Takes the toast counts and the arrows shown at the end of the run.
  void NoteEnd();
  // The summary's lines, each ending in a line break; empty when nothing of them ran.
  std::string Lines() const;
};

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the speech bubbles showed, for the run summary: every bubble a registered head display
// showed, with its lines, size, emoticons and emoticon frame steps as it last stood, and the texts
// of the main player's time bubble until it ended.
struct BubbleReport {
  struct Bubble {
    uint32_t id = 0;   // the role's unique id
    std::string name;  // the role's name line
    std::size_t lines = 0, emoticons = 0;
    float width = 0, height = 0;
    int32_t steps = 0;
    float endTime = 0;  // tells one show from the next
  };
  std::vector<Bubble> bubbles;  // in the order they were shown
  std::vector<std::string> timeTexts;
  bool timeEnded = false;

  // Takes the bubbles showing this frame.
  void NoteFrame();
  // The summary's lines, each ending in a line break; empty when no bubble showed.
  std::string Lines() const;

 private:
  // The bubble each display shows now, by the role's unique id.
  std::map<uint32_t, std::size_t> showing_;
  bool timeSeen_ = false;
};

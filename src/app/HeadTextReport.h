#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the head displays drew, for the run summary: the lines, bars and icons showing at the end
// of the run, and one entry per display that carries more than a name (a team mate or a hostile
// player, an HP bar, a title, a countdown, an owner or a quest).
struct HeadTextReport {
  bool exists = false;  // a head-display manager was there at the end
  long nameLines = 0, guildLines = 0, hpBars = 0, icons = 0;
  struct Display {
    uint32_t id = 0;  // the role's unique id
    std::string name;  // the name line's text
    int32_t style = 0;  // its label style
    std::string guild, title;
    bool hp = false;
    float hpShare = 0, shieldShare = 0;
    std::vector<std::string> icons;      // "boss", "quest", "camp", "rank" as they show
    std::vector<std::string> countdown;  // the texts it showed, in order
  };
  std::vector<Display> displays;  // by unique id
  // The countdown texts each display showed so far, by the role's unique id.
  std::map<uint32_t, std::vector<std::string>> countdowns;

  // Takes the countdowns the displays show this frame.
  void NoteFrame();
  // Takes the displays as the run ends.
  void NoteEnd();
  // The summary's lines, each ending in a line break; empty without a manager.
  std::string Lines() const;
};

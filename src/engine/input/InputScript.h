#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputFeed.h"

namespace engine {

struct ScriptedInputEvent {
  int64_t frame = 0;
  InputEvent event;
};

// A message the phone's Java side sends to a named scene object at a frame: the object's
// components' method `method` gets `text`.
struct ScriptedObjectMessage {
  int64_t frame = 0;
  std::string objectName, method, text;
};

// An input script, one event per line:
//   @<frame> touch <id> began|moved|ended|canceled <x> <y>
//   @<frame> key <code> down|up
//   @<frame> mouse <button> down|up
//   @<frame> mousepos <x> <y>
//   @<frame> scroll <dy>
//   @<frame> text <utf8 rest of the line>     (\b, \n, \r, \t and \\ are escapes)
//   @<frame> screen <w> <h>
//   @<frame> java <object> <method> <utf8 rest of the line>   (a Java object message; escapes as text)
// Lines starting with '#' and blank lines are ignored; a bad line is logged with its number
// and skipped.
class InputScript {
 public:
  static InputScript Parse(std::string_view text, std::string_view sourceName = "input script");
  // Reports and gives nullopt when the file cannot be read.
  static std::optional<InputScript> LoadFile(const std::filesystem::path& path);

  const std::vector<ScriptedInputEvent>& events() const { return events_; }
  // The Java side's messages, in the order written; they are no input (they wake no idle timer).
  const std::vector<ScriptedObjectMessage>& objectMessages() const { return objectMessages_; }
  int badLines() const { return badLines_; }
  // Queues every event for its frame.
  void QueueInto(InputFeed& feed) const;

 private:
  std::vector<ScriptedInputEvent> events_;
  std::vector<ScriptedObjectMessage> objectMessages_;
  int badLines_ = 0;
};

}  // namespace engine

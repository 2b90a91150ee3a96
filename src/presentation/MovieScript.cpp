/*
 * Turns movie script text into data: ParseLine splits one line into its time and command, and
 * Words cuts a command into its name and arguments.
 */
#include "presentation/MovieScript.h"

#include <cmath>

#include "engine/text/NumberParse.h"

namespace MovieScript {

std::optional<Line> ParseLine(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string time;
  // Lines are cut at carriage returns, so after CR LF the line feed leads the next time field:
  // "\n1.5" must become "1.5".
  for (char c : line.substr(0, colon))
    if (c != '\n') time += c;
  std::string_view command = line.substr(colon + 1);
  command = command.substr(0, command.find(':'));
  Line out;
  out.command.Cmd = std::string(command);
  if (time == "end") {
    out.atEnd = true;
    return out;
  }
  float seconds = 0;
  if (time.empty() || !engine::TryParseFloat(time, seconds) || !std::isfinite(seconds)) return std::nullopt;
  out.command.fTime = seconds;
  return out;
}

// An empty command gives one empty word, so the result has at least one element.
std::vector<std::string_view> Words(std::string_view command) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  for (;;) {
    const std::size_t space = command.find(' ', at);
    if (space == std::string_view::npos) {
      words.push_back(command.substr(at));
      return words;
    }
    words.push_back(command.substr(at, space - at));
    at = space + 1;
  }
}

}  // namespace MovieScript

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One command of a movie script: its time in seconds from the start (0 for an end command) and
// its text.
struct SCommand {
  float fTime = 0;
  std::string Cmd;
};

// The text format of movie scripts. A script is cut into lines at carriage returns; a line is
// "<time>:<command>", the time a decimal number of seconds or "end" (a command run when the movie
// ends); pieces after a second colon are ignored. Line feeds are dropped from the time field.
// Empty lines, lines without a colon and lines whose time is neither "end" nor a finite number
// are skipped. A command is cut at every single space: its name, then its arguments.
namespace MovieScript {

struct Line {
  bool atEnd = false;
  SCommand command;
};

// The line's command, or nothing for a line the format skips.
std::optional<Line> ParseLine(std::string_view line);
// Calls `add` with every command of the text, in text order.
template <class F>
void ForEachLine(std::string_view text, F&& add) {
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t cr = text.find('\r', at);
    const std::size_t stop = cr == std::string_view::npos ? text.size() : cr;
    if (std::optional<Line> line = ParseLine(text.substr(at, stop - at))) add(std::move(*line));
    if (cr == std::string_view::npos) break;
    at = cr + 1;
  }
}
// The command's words: the name first; two spaces in a row give an empty word.
std::vector<std::string_view> Words(std::string_view command);

}  // namespace MovieScript

/*
 * Parses the operations file into a list of calls tagged with frame and line number. Parse splits
 * the lines into words, and ParseLine looks the call up in a table of verbs that also says what
 * arguments it takes. A bad line adds an error and parsing goes on, so one pass reports them all.
 */
#include "tools/mmoeditor/EditorOperations.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <utility>

namespace {

using Kind = EditorOperation::Kind;

// Ties a call's name to its kind and the form of its arguments. A new call with one of these forms
// needs only a row in the table; a new form also needs a case in ParseLine.
struct Verb {
  std::string_view name;
  Kind kind;
  enum class Args { None, Number, OnOff, Names } args;
};

constexpr Verb kVerbs[] = {
    {"select-area", Kind::SelectArea, Verb::Args::Number},
    {"select-point", Kind::SelectPoint, Verb::Args::Number},
    {"begin-area", Kind::BeginArea, Verb::Args::None},
    {"begin-point", Kind::BeginPoint, Verb::Args::None},
    {"save-area", Kind::SaveArea, Verb::Args::None},
    {"save-point", Kind::SavePoint, Verb::Args::None},
    {"return-area", Kind::ReturnArea, Verb::Args::None},
    {"show-type", Kind::ShowType, Verb::Args::Number},
    {"show-way", Kind::ShowWay, Verb::Args::OnOff},
    {"save-way-points", Kind::SaveWayPoints, Verb::Args::None},
    {"load-way-points", Kind::LoadWayPoints, Verb::Args::None},
    {"outline-every", Kind::OutlineEvery, Verb::Args::Names},
    {"outline-meshes", Kind::OutlineMeshes, Verb::Args::Names},
    {"new-way", Kind::NewWay, Verb::Args::Number},
};

// Serves both the 64-bit frame and the int argument. Trailing characters and values too large for
// the type fail, but a minus sign is accepted, so any lower limit is the caller's to check.
template <class T>
bool Number(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// One line into a call; false with the reason.
bool ParseLine(const std::vector<std::string>& words, EditorOperation& op, std::string& why) {
  // The comma expressions below store the reason in why and then return false. The size test comes
  // first so that a lone "@" is refused before its number is read.
  if (words[0].size() < 2 || words[0][0] != '@' || !Number(std::string_view(words[0]).substr(1), op.frame) ||
      op.frame < 1)
    return why = "a call starts with @<frame>, a frame from 1", false;
  if (words.size() < 2) return why = "no call after the frame", false;
  const auto verb = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return v.name == words[1]; });
  if (verb == std::end(kVerbs)) return why = "unknown call '" + words[1] + "'", false;
  op.kind = verb->kind;
  // The frame and the name are not arguments: "@5 select-area 3" has three words, so one argument,
  // at words[2].
  const std::size_t args = words.size() - 2;
  switch (verb->args) {
    case Verb::Args::None:
      if (args != 0) return why = words[1] + " takes no argument", false;
      return true;
    case Verb::Args::Number:
      // The count is tested first, so words[2] is read only when it exists.
      if (args != 1 || !Number(words[2], op.number)) return why = words[1] + " needs one whole number", false;
      return true;
    case Verb::Args::OnOff:
      if (args != 1 || (words[2] != "on" && words[2] != "off")) return why = words[1] + " needs on or off", false;
      op.number = words[2] == "on" ? 1 : 0;
      return true;
    case Verb::Args::Names:
      if (args == 0) return why = words[1] + " needs the names of scene objects", false;
      op.names.assign(words.begin() + 2, words.end());
      return true;
  }
  return true;
}

}  // namespace

EditorOperations EditorOperations::Parse(std::string_view text) {
  EditorOperations result;
  std::istringstream in{std::string(text)};
  std::string line;
  // Counts blank and comment lines too, so the number matches what a text editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    // Files with Windows line endings leave a carriage return at the end of each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream split(line);
    std::vector<std::string> words;
    for (std::string w; split >> w;) words.push_back(std::move(w));
    if (words.empty() || words[0][0] == '#') continue;
    EditorOperation op;
    op.line = number;
    std::string why;
    if (ParseLine(words, op, why)) result.calls.push_back(std::move(op));
    else result.errors.push_back("line " + std::to_string(number) + ": " + why);
  }
  return result;
}

// Calls keep file order and need not be sorted by frame, so all are compared. Without calls the
// result is 0, which no valid call can have.
int64_t EditorOperations::LastFrame() const {
  int64_t last = 0;
  for (const EditorOperation& op : calls) last = std::max(last, op.frame);
  return last;
}

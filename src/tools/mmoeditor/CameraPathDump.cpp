// mmoeditor --dump-campath: a camera-path graph file as text.
#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/Log.h"
#include "tools/editors/CameraFollowData.h"
#include "tools/mmoeditor/EditorRun.h"

namespace editorrun {
namespace {

// Gives the shortest text that reads back as the same float, whatever the locale, so 0.1f prints
// as 0.1.
std::string Number(float value) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, ptr) : std::string("?");
}

}  // namespace

// Appends to text without clearing it, first a summary line, then the points, then the links. On
// an unreadable file or a failed load it logs the reason, leaves text untouched and returns
// kExitBadFiles.
int DumpCameraPath(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::LogError("mmoeditor: cannot read the camera-path graph '" + path + "'");
    return kExitBadFiles;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  editors::CameraFollowData graph;
  if (!graph.LoadData(bytes)) {
    engine::LogError("mmoeditor: '" + path + "' is no camera-path graph");
    return kExitBadFiles;
  }
  // Links are counted by direction: two points that list each other count as two and print two
  // link lines, so the total matches the lines below.
  std::size_t links = 0;
  for (const auto& p : graph.mPointList()) links += p->NextPoints.size();
  text += "camera path: " + std::to_string(graph.mPointList().size()) + " points, " + std::to_string(links) +
          " links, " + std::to_string(bytes.size()) + " bytes\n";
  for (const auto& p : graph.mPointList())
    text += "point " + std::to_string(p->Index) + ": " + Number(p->Position.x) + " " + Number(p->Position.y) + "\n";
  for (const auto& p : graph.mPointList())
    for (const auto* next : p->NextPoints)
      text += "link " + std::to_string(p->Index) + " -> " + std::to_string(next->Index) + "\n";
  return kExitWritten;
}

}  // namespace editorrun

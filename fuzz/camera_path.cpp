// Camera-path graph files (the camera-path editor's graph, read from bytes), and the direction
// query and edits the editor makes of a loaded graph.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "tools/editors/CameraFollowData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  editors::CameraFollowData graph;
  if (!graph.LoadData({data, size})) return 0;

  // What is written reads back to the same file.
  std::vector<uint8_t> written, again;
  if (!graph.Encode(written)) return 0;
  editors::CameraFollowData reread;
  if (!reread.LoadData(written) || !reread.Encode(again) || again != written) std::abort();

  // The direction along the path, walked from point to point, then with points and links gone.
  for (const auto& p : graph.mPointList()) graph.getCurrentDir(p->Position + engine::Vector2{0.25f, -0.25f});
  graph.getCurrentDir({0, 0});
  graph.DelLine(1, 2);
  graph.DelPoint(graph.currentPos());
  graph.DelPoint(1);
  graph.AddLine(2, 3);
  graph.AddPoint({1, 1}, 0);
  graph.getCurrentDir({1, 1});
  graph.getPointID({1, 1});
  graph.Encode(written);
  return 0;
}

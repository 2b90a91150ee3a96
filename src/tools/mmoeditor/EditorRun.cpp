/*
 * Runs one editor session without a window and turns the result into a file and a printed summary.
 * Run reads the operations and input script, opens the bundles, loads the walk map and the scene,
 * then attaches one editor component and steps the engine frame by frame, handing each call to the
 * editor before its frame is stepped. The SceneData loaded at the start is shared: the ground
 * queries, the obstacle editor and the final write work on the same object. Errors logged during
 * the frames stop the writing step. The two writers read their file back and take the summary from
 * that copy.
 */
#include "tools/mmoeditor/EditorRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "tools/editors/CameraPathEditorController.h"
#include "tools/editors/TerrainEditorController.h"
#include "tools/mmoeditor/EditorOperations.h"
#include "tools/mmoeditor/WayLineRun.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/SceneDataFiles.h"
#include "walkmap/tools/TerrainNavMesh.h"

namespace fs = std::filesystem;
using editors::TerrainEditorController;
using engine::GameObject;

namespace editorrun {
namespace {

constexpr double kFrameTime = 1.0 / 30;
constexpr const char* kFigure = "Figure";
constexpr const char* kMarker = "WayPointMarker";

// Opens in binary mode so that the bytes and their count are exactly those on disk; the read-back
// checks and the byte counts in the summary depend on it. An empty file gives an empty string, and
// nullopt means that the file did not open.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns false so that a bool function can report and leave in one statement. Run uses it with
// the comma operator, which drops the false and returns the exit code after it. Each call also
// logs an error, so a Fail during the frame loop is enough to keep the run from writing.
bool Fail(const std::string& why) {
  engine::LogError("mmoeditor: " + why);
  return false;
}

bool OpenBundles(const EditorOptions& o) {
  for (const std::string& b : o.bundles) {
    // The test is on the text, so two dots anywhere refuse the name, even inside a file name such
    // as "a..b". Absolute paths need their own test because joining one to packageDir with "/"
    // would drop packageDir altogether.
    if (b.find("..") != std::string::npos || fs::path(b).is_absolute())
      return Fail("bundle '" + b + "' is not a path inside the package");
    // The returned bundle is not kept here; LoadWalkMap finds it again through the list of loaded
    // bundles.
    if (!engine::Bundle::LoadFromFile((fs::path(o.packageDir) / b).string()))
      return Fail("bundle '" + b + "' cannot be opened from the package");
  }
  return true;
}

// The first loaded bundle that contains the asset decides. If its copy does not parse, the result
// is null and later bundles are not tried. Null comes with a logged reason, so the caller only has
// to pick the exit code.
std::shared_ptr<SceneData> LoadWalkMap(const std::string& asset) {
  for (engine::Bundle* b : engine::Bundle::GetAllLoadedBundles()) {
    if (!b->Contains(asset)) continue;
    auto* text = b->LoadAsset<engine::TextAsset>(asset);
    auto data = std::make_shared<SceneData>();
    if (!text || !data->LoadData(text->bytes())) {
      Fail("walk map '" + asset + "' does not read as a walk map");
      return nullptr;
    }
    return data;
  }
  Fail("walk map '" + asset + "' is in none of the opened bundles");
  return nullptr;
}

// The scene object of that name, active or not: the first in scene order, roots before their
// descendants.
GameObject* FindInScene(const std::string& name) {
  engine::Scene* scene = engine::Engine::Require().activeScene();
  if (!scene) return nullptr;
  std::vector<engine::Transform*> walk;
  for (GameObject* root : scene->GetRootGameObjects()) walk.push_back(root->transform());
  // The list grows while it is walked, which gives a level-by-level search: roots first, then
  // their children, then grandchildren. The loop uses an index because push_back may reallocate
  // and would invalidate iterators.
  for (std::size_t i = 0; i < walk.size(); ++i) {
    if (walk[i]->gameObject()->name() == name) return walk[i]->gameObject();
    for (engine::Transform* child : walk[i]->children()) walk.push_back(child);
  }
  return nullptr;
}

// A name that is not found is logged and left out, so the result can be shorter than the list, or
// empty. The outline call still runs with what was found, but the logged error means that the run
// writes nothing.
std::vector<GameObject*> Objects(const std::vector<std::string>& names) {
  std::vector<GameObject*> found;
  for (const std::string& n : names) {
    if (GameObject* go = FindInScene(n)) found.push_back(go);
    else Fail("the scene has no object '" + n + "'");
  }
  return found;
}

// What the run did that the summary tells.
struct Edits {
  // Stays empty until a save-area commits, and a later commit overwrites it, so the summary speaks
  // of the last one only.
  std::optional<int> savedArea;  // the area the last committed outline went to
  // Makes Write bake the pair table again before saving.
  bool wayPointsSaved = false;
};

// Translates one scripted call into a call on the obstacle or camera-path editor. Most cases just
// forward; save-area and save-way-points also record in `edits` what Write needs later.
void Apply(const EditorOperation& op, TerrainEditorController& editor, SceneData& data, Edits& edits) {
  using Kind = EditorOperation::Kind;
  switch (op.kind) {
    case Kind::SelectArea: editor.SelectArea(op.number); break;
    case Kind::SelectPoint: editor.SelectPoint(op.number); break;
    case Kind::BeginArea: editor.BeginEditorArea(); break;
    case Kind::BeginPoint: editor.BeginEditorPoint(); break;
    case Kind::SaveArea: {
      // The edit state and area index are read before the save, because a successful save ends the
      // edit. SavaArea's outcome is judged by that change: an outline edit was open before and is
      // closed after. If either half does not hold, the call is logged as an error with its line
      // number.
      const bool commits = editor.Edit().IsEditorArea();
      const int area = editor.Edit().CurAreaIndex();
      editor.SavaArea();
      if (commits && !editor.Edit().IsEditorArea()) edits.savedArea = area;
      else Fail("line " + std::to_string(op.line) + ": save-area without an outline edit of a valid area saves nothing");
      break;
    }
    case Kind::SavePoint: editor.SavePoint(); break;
    case Kind::ReturnArea: editor.ReturnArea(); break;
    case Kind::ShowType: editor.SetShowType(op.number); break;
    case Kind::ShowWay: editor.SetShowWay(op.number != 0); break;
    case Kind::SaveWayPoints:
      editor.SaveWayPoint(data);
      edits.wayPointsSaved = true;
      break;
    case Kind::LoadWayPoints: editor.LoadWayPoint(data); break;
    case Kind::OutlineEvery: editor.CreateEveryMeshMoveData(Objects(op.names)); break;
    case Kind::OutlineMeshes: editor.CreateMeshMoveData(Objects(op.names)); break;
    case Kind::NewWay: Fail("line " + std::to_string(op.line) + ": new-way is a call of the way-line editor"); break;
  }
}

// Whether every area's outline is still the one its collider lines run along (the file keeps an
// area as its lines).
bool OutlinesMatchLines(SceneData& data) {
  // Line k of an area has to start exactly at point k. For an outline of 4 points that means 4
  // lines whose first vertices equal points 0 to 3 in order. A different count, a line id that
  // LineData does not have, or one moved point gives false. An area with no points and no lines
  // matches.
  for (const SceneData::TerrainColliderArea& area : data.MoveAreaData) {
    if (area.Lines.size() != area.Points.size()) return false;
    for (std::size_t k = 0; k < area.Lines.size(); ++k) {
      const SceneData::TerrainColliderLine* line = data.LineData.Find(area.Lines[k]);
      if (!line || !(line->vertex[0] == area.Points[k])) return false;
    }
  }
  return true;
}

// Writes the walk map, reads the file back and describes what it holds.
bool Write(SceneData& data, const EditorOptions& o, const Edits& edits, std::string& summary) {
  if (!OutlinesMatchLines(data)) {
    // Redrawn, moved or new outlines: their collider lines are drawn again, or the file would
    // keep the old ones.
    OutlineText::BuildLines(data);
    data.InitTree();
  }
  if (edits.wayPointsSaved) {
    // New way points need their pair table baked again: the file holds one length per pair.
    TerrainNavMesh paths;
    paths.CreatePath(data);
    paths.WaitPath();
  }
  // Saving comes after both rebuilding steps, since the file takes its lines and path lengths from
  // `data`.
  if (!SceneDataFiles::SaveData(data, o.out)) return false;
  const auto bytes = ReadText(o.out);
  SceneData check;
  // Parses the bytes just read from disk, not the object in memory, so the counts below describe
  // what a later reader of the file will get.
  if (!bytes || !check.LoadData(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())))
    return Fail("the written walk map '" + o.out + "' does not read back");
  std::string line = "mmoeditor: editor: ";
  // The saved index came from the edited data, so it is checked against the area count of the file
  // that was read back before it is used to index.
  if (edits.savedArea && static_cast<std::size_t>(*edits.savedArea) < check.MoveAreaData.size())
    line += "area " + std::to_string(*edits.savedArea) + " " +
            std::to_string(check.MoveAreaData[static_cast<std::size_t>(*edits.savedArea)].Points.size()) + " points";
  else
    line += "no area redrawn";
  line += ", way points " + std::to_string(check.WayPoints.size()) + ", links " + std::to_string(check.WayLines.size());
  summary += line + "\n";
  summary += "mmoeditor: wrote the walk map (" + std::to_string(bytes->size()) + " bytes, " +
             std::to_string(check.MoveAreaData.size()) + " areas)\n";
  return true;
}

// Writes the camera-path graph of the editor's markers and links, reads the file back and
// describes what it holds.
bool WriteCameraPath(editors::CameraPathEditorController& editor, const EditorOptions& o, std::string& summary) {
  editors::CameraFollowData graph;
  // Fills an empty graph from the editor's current state; nothing of an earlier graph file is
  // merged in.
  editor.SavePoint(graph);
  if (!graph.SaveData(o.out)) return false;
  const auto bytes = ReadText(o.out);
  editors::CameraFollowData check;
  if (!bytes || !check.LoadData(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())))
    return Fail("the written camera-path graph '" + o.out + "' does not read back");
  std::size_t links = 0;
  // Adds up the outgoing lists, so two points that name each other count as two links.
  for (const auto& p : check.mPointList()) links += p->NextPoints.size();
  summary += "mmoeditor: camera path: " + std::to_string(check.mPointList().size()) + " points, " +
             std::to_string(links) + " links, " + std::to_string(bytes->size()) + " bytes\n";
  return true;
}

}  // namespace

// The checks before the frame loop return kExitBadFiles and leave `summary` untouched; the reason
// is then in the log only.
int Run(const EditorOptions& o, std::string& summary) {
  EditorOperations ops;
  if (!o.operations.empty()) {
    const auto text = ReadText(o.operations);
    if (!text) return Fail("cannot read the operations file '" + o.operations + "'"), kExitBadFiles;
    ops = EditorOperations::Parse(*text);
    // Logs all parse errors before giving up, so that one run shows each bad line of the
    // operations file.
    for (const std::string& e : ops.errors) Fail(o.operations + ": " + e);
    if (!ops.errors.empty()) return kExitBadFiles;
  }
  int64_t lastFrame = ops.LastFrame();
  engine::Engine& engine = engine::Engine::Require();
  if (!o.inputScript.empty()) {
    auto script = engine::InputScript::LoadFile(o.inputScript);
    if (!script) return kExitBadFiles;
    if (script->badLines() > 0) return Fail("the input script '" + o.inputScript + "' has bad lines"), kExitBadFiles;
    // The run has to last until the later of the two scripts ends, so lastFrame is raised to the
    // highest frame among the input events.
    for (const auto& e : script->events()) lastFrame = std::max(lastFrame, e.frame);
    script->QueueInto(engine.inputFeed());
  }
  if (!OpenBundles(o)) return kExitBadFiles;
  std::shared_ptr<SceneData> data = LoadWalkMap(o.walkMap);
  if (!data) return kExitBadFiles;
  // Must be set before the scene is stepped, so that ground queries made from the first frame on
  // already find the edited map.
  BattleMapSupport::Instance()->CurSceneData = data;  // the ground queries read the edited walk map

  engine::Player player(engine);
  engine::SceneManager::LoadScene(o.scene);
  // This step is frame 1. The requested scene is expected to be the active one after it, which the
  // name check below confirms; the frame loop therefore starts at 2.
  player.Step(kFrameTime);
  engine::Scene* scene = engine.activeScene();
  if (!scene || scene->name() != o.scene) return Fail("the editor scene '" + o.scene + "' did not load"), kExitBadFiles;

  const bool cameraPath = o.editor == "campath", wayLine = o.editor == "wayline", rect = o.editor == "rect";
  // Which pointers are set tells the rest of Run what kind of session this is. An obstacle run
  // sets `editor` alone. A campath run sets `pathEditor` and `editor` to the same component, so
  // the shared calls go through `editor`. A wayline run sets only `wayEditor`, and a rect run only
  // `labeller`.
  TerrainEditorController* editor = nullptr;
  editors::CameraPathEditorController* pathEditor = nullptr;
  editors::WayEditorController* wayEditor = nullptr;
  editors::RectEditorContoller* labeller = nullptr;
  WayLineSession ways;
  if (wayLine) {
    if (!ways.Open(o.ways, o.mapId)) return kExitBadFiles;
    wayEditor = GameObject::Create("WayEditor")->AddComponent<editors::WayEditorController>();
    // The editor is given the session's own list pointer, so its edits and the ways added by
    // new-way end up in the list that ways.Write stores.
    wayEditor->SetWayData(ways.ways);
  } else if (rect) {
    // The labeller is added to the main camera's own object, so a scene without one cannot be used
    // for it.
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return Fail("the editor scene '" + o.scene + "' has no main camera for the labeller"), kExitBadFiles;
    labeller = cam->gameObject()->AddComponent<editors::RectEditorContoller>();
  } else {
    GameObject* host = GameObject::Create(cameraPath ? "CameraPathEditor" : "TerrainEditor");
    pathEditor = cameraPath ? host->AddComponent<editors::CameraPathEditorController>() : nullptr;
    editor = cameraPath ? pathEditor : host->AddComponent<TerrainEditorController>();
    // A missing figure or marker is only a warning, which does not count as an error, so the run
    // can still write its result.
    editor->player = FindInScene(kFigure);
    editor->wayPointObj = FindInScene(kMarker);
    if (!editor->player) engine::LogWarning(std::string("mmoeditor: the scene has no figure '") + kFigure + "'; the walking view stays still");
    if (!editor->wayPointObj) engine::LogWarning(std::string("mmoeditor: the scene has no way-point marker '") + kMarker + "'");
    if (!cameraPath) editor->SetTerrainData(data);  // the camera-path editor reads only the ground
  }

  // With the last scripted frame at 40 the run takes 41 frames, which leaves one step after the
  // last call or event. An explicit --frames value wins even when it is smaller; calls scheduled
  // after it are then not applied.
  const int64_t frames = o.frames > 0 ? o.frames : lastFrame + 1;
  Edits edits;
  std::size_t next = 0;
  // Taken after loading, so that only errors from the frames themselves decide whether anything is
  // written.
  const int errorsBefore = engine::GetLogCounts().errors;
  for (int64_t frame = 2; frame <= frames; ++frame) {
    // `next` only moves forward, so calls run in list order and several calls of one frame all run
    // before that frame's step. A call for frame 5 takes effect just before step 5. A call for
    // frame 0 or 1 is already late when the loop starts and is reported instead of applied.
    for (; next < ops.calls.size() && ops.calls[next].frame <= frame; ++next) {
      if (ops.calls[next].frame < frame) {
        Fail("line " + std::to_string(ops.calls[next].line) + ": frame " + std::to_string(ops.calls[next].frame) +
             " comes before the editor is added (frame 2)");
        continue;
      }
      if (wayEditor) ways.Apply(ops.calls[next], *wayEditor);
      else Apply(ops.calls[next], *editor, *data, edits);
    }
    player.Step(kFrameTime);
  }
  summary += "mmoeditor: scene " + o.scene + ", " + std::to_string(frames) + " frames";
  summary += editor ? ", mode " + std::to_string(static_cast<int>(editor->mode)) + " at the end\n" : "\n";
  // A half-applied script must not replace a good file, so the run ends here before `o.out` is
  // opened.
  if (engine::GetLogCounts().errors > errorsBefore) {
    summary += "mmoeditor: the run reported errors; nothing written\n";
    return kExitRunErrors;
  }
  if (labeller) {
    summary += DescribeRectangles(*labeller);
    return kExitWritten;
  }
  // The camera-path case has to be decided by `pathEditor`, as `editor` is set there too; what
  // remains at the end is the obstacle run, the one that writes the walk map.
  if (wayEditor) return ways.Write(o.out, summary) ? kExitWritten : kExitRunErrors;
  if (pathEditor) return WriteCameraPath(*pathEditor, o, summary) ? kExitWritten : kExitRunErrors;
  return Write(*data, o, edits, summary) ? kExitWritten : kExitRunErrors;
}

}  // namespace editorrun

/*
 * Runs a touch drawing game as a state machine that Update steps once a frame. Begin checks the
 * configured row, copies its points and requests the assets; Ready lasts until the arrivals match
 * ResourcesNeeded. Teach repeats a demonstration until a touch starts Draw, where the touch
 * collects points in order and a line follows at its own speed. Lifting early goes back to Teach
 * and a wrong point restarts Draw. Once the line reaches the last point come the finish effect,
 * the burning paper and, for some rows, the chest.
 */
#include "gameplay/BoxStarEffect.h"

#include <cmath>

#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "gameplay/BoxStarEffectConfig.h"
#include "gameplay/BoxStarGlow.h"
#include "gameplay/ScriptCalls.h"
#include "presentation/PresentationPending.h"

// The start, the state machine, the touch input and the mapping. The scene it builds and tears
// down is in BoxStarEffectScene.cpp.

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kWho = "BoxStarEffect";
constexpr const char* kPanelSetText = "UIBoxStartEffectPanel.SetText";
constexpr const char* kPanelClose = "UIBoxStartEffectPanel.ClosePanel";

float SquaredDistance(Vector2 a, Vector2 b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

Vector2 Direction(Vector2 from, Vector2 to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  return length > 0 ? Vector2(dx / length, dy / length) : Vector2(0, 0);
}

PaperFrame ScreenFrame() { return PaperFrame::ForScreen(engine::Screen::width(), engine::Screen::height()); }

}  // namespace

PaperFrame PaperFrame::ForScreen(int W, int H) {
  PaperFrame f;
  f.W = W;
  f.H = H;
  // H is tested first because Wide divides by it. A 2436 x 1125 screen is wide: Wf = 1125 / 9 * 16
  // = 2000 and ox = 218. A 1024 x 768 one is not: Hf = 1024 * 0.0625 * 9 = 576 and oy = 96.
  if (H > 0 && f.Wide()) {
    f.Wf = static_cast<int>(static_cast<float>(H) / 9.0f * 16.0f);
    f.Hf = H;
    f.ox = (W - f.Wf) / 2;
  } else {
    f.Wf = W;
    f.Hf = static_cast<int>(static_cast<float>(W) * 0.0625f * 9.0f);
    f.oy = (H - f.Hf) / 2;
  }
  return f;
}

// ---- mapping -----------------------------------------------------------------------------------

Vector2 BoxStarEffect::ScreenToTexturePos(Vector2 screen, float width, float height) {
  const PaperFrame f = ScreenFrame();
  if (f.Wf <= 0 || f.Hf <= 0) return Vector2(0, 0);
  // Positions in the margins are not clamped. With a 1334 x 750 picture on a 2436 x 1125 screen,
  // the centre (1218, 562.5) gives 1000 / 2000 * 1334 = 667 and 562.5 / 1125 * 750 = 375.
  return Vector2((screen.x - static_cast<float>(f.ox)) / static_cast<float>(f.Wf) * width,
                 (static_cast<float>(f.H) - screen.y - static_cast<float>(f.oy)) / static_cast<float>(f.Hf) * height);
}

// Undoes ScreenToTexturePos, then shifts by half the screen so that its centre is the world
// origin. On 2436 x 1125 the picture's top left corner becomes x = 218 - 1218 = -1000 and y = 1125
// - 562.5 = 562.5. A picture size of zero, as before the paper arrives, maps to that corner.
Vector3 BoxStarEffect::TextureToWorldPos(Vector2 texpos, float width, float height) {
  const PaperFrame f = ScreenFrame();
  const float x = static_cast<float>(f.ox) + (width > 0 ? texpos.x / width : 0) * static_cast<float>(f.Wf);
  const float y = static_cast<float>(f.oy) + static_cast<float>(f.Hf) * (1 - (height > 0 ? texpos.y / height : 0));
  return Vector3(x - static_cast<float>(f.W) * 0.5f, y - static_cast<float>(f.H) * 0.5f, 1000);
}

Vector3 BoxStarEffect::ScreenToWorldPos(Vector2 screen, float w, float h) {
  return TextureToWorldPos(ScreenToTexturePos(screen, w, h), w, h);
}

// The order settles overlapping circles in favour of progress: plain index order could return an
// earlier point and make DrawStep start over. Both hints may be out of range, since last is -1
// before the first point and next is n after the last one.
int32_t BoxStarEffect::GetPoint(Vector2 inputpos, int32_t next, int32_t last) const {
  const Vector2 t = ScreenToTexturePos(inputpos, TexW(), TexH());
  const auto n = static_cast<int32_t>(points_.size());
  auto hits = [&](int32_t i) { return SquaredDistance(t, points_[static_cast<std::size_t>(i)]) < kHitRadiusSquared; };
  if (next >= 0 && next < n && hits(next)) return next;
  if (last >= 0 && last < n && hits(last)) return last;
  for (int32_t i = 0; i < n; ++i)
    if (hits(i)) return i;
  return -1;
}

// ---- start -------------------------------------------------------------------------------------

void BoxStarEffect::Begin(int32_t id) {
  ItemPromptShow = false;
  Tab = nullptr;
  BoxStarEffectConfig* table = BoxStarEffectConfig::Instance.value().get();
  std::shared_ptr<BoxStarEffectTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) {
    LogManager::LogError("BoxStarEffect.Begin: no row " + std::to_string(id) + " in Config/box_star_effect.txt");
    return;
  }
  // A nonzero answer means both lists exist, match in length and hold at least two points, which
  // the dereferences below and the later use of points_[0] and points_[1] depend on.
  if (row->PlayablePoints() == 0) {
    LogManager::LogError("BoxStarEffect.Begin: row " + std::to_string(id) +
                         " cannot be played: it needs at least two points and a number for each");
    return;
  }
  Tab = row;
  points_ = *row->PositionList;
  pointNumbers_ = *row->PointPathList;
  if (!row->LineText.empty()) gameplay::CallScripts(kWho, kPanelSetText, row->LineText);
  // The script call may have closed the effect; requesting resources after CleanUp could create
  // objects that nothing destroys.
  if (closed_) return;
  state = EffectState::Ready;
  // OnLoaded drops whatever arrives while begun_ is false, so this comes before the requests.
  begun_ = true;
  RequestResources();
}

int32_t BoxStarEffect::ResourcesNeeded() const {
  // Each point counts its active effect, its fire effect and its overlay. The six are paper, burn
  // mask, finger, line, mouse and finish effect; a chest adds the backdrop and the box. Five
  // points with a chest need 3 * 5 + 8 = 23.
  const auto n = static_cast<int32_t>(points_.size());
  return 3 * n + (Tab && Tab->IsOpenBox ? 8 : 6);
}

// ---- per frame ---------------------------------------------------------------------------------

void BoxStarEffect::Update() {
  if (closed_) return;
  const float now = engine::Time::time();
  const float dt = engine::Time::deltaTime();
  UpdateFades(now);
  if (!begun_) return;
  // The input model's record of this frame; a frame without one reads as no touch.
  const IPresentationInput::SceneTouch touch = PresentationPending::Input().SceneData();
  switch (state) {
    case EffectState::Ready:
      if (LoadedCount == ResourcesNeeded()) {
        if (effectCamera.get()) effectCamera->set_enabled(true);
        if (boxCamera.get()) boxCamera->set_enabled(true);
        if (BackGround.get()) BackGround->SetActive(true);
        EnterTeachState();
      }
      break;
    case EffectState::Teach: TeachStep(now, dt, touch.IsClick); break;
    case EffectState::Draw: DrawStep(now, dt, touch.IsRaise, touch.Position); break;
    case EffectState::FinishEffect:
      if (now > stateStartTime + kFinishSeconds) EnterPaperEffectState();
      break;
    case EffectState::PaperEffect: {
      // e falls from 1 to 0 in two seconds and takes _DissTime down from 1.3; after one second
      // that is 1.3 * 0.5 = 0.65.
      const float e = 1 - 0.5f * (now - stateStartTime);
      if (BackGroundMat.get()) BackGroundMat->SetFloat("_DissTime", 1.3f * e);
      if (e > 0) break;
      if (Tab && Tab->IsOpenBox) EnterBoxState();
      else gameplay::CallScripts(kWho, kPanelClose);
      break;
    }
    case EffectState::BoxOpen: {
      const float t = now - stateStartTime;
      if (t >= kBoxOpenSeconds) {
        state = EffectState::Finish;
      } else if (t >= kShowItemSeconds && !ItemPromptShow) {
        ItemPromptShow = true;
        gameplay::CallScripts(kWho, "BoxStartShowItem");
      }
      break;
    }
    case EffectState::BeginEffect:
    case EffectState::Finish: break;
  }
}

void BoxStarEffect::EnterTeachState() {
  const float now = engine::Time::time();
  state = EffectState::Teach;
  stateStartTime = now;
  // With EndTime this far back the pause test in TeachStep passes at once, so the first showing
  // starts without a wait.
  EndTime = kLongAgo;
  CurIndex = 1;
  PutAt(Finger.get(), points_[0]);
  CurTexPos = points_[0];
  if (MouseEffect.get()) MouseEffect->SetActive(false);
  for (std::size_t i = 0; i < points_.size(); ++i) PlaceOverlay(static_cast<int32_t>(i));
  RetireDrawnEffects(now);
}

void BoxStarEffect::TeachStep(float now, float dt, bool click) {
  if (click) {
    EnterDrawState();
    return;
  }
  if (now < EndTime + kTeachPause) return;
  engine::GameObject* finger = Finger.get();
  if (finger && !finger->activeSelf()) finger->SetActive(true);
  const float s = kTeachSpeed * dt;
  const Vector2 target = points_[static_cast<std::size_t>(CurIndex)];
  // A frame of 0.02 seconds gives a step of 300 * 0.02 = 6 pixels. Within one step the finger
  // snaps to the point: if it stepped past, it would keep moving away, because the direction is
  // that of the whole leg and does not turn back.
  if (SquaredDistance(CurTexPos, target) > s * s) {
    const Vector2 dir = Direction(points_[static_cast<std::size_t>(CurIndex - 1)], target);
    CurTexPos = Vector2(CurTexPos.x + dir.x * s, CurTexPos.y + dir.y * s);
    PutAt(finger, CurTexPos);
    return;
  }
  CurTexPos = target;
  PutAt(finger, target);
  ++CurIndex;
  if (CurIndex >= static_cast<int32_t>(points_.size())) OnEndTeach();
}

void BoxStarEffect::OnEndTeach() {
  CurIndex = 1;
  EndTime = engine::Time::time();
  if (Finger.get()) Finger->SetActive(false);
  PutAt(Finger.get(), points_[0]);
  CurTexPos = points_[0];
}

// Also entered from Draw itself when a wrong point is touched, so it resets all progress: with
// lastPoint at -1 the next point expected is 0.
void BoxStarEffect::EnterDrawState() {
  const float now = engine::Time::time();
  state = EffectState::Draw;
  stateStartTime = now;
  if (Finger.get()) Finger->SetActive(false);
  if (MouseEffect.get()) MouseEffect->SetActive(true);
  lastPoint = -1;
  CurLinePosition = points_[0];
  LightedPointList.clear();
  RetireDrawnEffects(now);
}

// Two things advance here at their own pace. The touch appends points to LightedPointList, and the
// line's head, CurLinePosition, takes them from the front, at most one a frame. The list therefore
// holds the points touched but not yet reached by the line.
void BoxStarEffect::DrawStep(float now, float dt, bool raise, Vector2 pointer) {
  (void)now;
  const auto n = static_cast<int32_t>(points_.size());
  // With the last point waiting in the list the stroke is done: lifting the touch or crossing
  // other points no longer undoes it while the line catches up.
  const bool complete = !LightedPointList.empty() && LightedPointList.back() == n - 1;
  if (complete) {
    if (MouseEffect.get()) MouseEffect->SetActive(false);
  } else if (raise) {
    EnterTeachState();
    return;
  }
  const int32_t f = GetPoint(pointer, lastPoint + 1, lastPoint);
  if (!complete && f >= 0 && f != lastPoint && f != lastPoint + 1) {
    EnterDrawState();
    return;
  }
  if (MouseEffect.get()) MouseEffect->transform()->set_position(ScreenToWorldPos(pointer, TexW(), TexH()));
  if (f >= 0 && f == lastPoint + 1) {
    lastPoint = f;
    LightedPointList.push_back(f);
    AddDrawnCopy(ActiveEffect[static_cast<std::size_t>(f)].get(), points_[static_cast<std::size_t>(f)]);
  }
  if (LightedPointList.empty()) return;
  const int32_t k = LightedPointList.front();
  const Vector2 pk = points_[static_cast<std::size_t>(k)];
  // The stroke starts at P[0]: its line starts there too.
  const Vector2 before = points_[static_cast<std::size_t>(k > 0 ? k - 1 : 0)];
  const float s = kLineSpeed * dt;
  auto setLine = [this](engine::GameObject* line, Vector2 a, Vector2 b) {
    if (!line) return;
    if (auto* renderer = line->GetComponentInChildren<engine::LineRenderer>(true)) {
      renderer->set_positionCount(2);
      renderer->SetPosition(0, WorldOf(a));
      renderer->SetPosition(1, WorldOf(b));
    }
    line->transform()->set_position(WorldOf(b));
  };
  // At 0.02 seconds a frame s is 500 * 0.02 = 10, so a leg of 100 pixels takes about ten frames.
  // For point 0 the head already stands there and the arrival below follows at once.
  if (SquaredDistance(CurLinePosition, pk) > s * s) {
    const Vector2 dir = Direction(before, pk);
    CurLinePosition = Vector2(CurLinePosition.x + dir.x * s, CurLinePosition.y + dir.y * s);
    setLine(CurLineEffect.get(), before, CurLinePosition);
    return;
  }
  if (CurLineEffect.get() && LightedPointList.size() >= 2) setLine(CurLineEffect.get(), pk, before);
  if (engine::GameObject* line = TemplateCopy(LineEffect.get(), false)) {
    line->SetActive(true);
    CurLineEffect = line;
    DrawEffectList.emplace_back(line);
  }
  CurLinePosition = pk;
  AddDrawnCopy(FireEffect[static_cast<std::size_t>(k)].get(), pk);
  SetOverlayPower(k, 1);
  LightedPointList.erase(LightedPointList.begin());
  // An empty list alone is not the end, since the line may have caught up with the touch halfway.
  if (LightedPointList.empty() && k == n - 1) EnterFinishEffectState();
}

void BoxStarEffect::EnterFinishEffectState() {
  const float now = engine::Time::time();
  state = EffectState::FinishEffect;
  stateStartTime = now;
  if (engine::GameObject* finish = FinishEffect.get()) {
    const PaperFrame f = ScreenFrame();
    const float W = static_cast<float>(f.W), H = static_cast<float>(f.H);
    // This is the fitted width over 1334 or the fitted height over 750: 2436 x 1125 gives 2000 /
    // 1334, about 1.5, and 1024 x 768 gives 576 / 750 = 0.768.
    const float scale = f.Wide() ? H / 9 * 16 / 1334 : W * 0.0625f * 9 / 750;
    finish->transform()->set_position(Vector3(0, 0, 100));
    finish->transform()->set_localScale(Vector3(scale, scale, scale));
    finish->SetActive(true);
  }
  RetireDrawnEffects(now);
  DeletePointLight();
  gameplay::CallScripts(kWho, "BoxStarOptFinish");
}

void BoxStarEffect::EnterPaperEffectState() {
  state = EffectState::PaperEffect;
  stateStartTime = engine::Time::time();
  gameplay::CallScripts(kWho, kPanelSetText, std::string());
}

void BoxStarEffect::DeletePointLight() { DeletePointLightTime = engine::Time::time(); }

// ---- the facade's passage ----------------------------------------------------------------------

void BoxStarEffectStarter::Begin(engine::GameObject& cameraObject, int32_t configId) {
  // One effect at a time: the running one would keep its cameras and input with nothing left to
  // close it.
  Close();
  // Begin uses the cameras and materials that Awake builds, so it relies on Awake having run
  // within AddComponent.
  if (auto* effect = cameraObject.AddComponent<BoxStarEffect>()) effect->Begin(configId);
}

void BoxStarEffectStarter::Close() {
  if (BoxStarEffect* running = BoxStarEffect::Instance.value().get()) running->Close();
}

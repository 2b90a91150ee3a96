#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class Material;
class Mesh;
class Object;
class Texture;
}  // namespace engine
class BoxStarEffectTab;
class BoxStarGlow;

// The largest 16:9 area centred on a W x H screen: Wf x Hf pixels with a left margin ox and a
// bottom margin oy (integer halves). The paper picture is shown in it.
struct PaperFrame {
  int W = 0, H = 0;
  int Wf = 0, Hf = 0;
  int ox = 0, oy = 0;

  static PaperFrame ForScreen(int W, int H);
  // Whether the screen is wider than 16:9.
  bool Wide() const { return static_cast<float>(W) / static_cast<float>(H) > 16.0f / 9.0f; }
};

// The star-drawing chest: over the scene a sheet of paper with a constellation; a finger shows
// the stroke, the player traces the points in order with one touch, the paper burns and, for rows
// that open one, a chest opens. It lives on the main camera's object from UITools.StartBoxStartEffect
// until Close; everything it makes lives on the layer BoxStarEffect, seen only by its two cameras:
// the orthographic effect camera at the origin (paper, point overlays, drawing effects; one world
// unit a screen pixel at depth 1000) and the box camera at x = -10000 (backdrop and chest, with the
// glow). It talks to the Lua panel "UIBoxStartEffectPanel" by name.
class BoxStarEffect : public engine::Behaviour {
  MM_OBJECT(BoxStarEffect, engine::Behaviour)
 public:
  enum class EffectState { Ready = 0, BeginEffect = 1, Teach = 2, Draw = 3, FinishEffect = 4, PaperEffect = 5, BoxOpen = 6, Finish = 7 };
  // What a load brings, for OnLoaded.
  enum class Resource { Paper, BurnMask, Finger, Line, Mouse, Finish, Active, Fire, PointPicture, PointGlow, Backdrop, Box };

  static constexpr float kNever = std::numeric_limits<float>::max();
  static constexpr float kLongAgo = std::numeric_limits<float>::lowest();
  static constexpr float kHitRadiusSquared = 2500;  // 50 texture pixels
  static constexpr float kTeachSpeed = 300;         // texture pixels a second
  static constexpr float kLineSpeed = 500;
  static constexpr float kTeachPause = 1.5f;
  static constexpr float kFinishSeconds = 2.5f;
  static constexpr float kBoxOpenSeconds = 7;
  static constexpr float kShowItemSeconds = 5.5f;
  static constexpr const char* kBurnMask = "GUIResource/UITexture/BoxStar/diss.png";
  static constexpr const char* kBackdrop = "GUIResource/UITexture/BoxStar/boxback.png";
  static constexpr const char* kBox = "Prefab/Effect/UI_tongyong/liumangxing/ZC_kaibaoxiang01.prefab";
  static constexpr const char* kPointFolder = "GUIResource/UITexture/BoxStar";

  // The most recently created effect; empty once it is closed.
  static inline engine::PerEngine<engine::Ref<BoxStarEffect>> Instance;

  BoxStarEffect() = default;

  std::shared_ptr<BoxStarEffectTab> Tab;
  EffectState state = EffectState::Ready;
  float stateStartTime = 0;
  int32_t LoadedCount = 0;
  int32_t CurIndex = 1;
  engine::Vector2 CurTexPos{0, 0};
  float EndTime = kLongAgo;
  int32_t lastPoint = -1;
  std::vector<int32_t> LightedPointList;
  engine::Vector2 CurLinePosition{0, 0};
  engine::Ref<engine::GameObject> CurLineEffect;
  bool ItemPromptShow = false;
  engine::Ref<engine::GameObject> Finger, MouseEffect, LineEffect, FinishEffect;
  std::vector<engine::Ref<engine::GameObject>> ActiveEffect, FireEffect;

  // The scene it builds.
  engine::Ref<engine::Camera> effectCamera, boxCamera;
  engine::Ref<BoxStarGlow> boxCameraGlow;
  engine::Ref<engine::GameObject> BackGround;
  engine::Ref<engine::Material> BackGroundMat;
  engine::Ref<engine::Mesh> BackGroundMesh;
  engine::Ref<engine::Texture> BackGroundTex, DissolutionTex;
  engine::Ref<engine::GameObject> BoxBackGround;
  engine::Ref<engine::Material> BoxBackGroundMat;
  engine::Ref<engine::Mesh> BoxBackGroundMesh;
  engine::Ref<engine::Texture> BoxBackGroundTex;
  engine::Ref<engine::GameObject> Box;
  std::map<int32_t, engine::Ref<engine::GameObject>> pointLightList;
  std::vector<engine::Ref<engine::GameObject>> DrawEffectList, DeleteEffectList;
  float DeleteEffectTime = kNever;
  float DeletePointLightTime = kNever;

  // Starts row `id` of BoxStarEffectConfig. A row that is missing, has fewer than two points or
  // lists of different lengths is refused with an error: the effect stays idle and invisible.
  void Begin(int32_t id);
  // Removes the effect and everything it made, now (the component itself at the end of the frame).
  void Close();
  bool closed() const { return closed_; }

  // Index of the point within 50 texture pixels of a screen position, or -1: `next` first, then
  // `last`, then the lowest index.
  int32_t GetPoint(engine::Vector2 inputpos, int32_t next, int32_t last) const;
  // The mapping between screen pixels (origin bottom left), paper-picture pixels (origin top left,
  // y down; w x h the picture's size) and the effect camera's world.
  static engine::Vector2 ScreenToTexturePos(engine::Vector2 screen, float width, float height);
  static engine::Vector3 TextureToWorldPos(engine::Vector2 texpos, float width, float height);
  static engine::Vector3 ScreenToWorldPos(engine::Vector2 screen, float w, float h);

  void EnterTeachState();
  void OnEndTeach();
  void EnterDrawState();
  void EnterFinishEffectState();
  void EnterPaperEffectState();
  void EnterBoxState();
  // Starts the fade of the point overlays.
  void DeletePointLight();

  // A requested resource arrived (null: it failed, nothing counts); `index` is the point's for
  // the per-point kinds. Ignored once the effect is closed.
  void OnLoaded(Resource kind, int32_t index, engine::Object* asset);
  // The count of arrivals that lets the effect leave Ready: 3n + 6, or 3n + 8 with a chest.
  int32_t ResourcesNeeded() const;
  std::size_t PointCount() const { return points_.size(); }
  const std::vector<engine::Vector2>& Points() const { return points_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The creation step: the two cameras, the paper and the backdrop.
  void BuildScene();
  void RequestResources();
  void Request(const std::string& path, Resource kind, int32_t index);
  void RequestPointPictures();
  engine::GameObject* TemplateCopy(engine::Object* asset, bool hideAndLayer) const;
  void PlaceOverlay(int32_t index);

  void UpdateFades(float now);
  void RetireDrawnEffects(float now);
  void TeachStep(float now, float dt, bool click);
  void ApplyLoaded(Resource kind, int32_t index, engine::Object* asset);
  void DrawStep(float now, float dt, bool raise, engine::Vector2 pointer);
  // Puts the object at the world position of a texture point; null does nothing.
  void PutAt(engine::GameObject* go, engine::Vector2 texpos) const;
  void AddDrawnCopy(engine::GameObject* templ, engine::Vector2 texpos);
  void SetOverlayPower(int32_t index, float power);
  float TexW() const;
  float TexH() const;
  engine::Vector3 WorldOf(engine::Vector2 texpos) const { return TextureToWorldPos(texpos, TexW(), TexH()); }
  // Destroys everything made; safe to run again.
  void CleanUp();

  std::vector<engine::Vector2> points_;
  std::vector<int32_t> pointNumbers_;
  std::vector<engine::Ref<engine::Texture>> pointPictures_;
  std::vector<engine::Ref<engine::Material>> overlayMaterials_;
  std::vector<engine::Ref<engine::Mesh>> overlayMeshes_;
  bool begun_ = false;
  bool closed_ = false;
  bool paperArrived_ = false;
};

// The star-drawing chest as UITools drives it: one effect at a time on the main camera's object;
// a new start closes the running one first.
class BoxStarEffectStarter {
 public:
  static void Begin(engine::GameObject& cameraObject, int32_t configId);
  static void Close();
};

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/timeline/TimelineItem.h"

namespace engine {
class BezierPath;
class Camera;
class CameraPathMover;
class LineRenderer;
class Transform;
}  // namespace engine
class OldPhoto;
class ShortCameraShake;

// The game's own cutscene items beside the package's: the story panel's subtitles and fades,
// camera fades, shakes and the old-photo look, camera paths, movie scripts, effects on actors and
// lines between two bones. The cutscene calls them by their kind (Part of the timeline engine);
// items that act only in the running game do nothing while the cutscene is previewed.

// Whether the item's cutscene runs in the game (an item outside a cutscene counts as in it).
bool CutsceneRunsInGame(const engine::TimelineItem& item);
// The actors of the item's track group; none outside one.
std::vector<engine::GameObject*> CutsceneActors(const engine::TimelineItem& item);

// A subtitle line on the story panel.
class zimuTalkActionEvent : public engine::GlobalAction {
  MM_OBJECT(zimuTalkActionEvent, engine::GlobalAction)
 public:
  std::string languageKey;
  int32_t charPerScond = 20;
  float endLineDelay = 0.5f;
  void Trigger() override;
  void End() override;
};

// The story panel fades to black over the span less `labelShowTime`, showing the key's text.
class FadeInActionEvent : public engine::GlobalAction {
  MM_OBJECT(FadeInActionEvent, engine::GlobalAction)
 public:
  float labelShowTime = 0;
  std::string fadeInShowKey;
  void Trigger() override;
  void End() override;
};

// The story panel fades in over `fadeInTime` and holds for the rest of the span.
class FadeInOutActionEvent : public engine::GlobalAction {
  MM_OBJECT(FadeInOutActionEvent, engine::GlobalAction)
 public:
  float fadeInTime = 0;
  void Trigger() override;
  void End() override;
};

// The story panel's black fades away over the span.
class FadeOutActionEvent : public engine::GlobalAction {
  MM_OBJECT(FadeOutActionEvent, engine::GlobalAction)
 public:
  void Trigger() override;
  void End() override;
};

// Plays the movie script "Movie/<animationName>.txt" (with `bProfession`, the main player's
// profession after the name) on a fresh movie player of the scene manager.
class PlayCameraAnimation : public engine::GlobalAction {
  MM_OBJECT(PlayCameraAnimation, engine::GlobalAction)
 public:
  std::string animationName;
  bool bProfession = false;
  double Profession = 0;
  std::string MoviePath() const;
  void Start() override;
  void Trigger() override;
};

// Fades the actor camera's image out (or in) over a second.
class CameraFadeAction : public engine::ActorAction {
  MM_OBJECT(CameraFadeAction, engine::ActorAction)
 public:
  bool FadeOut = true;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
};

// Shakes the actor for the span: a swing every `per` seconds of strength `power`.
class CameraShakeAction : public engine::ActorAction {
  MM_OBJECT(CameraShakeAction, engine::ActorAction)
 public:
  float power = 10;
  float per = 0.01f;
  engine::RevertMode editorRevertMode = engine::RevertMode::Revert;
  engine::RevertMode runtimeRevertMode = engine::RevertMode::Finalize;
  engine::Ref<ShortCameraShake> shake;
  // Whole swings in `duration` seconds.
  int32_t SwingCount() const;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
  void RecordRevert(std::vector<engine::RevertRecord>& records) override;
};

// The old-photo look on `OldCamera` fades in over the span, and stays.
class OldPhotoFadeInAction : public engine::ActorAction {
  MM_OBJECT(OldPhotoFadeInAction, engine::ActorAction)
 public:
  engine::Ref<engine::Camera> OldCamera;
  engine::Ref<OldPhoto> oldPhoto;
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
};

// The old-photo look on `OldCamera` fades out over the span.
class OldPhotoFadeOutAction : public engine::ActorAction {
  MM_OBJECT(OldPhotoFadeOutAction, engine::ActorAction)
 public:
  engine::Ref<engine::Camera> OldCamera;
  engine::Ref<OldPhoto> oldPhoto;
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
};

// Pauses the actor's camera-path animator.
class PausePathAnimation : public engine::ActorEvent {
  MM_OBJECT(PausePathAnimation, engine::ActorEvent)
 public:
  void Trigger(engine::GameObject* actor) override;
};

// Plays `animator` over the span and stops it at the end.
class PlayPathAnimation : public engine::ActorAction {
  MM_OBJECT(PlayPathAnimation, engine::ActorAction)
 public:
  engine::Ref<engine::CameraPathMover> animator;
  engine::Ref<engine::BezierPath> bezier;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
};

// Lines stretched between a bone of the actor and a bone of `targetObj` for the span: a copy of
// `lineObj` under the cutscene instance, its line renderers' two points on the bones each frame.
class PlayLineRenderEvent : public engine::ActorAction {
  MM_OBJECT(PlayLineRenderEvent, engine::ActorAction)
 public:
  engine::Ref<engine::GameObject> lineObj;
  std::string fromBoneName;
  engine::Ref<engine::GameObject> targetObj;
  std::string targetBoneName;
  engine::Ref<engine::GameObject> insGameObj;
  std::vector<engine::Ref<engine::LineRenderer>> renderBinderes;
  engine::Ref<engine::Transform> fromTrans;
  engine::Ref<engine::Transform> toTrans;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
  void LateUpdate() override;
};

// An effect on the actor (or one of its bones) for the span; its template is loaded before play.
class RolePlayTx : public engine::ActorAction {
  MM_OBJECT(RolePlayTx, engine::ActorAction)
 public:
  std::string _txResPath;
  int32_t layer = 17;
  engine::Vector3 txPosition{0, 0, 0};
  engine::Vector3 txScale{1, 1, 1};
  bool roleHeight = false;
  std::string boneName;
  engine::Ref<engine::GameObject> txTemplate;
  std::vector<engine::Ref<engine::GameObject>> allTx;
  void PreLoadRes() override;
  void Trigger(engine::GameObject* actor) override;
  void End(engine::GameObject* actor) override;
  void RecordRevert(std::vector<engine::RevertRecord>& records) override;
};

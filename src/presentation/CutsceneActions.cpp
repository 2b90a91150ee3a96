/*
 * Turns the timeline's calls on cutscene items into story panel commands, a movie script, camera
 * components, path movement, stretched lines and effect copies. PreLoadRes and Start fetch what an
 * item needs beforehand, Trigger begins the effect, and End, where an item has one, stops it or
 * removes what was made. Objects needed across calls are held in engine::Ref members and tested
 * for null at each use, so a missing one is skipped. ReflectCutsceneActions registers the item
 * types and their authored fields with the engine.
 */
#include "presentation/CutsceneActions.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/timeline/CameraPathMover.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineTrack.h"
#include "lua/Function.h"
#include "presentation/CameraShake.h"
#include "presentation/CutScenePlayController.h"
#include "presentation/CutsceneModels.h"
#include "presentation/MovieClip.h"
#include "presentation/PresentationModule.h"
#include "presentation/SceneVisuals.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"
#include "scene/SceneManager.h"
#include "ui/UITools.h"

using engine::GameObject;
using engine::Variant;
using StoryScreenCommand::Number;

bool CutsceneRunsInGame(const engine::TimelineItem& item) {
  const engine::Cutscene* c = item.cutscene();
  return !c || c->isRunningInGame;
}

// The list is empty when the item has no track or the track has no group, so callers can loop over
// it without a check.
std::vector<GameObject*> CutsceneActors(const engine::TimelineItem& item) {
  std::vector<GameObject*> actors;
  engine::TimelineTrack* t = item.track();
  if (engine::TrackGroup* g = t ? t->group() : nullptr) g->Actors(actors);
  return actors;
}

namespace {

// Reusing a component already on the object keeps repeated triggers, or several items aimed at one
// object, from stacking copies of it. The object owns the component; callers get a reference.
template <class T>
T& GetOrAdd(GameObject& go) {
  T* c = go.GetComponent<T>();
  return c ? *c : *go.AddComponent<T>();
}

bool LuaHostExists() { return LuaClient::Instance.get() != nullptr; }

}  // namespace

// ---- the story panel ----

void zimuTalkActionEvent::Trigger() {
  // Without a key there is no text to show, so the panel is left as it is and the mistake is
  // logged.
  if (languageKey.empty()) {
    LogManager::LogError("字幕没有填key");
    return;
  }
  // The three parts are joined with "&" in the order mode 1 expects. A key "k" with the default
  // speed and delay gives "k&20&0.5".
  StoryScreenCommand::ShowStory(
      1, Variant(languageKey + "&" + std::to_string(charPerScond) + "&" + Number(endLineDelay)));
}
void zimuTalkActionEvent::End() { StoryScreenCommand::CloseStory(); }

void FadeInActionEvent::Trigger() {
  // The fade gets what is left of the span after the label's time: a duration of 3 with
  // labelShowTime 1 sends "2&" followed by the key.
  StoryScreenCommand::ShowStory(2, Variant(Number(duration - labelShowTime) + "&" + fadeInShowKey));
}
void FadeInActionEvent::End() { StoryScreenCommand::CloseStory(); }

void FadeInOutActionEvent::Trigger() {
  // The two numbers add up to the whole span: duration 5 with fadeInTime 1 sends "1&4", one second
  // of fade and four of hold.
  if (LuaHostExists()) StoryScreenCommand::ShowStory(4, Variant(Number(fadeInTime) + "&" + Number(duration - fadeInTime)));
}
void FadeInOutActionEvent::End() {
  if (LuaHostExists()) StoryScreenCommand::CloseStory();
}

// Mode 3 takes the bare number, so the duration is passed without being turned into text.
void FadeOutActionEvent::Trigger() { StoryScreenCommand::ShowStory(3, Variant(duration)); }
void FadeOutActionEvent::End() { StoryScreenCommand::CloseStory(); }

// ---- the movie ----

std::string PlayCameraAnimation::MoviePath() const {
  // With animationName "a" and Profession 3 this gives "Movie/a3.txt" when bProfession is set,
  // else "Movie/a.txt".
  return "Movie/" + animationName + (bProfession ? Number(Profession) : std::string()) + ".txt";
}

// Asks the scripts for the profession that MoviePath appends, so it has to run before Trigger. If
// there is no Lua host, the call fails or the first result is not a number, Profession keeps the
// value it had.
void PlayCameraAnimation::Start() {
  if (!bProfession) return;
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  const std::optional<lua::Results> results = lua->CallFunction("PlayerData.GetProfession");
  if (results && !results->empty() && (*results)[0].IsNumber()) Profession = (*results)[0].ToDouble();
}

void PlayCameraAnimation::Trigger() {
  if (engine::Camera* main = engine::Camera::main()) main->gameObject()->SetActive(true);
  SceneManager* scene = SceneManager::Instance.get();
  if (!scene) {
    LogManager::LogError("PlayCameraAnimation: no scene manager to play \"" + MoviePath() + "\"");
    return;
  }
  if (auto* movie = dynamic_cast<MovieClip*>(scene->CreateMovie(0))) movie->LoadAndPlay(MoviePath());
}

// ---- cameras ----

void CameraFadeAction::Trigger(GameObject* actor) {
  // An actor without a camera is left alone, so the fade component is not added to it.
  if (!CutsceneRunsInGame(*this) || !actor || !actor->GetComponent<engine::Camera>()) return;
  GetOrAdd<BgFadeChange>(*actor).set_clamp0(FadeOut);
}

void CameraFadeAction::End(GameObject* actor) {
  if (!actor) return;
  // Destroys the component, not the actor. No preview check is needed, since an actor that was
  // never given the component has nothing to remove.
  if (BgFadeChange* fade = actor->GetComponent<BgFadeChange>()) engine::Object::Destroy(fade);
}

int32_t CameraShakeAction::SwingCount() const {
  // Written as a negation so that NaN is caught along with zero and negative values; dividing by
  // zero would give a value that cannot be converted to an integer.
  if (!(per > 0)) return 0;
  // The cast drops the unfinished swing: a duration of 1.1 with per 0.25 is 4.4, so 4 swings.
  return static_cast<int32_t>(duration / per);
}

void CameraShakeAction::Trigger(GameObject* actor) {
  if (!CutsceneRunsInGame(*this) || !actor) return;
  ShortCameraShake& s = GetOrAdd<ShortCameraShake>(*actor);
  // Kept for End, which works from this reference and ignores the actor it is given.
  shake = &s;
  s.Shake(SwingCount(), per, power, ShortCameraShake::CameraShakeMode::Random);
}

void CameraShakeAction::End(GameObject* actor) {
  (void)actor;
  if (ShortCameraShake* s = shake.get()) s->EndShake(true);
}

// Adds one record for each actor that has a shake component at the time of the call; the others
// get none.
void CameraShakeAction::RecordRevert(std::vector<engine::RevertRecord>& records) {
  for (GameObject* actor : CutsceneActors(*this)) {
    ShortCameraShake* s = actor->GetComponent<ShortCameraShake>();
    if (!s) continue;
    // The callback holds a Ref instead of the raw pointer because it runs later, when the
    // component may already be gone.
    engine::Ref<ShortCameraShake> ref(s);
    records.push_back({engine::Ref<engine::Object>(s),
                       [ref] {
                         if (ShortCameraShake* live = ref.get()) live->EndShake(true);
                       },
                       editorRevertMode, runtimeRevertMode});
  }
}

void OldPhotoFadeInAction::PreLoadRes() {
  // The component is put on the camera before play, so Trigger has only to start it. The fade-out
  // item finds the same component on the same camera, which lets it end the look this one began.
  if (engine::Camera* camera = OldCamera.get()) oldPhoto = &GetOrAdd<OldPhoto>(*camera->gameObject());
}
void OldPhotoFadeInAction::Trigger(GameObject* actor) {
  (void)actor;
  if (OldPhoto* look = oldPhoto.get()) look->Begin(duration);
}

void OldPhotoFadeOutAction::PreLoadRes() {
  if (engine::Camera* camera = OldCamera.get()) oldPhoto = &GetOrAdd<OldPhoto>(*camera->gameObject());
}
void OldPhotoFadeOutAction::Trigger(GameObject* actor) {
  (void)actor;
  if (OldPhoto* look = oldPhoto.get()) look->End(duration);
}

void PausePathAnimation::Trigger(GameObject* actor) {
  if (!actor) return;
  engine::CameraPathMover* mover = actor->GetComponent<engine::CameraPathMover>();
  // The mover is looked up on the actor itself, unlike PlayPathAnimation, which uses its own
  // animator field.
  if (!mover) {
    LogManager::LogError("播放路径动画必须放在cameraPath节点上");
    return;
  }
  mover->Pause();
}

void PlayPathAnimation::Trigger(GameObject* actor) {
  engine::CameraPathMover* mover = animator.get();
  // The actor only has to exist; what plays is the mover named by animator.
  if (!actor || !mover) return;
  bezier = mover->gameObject()->GetComponent<engine::BezierPath>();
  mover->Play();
}

void PlayPathAnimation::End(GameObject* actor) {
  (void)actor;
  if (engine::CameraPathMover* mover = animator.get()) mover->Stop();
}

// ---- lines and effects ----

void PlayLineRenderEvent::Trigger(GameObject* actor) {
  GameObject* templ = lineObj.get();
  if (!templ) return;
  // The copy goes under the running cutscene's object, or has no parent if none of that name is
  // found.
  GameObject* under = GameObject::Find(CutScenePlayController::kInstanceName);
  GameObject* copy = engine::Instantiate(templ, under ? under->transform() : nullptr, false);
  insGameObj = copy;
  renderBinderes.clear();
  for (engine::LineRenderer* line : copy->GetComponentsInChildren<engine::LineRenderer>(true)) renderBinderes.emplace_back(line);
  GameObject* from = UITools::FindGameObject(actor, fromBoneName);
  GameObject* to = UITools::FindGameObject(targetObj.get(), targetBoneName);
  // Both ends are needed. If either bone is missing the two references stay unset, and LateUpdate
  // leaves the lines as they were authored.
  if (from && to) {
    fromTrans = from->transform();
    toTrans = to->transform();
  }
}

void PlayLineRenderEvent::LateUpdate() {
  const engine::Transform* from = fromTrans.get();
  const engine::Transform* to = toTrans.get();
  if (!from || !to) return;
  for (const engine::Ref<engine::LineRenderer>& ref : renderBinderes) {
    engine::LineRenderer* line = ref.get();
    if (!line) continue;
    // Points 0 and 1 must exist before they are set. The count is only raised, so a line authored
    // with more points keeps the rest.
    if (line->positionCount() < 2) line->set_positionCount(2);
    line->SetPosition(0, from->position());
    line->SetPosition(1, to->position());
  }
}

void PlayLineRenderEvent::End(GameObject* actor) {
  (void)actor;
  if (GameObject* copy = insGameObj.get()) engine::Object::Destroy(copy);
  // Dropping the references stops LateUpdate from moving lines and makes a second End harmless.
  insGameObj = nullptr;
  renderBinderes.clear();
  fromTrans = nullptr;
  toTrans = nullptr;
}

void RolePlayTx::PreLoadRes() {
  if (_txResPath.empty()) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return;
  // The load may finish after this item is gone, so the callback holds a Ref and checks it before
  // storing the template. An asset that is not a GameObject is ignored, and Trigger then reports
  // the effect as missing.
  engine::Ref<RolePlayTx> self(this);
  rm->Load(_txResPath, LoadCachType::Obj, LoadModelType::None, false, false, Variant(),
           AsyncLoadCallBack([self](Variant, engine::Object* asset) {
             RolePlayTx* item = self.get();
             auto* templ = dynamic_cast<GameObject*>(asset);
             if (item && templ) item->txTemplate = templ;
           }));
}

void RolePlayTx::Trigger(GameObject* actor) {
  GameObject* templ = txTemplate.get();
  if (!templ) {
    LogManager::LogError("特效不存在");
    return;
  }
  GameObject* copy = engine::Instantiate(templ);
  // The parent is the named bone if it is found, else the actor, else none.
  engine::Transform* parent = actor ? actor->transform() : nullptr;
  if (!boneName.empty())
    if (GameObject* bone = UITools::FindGameObject(actor, boneName)) parent = bone->transform();
  engine::Transform* t = copy->transform();
  // Parenting comes first because the position, rotation and scale set below are relative to the
  // parent.
  t->SetParent(parent, false);
  // With roleHeight the model's body height replaces txPosition: a height of 1.8 gives (0, 1.8,
  // 0). If no model is found, the copy keeps its template's position.
  if (roleHeight) {
    if (const staticRoleObject* model = actor ? actor->GetComponentInChildren<staticRoleObject>(true) : nullptr)
      t->set_localPosition(engine::Vector3(0, model->BodyHeight(), 0));
  } else {
    t->set_localPosition(txPosition);
  }
  t->set_localRotation(engine::Quaternion::identity());
  t->set_localScale(txScale);
  BaseObject::SetLayer(t, layer);
  allTx.emplace_back(copy);
}

void RolePlayTx::End(GameObject* actor) {
  (void)actor;
  // Every copy made since the last End is destroyed, whichever actor the call is for.
  for (const engine::Ref<GameObject>& ref : allTx)
    if (GameObject* go = ref.get()) engine::Object::Destroy(go);
  allTx.clear();
}

// Adds no records; it acts at once, destroying all direct children of each actor, not just the
// copies in allTx.
void RolePlayTx::RecordRevert(std::vector<engine::RevertRecord>& records) {
  (void)records;
  for (GameObject* actor : CutsceneActors(*this)) {
    engine::Transform* at = actor->transform();
    // Counting down keeps the remaining indices valid even if a destroyed child leaves the list
    // immediately.
    for (int i = at->childCount(); i-- > 0;) engine::Object::Destroy(at->GetChild(i)->gameObject());
  }
}

// Fields filled while playing, such as shake, oldPhoto, bezier, txTemplate and allTx, are left
// out. Profession is registered although Start may overwrite it, so an authored value serves when
// the scripts give none.
void ReflectCutsceneActions() {
  engine::Reflect<zimuTalkActionEvent>()
      .Field("languageKey", &zimuTalkActionEvent::languageKey)
      .Field("charPerScond", &zimuTalkActionEvent::charPerScond)
      .Field("endLineDelay", &zimuTalkActionEvent::endLineDelay);
  engine::Reflect<FadeInActionEvent>()
      .Field("labelShowTime", &FadeInActionEvent::labelShowTime)
      .Field("fadeInShowKey", &FadeInActionEvent::fadeInShowKey);
  engine::Reflect<FadeInOutActionEvent>().Field("fadeInTime", &FadeInOutActionEvent::fadeInTime);
  engine::Reflect<FadeOutActionEvent>();
  engine::Reflect<PlayCameraAnimation>()
      .Field("animationName", &PlayCameraAnimation::animationName)
      .Field("bProfession", &PlayCameraAnimation::bProfession)
      .Field("Profession", &PlayCameraAnimation::Profession);
  engine::Reflect<CameraFadeAction>().Field("FadeOut", &CameraFadeAction::FadeOut);
  engine::Reflect<CameraShakeAction>()
      .Field("power", &CameraShakeAction::power)
      .Field("per", &CameraShakeAction::per)
      .Field("editorRevertMode", &CameraShakeAction::editorRevertMode)
      .Field("runtimeRevertMode", &CameraShakeAction::runtimeRevertMode);
  engine::Reflect<OldPhotoFadeInAction>().Field("OldCamera", &OldPhotoFadeInAction::OldCamera);
  engine::Reflect<OldPhotoFadeOutAction>().Field("OldCamera", &OldPhotoFadeOutAction::OldCamera);
  engine::Reflect<PausePathAnimation>();
  engine::Reflect<PlayPathAnimation>().Field("animator", &PlayPathAnimation::animator);
  engine::Reflect<PlayLineRenderEvent>()
      .Field("lineObj", &PlayLineRenderEvent::lineObj)
      .Field("fromBoneName", &PlayLineRenderEvent::fromBoneName)
      .Field("targetObj", &PlayLineRenderEvent::targetObj)
      .Field("targetBoneName", &PlayLineRenderEvent::targetBoneName);
  engine::Reflect<RolePlayTx>()
      .Field("_txResPath", &RolePlayTx::_txResPath)
      .Field("layer", &RolePlayTx::layer)
      .Field("txPosition", &RolePlayTx::txPosition)
      .Field("txScale", &RolePlayTx::txScale)
      .Field("roleHeight", &RolePlayTx::roleHeight)
      .Field("boneName", &RolePlayTx::boneName);
}

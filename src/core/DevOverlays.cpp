/*
 * Small components that print debug readouts in the GUI pass, hide scene objects for a while, or
 * remove their own object. DebugLog and FrameLog gather numbers in Update and only format them in
 * OnGUI, through the shared Label and FloatText helpers. DebugLog also refills its particle list
 * on each scene load and recounts it about once a second. AwakeHideComponent remembers what it
 * switched off so that its destruction can undo exactly that.
 */
#include "core/DevOverlays.h"

#include <charconv>

#include "core/CoreModule.h"
#include "core/CorePorts.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/Gui.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneManager.h"

namespace {

std::string FloatText(float v) {
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so
  // 50.0f gives "50" and not the "50.000000" of std::to_string.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

engine::Rect Line(float y) {
  return engine::Rect(static_cast<float>(engine::Screen::width()) / 2, y, DebugLog::kLineWidth, DebugLog::kLineHeight);
}

const engine::Color kRed{1, 0, 0, 1}, kYellow{1, 0.92f, 0.016f, 1}, kWhite{1, 1, 1, 1};

void Label(float y, const std::string& text, engine::Color color) {
  engine::GUIStyle style = engine::GUI::DefaultLabelStyle();
  style.normal.textColor = color;
  engine::GUI::Label(Line(y), text, style);
}

}  // namespace

std::string PercentText(float share) { return FloatText(share * 100); }

// ---- DebugLog

void DebugLog::Awake() {
  Instance = this;
  engine::SceneManager::sceneLoaded() +=
      engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>::Member(this, &DebugLog::OnSceneLoaded);
}

void DebugLog::OnDestroy() {
  // Cleared only while it still points here, so a later DebugLog that took the slot keeps it.
  if (Instance.get() == this) Instance.reset();
}

void DebugLog::OnSceneLoaded(engine::Scene*, engine::LoadSceneMode) { CollectParticleSystems(); }

void DebugLog::CollectParticleSystems() {
  pslist.clear();
  // Zero makes the next Update recount at once instead of up to a second later.
  psTimer = 0;
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) return;
  for (engine::GameObject* root : scene->GetRootGameObjects())
    for (engine::ParticleSystem* ps : root->GetComponentsInChildren<engine::ParticleSystem>(true)) pslist.emplace_back(ps);
}

void DebugLog::CountParticles() {
  psCount = 0;
  psSendCount = 0;
  for (const engine::Ref<engine::ParticleSystem>& ref : pslist) {
    // A system destroyed since the scene loaded counts as not active.
    engine::ParticleSystem* ps = ref.get();
    if (!ps || !ps->gameObject()->activeInHierarchy()) continue;
    ++psCount;
    psSendCount += ps->particleCount();
  }
}

void DebugLog::Update() {
  ++frameCount;
  const float now = engine::Time::time();
  // The rate is an average over the time really passed: 33 frames in 1.1 s give 30. The divisor is
  // above 1 here, so it cannot be zero.
  if (now - updateFpsTime > 1.0f) {
    fps = static_cast<float>(frameCount) / (now - updateFpsTime);
    frameCount = 0;
    updateFpsTime = now;
  }
  psTimer -= engine::Time::deltaTime();
  if (psTimer <= 0) {
    CountParticles();
    psTimer = 1.0f;
  }
}

void DebugLog::OnGUI() {
  // Below 17 is red, 17 up to just under 25 is yellow, and 25 or more is white.
  Label(0, "FPS : " + FloatText(fps), fps < 17 ? kRed : fps < 25 ? kYellow : kWhite);
  Label(20, "ScenePS : (" + std::to_string(psCount) + ")" + std::to_string(psSendCount), kWhite);
  ITrafficCounters& traffic = CorePorts::Traffic();
  Label(40, "Send : (" + std::to_string(traffic.SentCount()) + ")" + std::to_string(traffic.SentTotal()), kWhite);
  Label(60, "Revc : (" + std::to_string(traffic.ReceivedCount()) + ")" + std::to_string(traffic.ReceivedTotal()), kWhite);
}

// ---- FrameLog

void FrameLog::Update() {
  const float delta = engine::Time::deltaTime();
  // 0.04 s is one frame at 25 a second and 0.0555555 s about one at 18. A 0.05 s frame raises only
  // UpCount18, a 0.03 s frame raises both.
  if (delta < 0.04f) ++UpCount25;
  if (delta < 0.0555555f) ++UpCount18;
  ++AllCount;
  const float now = engine::Time::time();
  if (now - startTime > kWindow) {
    // AllCount was raised in this same call, so it is at least 1. With 90 of 120 frames under the
    // limit the share is 0.75, printed as "75".
    persent25 = static_cast<float>(UpCount25) / static_cast<float>(AllCount);
    persent18 = static_cast<float>(UpCount18) / static_cast<float>(AllCount);
    UpCount25 = UpCount18 = AllCount = 0;
    startTime = now;
  }
}

void FrameLog::OnGUI() {
  Label(160, "25帧百分比：" + PercentText(persent25) + "%", kWhite);
  Label(200, "18帧百分比：" + PercentText(persent18) + "%", kWhite);
}

// ---- AwakeHideComponent

void AwakeHideComponent::Start() {
  for (const std::string& name : needHideObStr) {
    engine::GameObject* go = engine::GameObject::Find(name);
    // Objects that were already inactive are not recorded, so OnDestroy does not switch on
    // something this component never hid.
    if (!go || !go->activeSelf()) continue;
    go->SetActive(false);
    hideObjs.emplace_back(go);
  }
}

void AwakeHideComponent::OnDestroy() {
  for (const engine::Ref<engine::GameObject>& ref : hideObjs)
    if (engine::GameObject* go = ref.get()) go->SetActive(true);
  hideObjs.clear();
}

// ---- AutoDestroyObject

void AutoDestroyObject::Update() {
  if (!m_match || m_match(*this)) engine::Object::Destroy(gameObject());
}

void ReflectDevOverlays() {
  engine::Reflect<DebugLog>()
      .StaticProp("Instance", [] { return DebugLog::Instance.get(); })
      .Field("fps", &DebugLog::fps)
      .Method("LogMem", &DebugLog::LogMem);
  engine::Reflect<FrameLog>()
      .Field("persent25", &FrameLog::persent25)
      .Field("persent18", &FrameLog::persent18);
  engine::Reflect<AwakeHideComponent>().Field("needHideObStr", &AwakeHideComponent::needHideObStr);
  engine::Reflect<AutoDestroyObject>();
}

/*
 * Builds and adjusts object subtrees (children, widget depths, activation, colliders) and plays UI
 * sounds. The subtree helpers keep nothing between calls; they work on the objects passed in.
 * Sound playback does have state: UIRegistry holds the last clip's name, its time and the
 * listener, while soundVolume is a static shared by all callers. The reflection block exposes most
 * of these calls by name.
 */
#include "toolkit/ToolkitUtil.h"

#include <algorithm>
#include <climits>

#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/core/Time.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::GameObject;

float ToolkitUtil::soundVolume = 1;

GameObject* ToolkitUtil::AddChild(GameObject* parent, GameObject* templateObject) {
  GameObject* go = nullptr;
  if (templateObject) {
    go = engine::Instantiate(templateObject, parent ? parent->transform() : nullptr, false);
    if (!go) {
      engine::LogError("ToolkitUtil.AddChild: the template could not be copied");
      return nullptr;
    }
  } else {
    go = GameObject::Create("GameObject");
    if (parent) go->transform()->SetParent(parent->transform(), false);
  }
  engine::Transform* t = go->transform();
  // A copy arrives with the template's own pose, which is overwritten here, so a caller that wants
  // an offset or a scale sets it after AddChild returns.
  t->set_localPosition(engine::Vector3(0, 0, 0));
  t->set_localRotation(engine::Quaternion(0, 0, 0, 1));
  t->set_localScale(engine::Vector3(1, 1, 1));
  // Without a parent the layer is left untouched.
  if (parent) go->set_layer(parent->layer());
  return go;
}

int ToolkitUtil::CalculateNextDepth(GameObject* go) {
  if (!go) return 0;
  // INT_MIN marks that no widget was found, which keeps negative depths apart from an empty
  // subtree: depths -5 and -3 give -2, no widgets give 0. Inactive widgets count too.
  int highest = INT_MIN;
  for (UIWidget* w : go->GetComponentsInChildren<UIWidget>(true)) highest = std::max(highest, w->depth());
  return highest == INT_MIN ? 0 : highest + 1;
}

// Every widget, inactive ones included, moves by the same amount, so their order among themselves
// is kept. The adjustment is returned even when no widget was found.
int ToolkitUtil::AdjustDepth(GameObject* go, int adjustment) {
  if (!go || adjustment == 0) return 0;
  for (UIWidget* w : go->GetComponentsInChildren<UIWidget>(true)) w->set_depth(w->depth() + adjustment);
  return adjustment;
}

void ToolkitUtil::SetActive(GameObject* go, bool state) {
  if (!go) return;
  if (state) {
    // Children first, so that the subtree wakes together.
    std::vector<GameObject*> stack;
    for (engine::Transform* c : go->transform()->children()) stack.push_back(c->gameObject());
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->SetActive(true);
      for (engine::Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
    }
    // Comes last because descendants of an inactive object stay inactive in the hierarchy whatever
    // their own flags say; this call then wakes them together. If go was already active, they wake
    // one by one in the loop above.
    go->SetActive(true);
  } else {
    // Descendants keep their own flags, but a later SetActive(true) switches all of them on,
    // including those that had been turned off individually.
    go->SetActive(false);
  }
}

void ToolkitUtil::SetActiveSelf(GameObject* go, bool state) {
  if (go) go->SetActive(state);
}

void ToolkitUtil::MoveTop(GameObject* go, GameObject* pTarget) {
  if (!go || !pTarget) return;
  // The result is added to each depth, not assigned, so go's inner order survives: with a highest
  // target depth of 7, d is 8 and widgets at 0 and 2 move to 8 and 10.
  const int d = CalculateNextDepth(pTarget);
  for (UIWidget* w : go->GetComponentsInChildren<UIWidget>()) w->set_depth(w->depth() + d);
}

void ToolkitUtil::MarkParentAsChanged(GameObject* go) {
  if (!go) return;
  for (UIWidget* w : go->GetComponentsInChildren<UIWidget>()) {
    // Removal comes before the new lookup so that the widget does not stay with its former panel
    // after go has been moved in the hierarchy.
    w->RemoveFromPanel();
    w->CreatePanel();
  }
}

GameObject* ToolkitUtil::GetRoot(GameObject* go) {
  if (!go) return nullptr;
  return go->transform()->root()->gameObject();
}

engine::Vector2 ToolkitUtil::screenSize() {
  return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

// Tests run in order: repeat, volume, listener. Repeats are matched by clip name against the last
// accepted request only, so A, B, A in quick succession passes three times.
void ToolkitUtil::PlaySound(engine::AudioClip* clip, float volume, float pitch) {
  if (!clip) return;
  UIRegistry& ui = UIRegistry::Get();
  const float now = engine::Time::realtimeSinceStartup();
  // The same clip twice within a tenth of a second plays once.
  if (clip->name() == ui.lastSoundClip && ui.lastSoundTime >= 0 && now - ui.lastSoundTime < 0.1f &&
      now >= ui.lastSoundTime)
    return;
  // Recorded before the volume and listener tests, so a request that ends up silent still holds
  // back its repeats. A rejected repeat does not renew the time: requests at 0, 0.06 and 0.12 s
  // pass at 0 and 0.12.
  ui.lastSoundClip = clip->name();
  ui.lastSoundTime = now;
  volume *= soundVolume * ToolkitPorts::SoundVolume().UiVolume();
  // Written as a negated comparison so that a NaN volume is rejected as well.
  if (!(volume > 0.01f)) return;
  engine::AudioListener* listener = ui.soundListener.get();
  // The main camera's listener is stored for later calls. If none is found, null is stored and the
  // next call searches again.
  if (!listener) {
    engine::Camera* main = engine::Camera::main();
    listener = main ? main->gameObject()->GetComponent<engine::AudioListener>() : nullptr;
    ui.soundListener = listener;
  }
  // A disabled or inactive listener silences the sound; no other listener is tried in its place.
  if (!listener || !listener->enabled() || !listener->gameObject()->activeInHierarchy()) return;
  engine::GameObject* go = listener->gameObject();
  auto* source = go->GetComponent<engine::AudioSource>();
  if (!source) source = go->AddComponent<engine::AudioSource>();
  source->priority = 50;
  // The source is reused by later UI sounds on this object, so each call overwrites the pitch set
  // by the one before.
  source->pitch = pitch;
  source->PlayOneShot(clip, volume);
}

void ToolkitUtil::SetAudioListener(engine::AudioListener* listener) { UIRegistry::Get().soundListener = listener; }

// The members templates, messages and scripts reach.
void ReflectToolkitUtil() {
  using engine::Reflect;
  using engine::Variant;
  // AddChild is registered with the parent alone, so the template form is not reachable through
  // this entry. The two variants after PlaySound are its default volume and pitch.
  engine::Reflect<ToolkitUtil>(engine::DeclareStaticClass("ToolkitUtil"))
      .Static("AddChild", [](engine::GameObject* parent) { return ToolkitUtil::AddChild(parent); })
      .Static("CalculateNextDepth", [](engine::GameObject* go) { return ToolkitUtil::CalculateNextDepth(go); })
      .Static("AdjustDepth", [](engine::GameObject* go, int a) { return ToolkitUtil::AdjustDepth(go, a); })
      .Static("SetActive", [](engine::GameObject* go, bool s) { ToolkitUtil::SetActive(go, s); })
      .Static("SetActiveSelf", [](engine::GameObject* go, bool s) { ToolkitUtil::SetActiveSelf(go, s); })
      .Static("SetactiveSelf", [](engine::GameObject* go, bool s) { ToolkitUtil::SetactiveSelf(go, s); })
      .Static("MoveTop", [](engine::GameObject* go, engine::GameObject* t) { ToolkitUtil::MoveTop(go, t); })
      .Static("MarkParentAsChanged", [](engine::GameObject* go) { ToolkitUtil::MarkParentAsChanged(go); })
      .Static("PlaySound", [](engine::AudioClip* c, float v, float p) { ToolkitUtil::PlaySound(c, v, p); },
              {engine::Variant(1.0f), engine::Variant(1.0f)})
      .Static("SetAudioListener", [](engine::AudioListener* l) { ToolkitUtil::SetAudioListener(l); })
      .Static("GetRoot", [](engine::GameObject* go) { return ToolkitUtil::GetRoot(go); })
      .StaticProp("screenSize", [] { return ToolkitUtil::screenSize(); })
      .StaticField("soundVolume", &ToolkitUtil::soundVolume);
}

}  // namespace toolkit

namespace toolkit {

engine::BoxCollider* ToolkitUtil::AddWidgetCollider(engine::GameObject* go, bool considerInactive) {
  if (!go) return nullptr;
  auto* box = go->GetComponent<engine::BoxCollider>();
  if (!box) box = go->AddComponent<engine::BoxCollider>();
  if (const auto* w = go->GetComponent<UIWidget>()) {
    const engine::Vector4 d = w->drawingDimensions();
    // The vector holds two opposite corners, (x, y) and (z, w). Corners (0, -20) and (100, 20)
    // give the centre (50, 0) and the size 100 by 40.
    box->center = engine::Vector3((d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, 0);
    box->size = engine::Vector3(d.z - d.x, d.w - d.y, 0);
    return box;
  }
  // Passing go's transform twice measures the box relative to go itself, the space the collider's
  // centre and size are given in. This is the one branch where considerInactive matters.
  const engine::Bounds b = UIMath::CalculateRelativeWidgetBounds(go->transform(), go->transform(), considerInactive);
  box->center = b.center;
  box->size = engine::Vector3(b.size().x, b.size().y, 0);
  return box;
}

}  // namespace toolkit

/*
 * Decides how many UI units the screen height stands for and scales the root to match.
 * activeHeight makes that decision, and the scale, the pixel adjustment and the root size derive
 * from it, so they agree with one another. The screen is read on each call and Update rescales
 * every time, so a resize or a changed setting needs no event to take effect. Enabling and
 * disabling keep the root in the registry's list.
 */
#include "toolkit/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "toolkit/UIRegistry.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UIRoot::Scaling UIRoot::activeScaling() const {
  // Resolves the platform-dependent style to one of the other two, so activeHeight need only test
  // for Flexible.
  if (scalingStyle == Scaling::ConstrainedOnMobiles)
    return engine::Application::isMobilePlatform() ? Scaling::Constrained : Scaling::Flexible;
  return scalingStyle;
}

int UIRoot::activeHeight() const {
  const int sw = std::max(engine::Screen::width(), 1);
  const int sh = std::max(engine::Screen::height(), 1);
  if (activeScaling() == Scaling::Flexible) {
    // The upper limit is raised to the lower one if needed, because std::clamp requires them in
    // order. With the defaults a height of 200 gives 320, 1080 stays and 2000 gives 1536.
    int lo = std::max(minimumHeight, 1), hi = std::max(maximumHeight, lo);
    return std::clamp(sh, lo, hi);
  }
  const float aspect = static_cast<float>(sw) / static_cast<float>(sh);
  const float designAspect = static_cast<float>(std::max(manualWidth, 1)) / static_cast<float>(std::max(manualHeight, 1));
  if (fitWidth && fitHeight) {
    // A screen narrower than the design gets more units in height so that the full width still
    // fits: 1280 by 720 on a 1024 by 768 screen gives 1280 / 1.333 = 960. A wider one keeps the
    // manual height.
    if (aspect < designAspect) return static_cast<int>(std::lround(static_cast<float>(manualWidth) / aspect));
    return std::max(manualHeight, 1);
  }
  // Fitting the width alone lets the height follow the aspect: 1280 on a 2:1 screen gives 640.
  // With neither fit set, the manual height applies.
  if (fitWidth) return static_cast<int>(std::lround(static_cast<float>(manualWidth) / aspect));
  return std::max(manualHeight, 1);
}

float UIRoot::GetPixelSizeAdjustment(int screenHeight) const {
  screenHeight = std::max(screenHeight, 1);
  // 720 units on 1440 pixels give 0.5. Only the divisor comes from the argument; activeHeight
  // still reads the real screen.
  return static_cast<float>(activeHeight()) / static_cast<float>(screenHeight);
}

float UIRoot::pixelSizeAdjustment() const { return GetPixelSizeAdjustment(engine::Screen::height()); }

float UIRoot::GetPixelSizeAdjustment(const engine::GameObject* go) {
  if (!go) return 1;
  // The search begins at the object itself, so a root finds its own component; without a root
  // above, one unit counts as one pixel.
  for (const engine::Transform* t = go->transform(); t; t = t->parent())
    if (auto* root = t->gameObject()->GetComponent<UIRoot>()) return root->pixelSizeAdjustment();
  return 1;
}

engine::Vector2 UIRoot::GetRootSize() const {
  const float h = static_cast<float>(activeHeight());
  const float aspect = static_cast<float>(std::max(engine::Screen::width(), 1)) /
                       static_cast<float>(std::max(engine::Screen::height(), 1));
  return {h * aspect, h};
}

std::vector<UIRoot*> UIRoot::list() {
  std::vector<UIRoot*> out;
  // Find is used so that asking for the list does not create a registry.
  if (UIRegistry* r = UIRegistry::Find())
    for (const auto& ref : r->roots)
      if (UIRoot* x = ref.get()) out.push_back(x);
  return out;
}

void UIRoot::UpdateScale() {
  // An orthographic camera of size 1 sees 2 world units in height, so 720 UI units at 2 / 720 each
  // fill it exactly.
  const float s = 2.0f / static_cast<float>(std::max(activeHeight(), 1));
  engine::Transform* t = transform();
  engine::Vector3 cur = t->localScale();
  // Written only on a real difference, so the call in every Update leaves an unchanged transform
  // alone.
  if (std::fabs(cur.x - s) > 1e-7f || std::fabs(cur.y - s) > 1e-7f || std::fabs(cur.z - s) > 1e-7f)
    t->set_localScale(engine::Vector3(s, s, s));
}

void UIRoot::Awake() { UpdateScale(); }

void UIRoot::OnEnable() {
  auto& reg = UIRegistry::Get();
  // Keeps a root from being listed twice if it is enabled again while still present.
  for (const auto& r : reg.roots)
    if (r.get() == this) return;
  reg.roots.emplace_back(this);
}

void UIRoot::OnDisable() {
  // Find rather than Get, so that disabling a root during shutdown does not make a new registry.
  // Dead references are dropped along with this one.
  if (UIRegistry* reg = UIRegistry::Find())
    std::erase_if(reg->roots, [this](const engine::Ref<UIRoot>& r) { return r.get() == nullptr || r.get() == this; });
}

void UIRoot::Start() { UpdateScale(); }

void UIRoot::Update() { UpdateScale(); }

// The members templates, messages and scripts reach.
void ReflectUIRoot() {
  using engine::Reflect;
  Reflect<UIRoot>()
      .Field("manualWidth", &UIRoot::manualWidth)
      .Field("manualHeight", &UIRoot::manualHeight)
      .Field("fitWidth", &UIRoot::fitWidth)
      .Field("fitHeight", &UIRoot::fitHeight)
      .Field("minimumHeight", &UIRoot::minimumHeight)
      .Field("maximumHeight", &UIRoot::maximumHeight)
      .Field("scalingStyle", &UIRoot::scalingStyle)
      .Prop("activeHeight", &UIRoot::activeHeight)
      .Prop("pixelSizeAdjustment", [](UIRoot& r) { return r.pixelSizeAdjustment(); })
      .Method("GetPixelSizeAdjustment", [](UIRoot& r, int h) { return r.GetPixelSizeAdjustment(h); })
      .Enum<UIRoot::Scaling>("Scaling", {{"Flexible", UIRoot::Scaling::Flexible},
                                         {"Constrained", UIRoot::Scaling::Constrained},
                                         {"ConstrainedOnMobiles", UIRoot::Scaling::ConstrainedOnMobiles}});
}

}  // namespace toolkit

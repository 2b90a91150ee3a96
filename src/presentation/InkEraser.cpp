/*
 * Lays ink blots over the target passed to Draw, lets touches rub them out and fades the
 * remainder. Begin builds the ink layer RT and requests the textures; Draw then advances from
 * Loading through Splashing to Erasing, one step per call. End turns Erasing into Fading, and
 * CleanUp returns to Idle. RT holds the lasting ink, while the target receives a fresh composite
 * on each call, so changes that must persist have to be written to RT.
 */
#include "presentation/InkEraser.h"

#include "core/ConstDefine.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/sys/Random.h"
#include "presentation/CameraManager.h"
#include "presentation/PresentationPending.h"
#include "resource/ResourceManager.h"

using engine::Graphics;
using engine::RenderTexture;

namespace {

void LockCamera(bool lock) {
  if (CameraManager* camera = CameraManager::Instance.get()) camera->LockCameraRotation(lock);
}

template <class T>
void DestroyNow(engine::Ref<T>& r) {
  if (r.get()) engine::Object::DestroyImmediate(r.get());
  r = nullptr;
}

}  // namespace

InkEraser::InkEraser() { Instance.value() = this; }

// The instance pointer is cleared only while it still names this object, because a later InkEraser
// may have taken it over.
InkEraser::~InkEraser() {
  if (State != Idle) CleanUp();
  if (Instance.value() == this) Instance.value() = nullptr;
}

void InkEraser::Begin() {
  // This must come before the resets below: CleanUp releases the earlier run's loads by the paths
  // still stored in InkTexPaths.
  if (State != Idle) CleanUp();
  State = Loading;
  AddTexIndex = 0;
  InkTexs = {};
  InkTexPosition = {};
  InkTexPaths = {};

  std::array<int, TextureCount> order = {0, 1, 2, 3, 4, 5};
  // Swapping entries only permutes the list, so each texture still appears exactly once; drawing
  // the same index twice changes nothing.
  for (int i = 0; i < TextureCount; ++i) {
    const int a = engine::Random::Range(0, TextureCount), b = engine::Random::Range(0, TextureCount);
    std::swap(order[static_cast<std::size_t>(a)], order[static_cast<std::size_t>(b)]);
  }
  const int width = engine::Screen::width(), height = engine::Screen::height();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const int32_t ticket = ++loadTicket_;
  ResourceManager* rm = ResourceManager::Instance.get();
  for (std::size_t k = 0; k < TextureCount; ++k) {
    const auto j = static_cast<std::size_t>(order[k]);
    InkTexPaths[k] = ConstDefine::ResourcePaht::InkTexture[j];
    // x and y hold the size, z and w the centre, in screen fractions. Blot 0 on a 4:3 screen:
    // width 0.7 / 1.333 = 0.525, height 0.7, centre x 0.375 / 0.75 + 0.5 = 1.0, centre y 0.35.
    // Dividing by the aspect keeps the blot's proportions on other screens.
    InkTexPosition[k] = engine::Vector4(TexScale[j] / aspect, TexScale[j], TexPos[j].x / (aspect / DefaultScreenAsp) + 0.5f,
                                        TexPos[j].y + 0.5f);
    if (!rm) continue;
    std::weak_ptr<bool> alive = alive_;
    // The slot travels as the load's context, so textures may arrive in any order and still land
    // in their shuffled place.
    rm->Load(InkTexPaths[k], false, engine::Variant(static_cast<int32_t>(k)),
             AsyncLoadCallBack([this, alive, ticket](engine::Variant context, engine::Object* asset) {
               // The alive check has to stay first: the ticket is read through this, which may be
               // gone by then.
               if (alive.expired() || ticket != loadTicket_ || !asset) return;
               const int32_t slot = context.ToInt32(-1);
               if (slot < 0 || slot >= TextureCount) return;
               InkTexs[static_cast<std::size_t>(slot)] = dynamic_cast<engine::Texture2D*>(asset);
             }));
  }

  RT = engine::Object::New<RenderTexture>(width, height, 0);
  // The new layer must start fully transparent, and the target that was active is put back so that
  // other rendering is not redirected.
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::set_active(RT.get());
  engine::GL::Clear(true, true, engine::Color(0, 0, 0, 0));
  RenderTexture::set_active(previous);
  matInkAdd = engine::Object::New<engine::Material>(ResourceManager::FindShader("Hidden/InkAdd"));
  matInkEraser = engine::Object::New<engine::Material>(ResourceManager::FindShader("Hidden/InkEraser"));
  LockCamera(true);
}

void InkEraser::End() {
  // The fade still needs RT and the materials, so Draw calls CleanUp once EndTime has passed. A
  // second End during the fade cleans up at once.
  if (State == Erasing) {
    State = Fading;
    StateBeginTime = engine::Time::time();
    return;
  }
  CleanUp();
}

void InkEraser::CleanUp() {
  State = Idle;
  // A new ticket makes loads still under way ignore their result when they arrive.
  ++loadTicket_;
  DestroyNow(RT);
  DestroyNow(matInkAdd);
  DestroyNow(matInkEraser);
  if (ResourceManager* rm = ResourceManager::Instance.get())
    for (const std::string& path : InkTexPaths)
      if (!path.empty()) rm->ReleaseRes(path);
  // Emptied paths keep a second CleanUp from releasing the same resources twice.
  InkTexPaths = {};
  LockCamera(false);
}

void InkEraser::Draw(RenderTexture* source) {
  if (!RT.get() || !matInkAdd.get() || !matInkEraser.get()) return;
  const float now = engine::Time::time();
  switch (State) {
    case Loading:
      // Splashing waits until all slots are filled; until then the target is left untouched.
      for (const auto& tex : InkTexs)
        if (!tex.get()) return;
      State = Splashing;
      StateBeginTime = PerTexStartTime = now;
      return;
    case Splashing:
      DrawSplash(source, now);
      return;
    case Erasing:
      DrawErase(source);
      return;
    case Fading: {
      const float e = now - StateBeginTime;
      if (e < EndTime) {
        // The opacity falls with the seconds elapsed: 0.25 s into the fade it is 0.75.
        matInkAdd->SetFloat("_InkAlpha", 1 - e);
        Graphics::Blit(RT.get(), source, matInkAdd.get(), 2);
      } else {
        CleanUp();
      }
      return;
    }
    default:
      return;
  }
}

void InkEraser::DrawSplash(RenderTexture* source, float now) {
  const float e = now - PerTexStartTime;
  const auto slot = static_cast<std::size_t>(AddTexIndex);
  engine::Texture2D* blot = InkTexs[slot].get();
  matInkAdd->SetVector("_InkPosition", InkTexPosition[slot]);
  matInkAdd->SetFloat("_InkAlpha", 1);
  // A growing blot is drawn on the target only, after the finished ink. Halfway, at 0.035 s,
  // _InkTime is 0.5 squared, or 0.25.
  if (e < PerTextureTime) {
    // The blot grows along a squared curve over the ink laid so far.
    const float grown = e / PerTextureTime;
    matInkAdd->SetFloat("_InkTime", grown * grown);
    Graphics::Blit(RT.get(), source, matInkAdd.get(), 2);
    Graphics::Blit(blot, source, matInkAdd.get(), 0);
    return;
  }
  matInkAdd->SetFloat("_InkTime", 1);
  // The full-grown blot is now written into RT, so later frames show it without drawing it
  // separately.
  Graphics::Blit(blot, RT.get(), matInkAdd.get(), 1);
  Graphics::Blit(RT.get(), source, matInkAdd.get(), 2);
  PerTexStartTime = now;
  // After the sixth blot the index becomes 6 and the state changes in the same call, so DrawSplash
  // is not entered with a slot out of range.
  if (++AddTexIndex > TextureCount - 1) {
    State = Erasing;
    StateBeginTime = now;
  }
}

void InkEraser::DrawErase(RenderTexture* source) {
  const IPresentationInput::SceneTouch touch = PresentationPending::Input().SceneData();
  // A new touch starts from where it began, never from where the last one ended.
  if (touch.IsClick) lastPressPosition = touch.ClickPosition;
  if (touch.IsPressed) {
    const int width = engine::Screen::width(), height = engine::Screen::height();
    RenderTexture* t = RenderTexture::GetTemporary(width, height, 0);
    if (t) {
      const float w = static_cast<float>(width), h = static_cast<float>(height);
      const float across = static_cast<float>(width / height);
      matInkEraser->SetVector("_EraserPosition", engine::Vector4(lastPressPosition.x / w, lastPressPosition.y / h,
                                                                 touch.Position.x / w, touch.Position.y / h));
      matInkEraser->SetVector("_EraserRadius", engine::Vector4(across * EraserRadius, EraserRadius, EraserAlphaRadius, w / h));
      // The layer cannot be read and written in one blit, so the wiped result goes to a temporary
      // target and is copied back.
      Graphics::Blit(RT.get(), t, matInkEraser.get(), 0);
      Graphics::Blit(t, RT.get(), matInkEraser.get(), 1);
      RenderTexture::ReleaseTemporary(t);
    }
    // The next wipe starts where this one ended, which joins the frames of a drag into one
    // unbroken stroke.
    lastPressPosition = touch.Position;
  }
  Graphics::Blit(RT.get(), source, matInkAdd.get(), 2);
}

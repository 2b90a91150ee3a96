/*
 * Runs full-screen picture effects that read a render texture and write the result back into it:
 * depth of field, tone mapping with glow, a bit-plane effect and two blurs. Each class owns its
 * materials and registers itself as the current Instance while it lives. A Draw call takes its
 * temporary textures through Temporaries, passes the picture through them with Blit and ends with
 * the result in the source. If a material it checks or a temporary is not available, Draw leaves
 * the source as it was. Mask pictures load asynchronously, so their callbacks first check that the
 * effect still exists.
 */
#include "presentation/FullScreenEffects.h"

#include <initializer_list>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

namespace {

// Passed to Blit in place of a pass number to run the whole material.
constexpr int kAllPasses = -1;

engine::Ref<Material> MakeMaterial(const char* shader) {
  return engine::Object::New<Material>(ResourceManager::FindShader(shader));
}

// Temporaries taken in one draw step and given back together when it ends.
class Temporaries {
 public:
  // Runs on every way out of a draw step, so an early return after a refused texture still gives
  // back those already taken.
  ~Temporaries() {
    for (RenderTexture* rt : taken_) RenderTexture::ReleaseTemporary(rt);
  }
  // A refusal is remembered in ok_, so a step can ask for everything it needs and test once before
  // drawing. There is no bounds check: a step may take at most the 12 that taken_ holds, and the
  // largest one here, HDR, takes nine.
  RenderTexture* Get(int w, int h, engine::RenderTextureFormat format = engine::RenderTextureFormat::ARGB32) {
    RenderTexture* rt = RenderTexture::GetTemporary(w, h, 0, format);
    if (!rt) {
      ok_ = false;
      return nullptr;
    }
    taken_[count_++] = rt;
    return rt;
  }
  RenderTexture* Get(ScreenSize s) { return Get(s.width, s.height); }
  // False when a temporary was refused: the step draws nothing.
  bool ok() const { return ok_; }

 private:
  RenderTexture* taken_[12] = {};
  int count_ = 0;
  bool ok_ = true;
};

template <class T>
void Claim(engine::PerEngine<T*>& instance, T* self) {
  instance.value() = self;
}
// Clears the slot only if it still points to this object. When a newer effect has claimed it,
// destroying the older one must not unregister the newer.
template <class T>
void Unclaim(engine::PerEngine<T*>& instance, T* self) {
  if (instance.value() == self) instance.value() = nullptr;
}

// The size of one texel, as the blur shaders get it: a 640 x 360 texture gives 1/640 and 1/360.
engine::Vector4 InverseSize(const RenderTexture* rt) {
  return {1.0f / static_cast<float>(rt->width()), 1.0f / static_cast<float>(rt->height()), 0, 0};
}

}  // namespace

ScreenSize ScreenSize::Current() { return {engine::Screen::width(), engine::Screen::height()}; }

// Rises over `length` from `begin`, holds 1, and falls over `length` from `end`. With begin 10,
// end 20 and length 2 it gives 0.5 at 11, 1 at 15 and 0.5 at 21. The result is not clamped: it
// reaches 0 at 22 and is negative after that. `length` must be above 0.
float BlurFade(float now, float begin, float end, float length) {
  if (now < begin + length) return (now - begin) / length;
  if (now > end) return 1 - (now - end) / length;
  return 1;
}

void SetMaskTexture(Material* material, engine::Object* asset) {
  if (!material || !material->HasProperty("_MaskTex")) return;
  // A failed load or an asset that is no texture becomes null through the cast, which leaves the
  // material without a mask.
  material->SetTexture("_MaskTex", dynamic_cast<engine::Texture*>(asset));
}

// ---- depth of field

DepthOfField::DepthOfField() : matDof(MakeMaterial(kDofShader)), matBlur(MakeMaterial(kBlurShader)) {
  Claim(Instance, this);
}

DepthOfField::~DepthOfField() {
  Clear();
  // Clear frees only matDof, so the blur material is freed here.
  DestroyRef(matBlur);
  Unclaim(Instance, this);
}

// Draw tests matDof, so the effect draws nothing from here on.
void DepthOfField::Clear() { DestroyRef(matDof); }

void DepthOfField::Draw(RenderTexture* source) {
  if (!matDof.get() || !matBlur.get()) return;
  Temporaries t;
  const ScreenSize half = ScreenSize::Current().Half();
  RenderTexture* a = t.Get(half);
  RenderTexture* b = t.Get(half);
  if (!t.ok()) return;
  // Both targets have the same size, so one value serves both blur passes.
  matBlur->SetVector("_Size", InverseSize(a));
  Graphics::Blit(source, b, matBlur.get(), 0);
  Graphics::Blit(b, a, matBlur.get(), 1);
  // Drawn over the sharp picture, which is still in the source at this point.
  Graphics::Blit(a, source, matDof.get(), kAllPasses);
}

// ---- HDR

HDR::HDR() { Claim(Instance, this); }

HDR::~HDR() {
  Clear();
  Unclaim(Instance, this);
}

void HDR::Clear() {
  for (engine::Ref<Material>* m : {&matDownSampler, &matToneMap, &matMask, &matBlur, &matLumave}) DestroyRef(*m);
  // This texture carries the adapted luminance from one frame to the next, so it cannot be one of
  // the Temporaries that end with each draw.
  if (lumaveRT) RenderTexture::ReleaseTemporary(lumaveRT);
  lumaveRT = nullptr;
}

void HDR::SetActive(bool active) {
  // Clearing first means a repeated activation frees the earlier materials and texture instead of
  // losing them; the adaptation then starts with a new texture.
  Clear();
  if (!active) return;
  matDownSampler = MakeMaterial("Hidden/DownSampler");
  matToneMap = MakeMaterial("Hidden/HdrTone");
  matMask = MakeMaterial("Hidden/HdrMask");
  matBlur = MakeMaterial("Hidden/Blur");
  matLumave = MakeMaterial("Hidden/HdrLumave");
  lumaveRT = RenderTexture::GetTemporary(1, 1, 0, engine::RenderTextureFormat::ARGBHalf);
}

void HDR::Draw(RenderTexture* source) {
  // The constructor makes no materials, so nothing is drawn until SetActive(true).
  if (!lumaveRT || !matDownSampler.get()) return;
  Temporaries t;
  RenderTexture* r256 = t.Get(256, 256);
  RenderTexture* r64 = t.Get(64, 64);
  RenderTexture* r16 = t.Get(16, 16);
  RenderTexture* r4 = t.Get(4, 4);
  RenderTexture* l1 = t.Get(1, 1);
  RenderTexture* l2 = t.Get(1, 1);
  RenderTexture* w = t.Get(ScreenSize::Current());
  const ScreenSize quarter = ScreenSize::Current().Quarter();
  RenderTexture* q1 = t.Get(quarter);
  RenderTexture* q2 = t.Get(quarter);
  if (!t.ok()) return;
  // Average luminance by reductions on the graphics side, nothing read back.
  Graphics::Blit(source, r256, matDownSampler.get(), 0);
  // Each step divides the side by four: 256, 64, 16, 4, 1. The last texture is a single pixel that
  // stands for the whole picture.
  Graphics::Blit(r256, r64, matDownSampler.get(), 1);
  Graphics::Blit(r64, r16, matDownSampler.get(), 1);
  Graphics::Blit(r16, r4, matDownSampler.get(), 1);
  Graphics::Blit(r4, l1, matDownSampler.get(), 1);
  // Adaptation toward this frame's luminance.
  matLumave->SetFloat("_DeltaTime", engine::Time::deltaTime());
  matLumave->SetTexture("_LumAve", l1);
  // The old value is copied out first because lumaveRT is the target of the next Blit and should
  // not be read while it is written.
  Graphics::Blit(lumaveRT, l2);
  Graphics::Blit(l2, lumaveRT, matLumave.get(), kAllPasses);
  // Tone mapping, bright mask and glow.
  matToneMap->SetTexture("_LumAve", lumaveRT);
  matToneMap->SetFloat("_Key", Key);
  Graphics::Blit(source, w, matToneMap.get(), kAllPasses);
  Graphics::Blit(w, q1, matMask.get(), kAllPasses);
  matBlur->SetVector("_Size", InverseSize(q1));
  Graphics::Blit(q1, q2, matBlur.get(), 0);
  // w still holds the tone-mapped picture when the blurred mask is drawn onto it; only then does w
  // replace the source.
  Graphics::Blit(q2, w, matBlur.get(), 3);
  Graphics::Blit(w, source);
}

// ---- bit plane

BitPlaneChange::BitPlaneChange() : matBitplane(MakeMaterial("Hidden/BitPlane")) {
  Claim(Instance, this);
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return;
  // Remembers that a load was asked for, so Clear releases it once even though the destructor
  // calls Clear again.
  maskRequested_ = true;
  // The callback captures a plain `this`. The weak pointer expires together with the effect and is
  // tested before `this` is touched.
  std::weak_ptr<bool> alive = alive_;
  rm->Load(maskTexturePath, false, engine::Variant(),
           AsyncLoadCallBack([this, alive](engine::Variant, engine::Object* asset) {
             if (alive.expired()) return;
             ::SetMaskTexture(matBitplane.get(), asset);
           }));
}

BitPlaneChange::~BitPlaneChange() {
  Clear();
  Unclaim(Instance, this);
}

void BitPlaneChange::Clear() {
  if (maskRequested_)
    if (ResourceManager* rm = ResourceManager::Instance.get()) rm->ReleaseRes(maskTexturePath);
  maskRequested_ = false;
  DestroyRef(matBitplane);
}

void BitPlaneChange::Draw(RenderTexture* source, float t) {
  if (!matBitplane.get()) return;
  Temporaries temps;
  RenderTexture* copy = temps.Get(ScreenSize::Current());
  if (!temps.ok()) return;
  matBitplane->SetFloat("_BitPlaneTime", t);
  // The shader needs the picture as input while writing to the source, so it reads from a copy.
  Graphics::Blit(source, copy);
  Graphics::Blit(copy, source, matBitplane.get(), kAllPasses);
}

// ---- the two blurs

namespace {

// Blurs by going down to a quarter-size texture with the first pass and back up to the source with
// the second. `p` sets the strength for both.
void QuarterBlur(RenderTexture* source, Material* material, float p, int first, int second) {
  if (!material) return;
  Temporaries t;
  RenderTexture* q = t.Get(ScreenSize::Current().Quarter());
  if (!t.ok()) return;
  material->SetFloat("_BlurPower", p);
  Graphics::Blit(source, q, material, first);
  Graphics::Blit(q, source, material, second);
}

}  // namespace

QuestBlur::QuestBlur() : matQuestBlur(MakeMaterial("Hidden/QuestBlur")) { Claim(Instance, this); }

QuestBlur::~QuestBlur() {
  DestroyRef(matQuestBlur);
  Unclaim(Instance, this);
}

void QuestBlur::Draw(RenderTexture* source, float p, int32_t degree) {
  // Degree 1 uses the second pair of passes; every other value falls back to the first pair.
  if (degree == 1) QuarterBlur(source, matQuestBlur.get(), p, 2, 3);
  else QuarterBlur(source, matQuestBlur.get(), p, 0, 1);
}

MaskBlur::MaskBlur() : material(MakeMaterial("Hidden/MaskBlur")) { Claim(Instance, this); }

MaskBlur::~MaskBlur() {
  DestroyRef(material);
  Unclaim(Instance, this);
}

void MaskBlur::SetMaskTexture(const std::string& path) {
  // Setting the same path again changes nothing, so the picture is neither released nor loaded
  // twice.
  if (path == maskTexturePath) return;
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!maskTexturePath.empty()) {
    if (rm) rm->ReleaseRes(maskTexturePath);
    // Takes the old picture off the material at once, so the blur does not go on using it while
    // the new one loads.
    if (material.get() && material->HasProperty("_MaskTex")) material->SetTexture("_MaskTex", nullptr);
  }
  maskTexturePath = path;
  // Counted up for an empty path too, so that a load still under way becomes outdated. If picture
  // A was asked for with ticket 5 and B with 6, a late A finds 5 against 6 and is not put on the
  // material.
  const int32_t ticket = ++LoadCount;
  if (!rm || path.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  rm->Load(path, false, engine::Variant(),
           AsyncLoadCallBack([this, alive, ticket, path](engine::Variant, engine::Object* asset) {
             if (alive.expired()) return;
             if (ticket != LoadCount) {
               // A picture asked for before the last change: give it back unless it is the one in use again.
               if (path != maskTexturePath)
                 if (ResourceManager* r = ResourceManager::Instance.get()) r->ReleaseRes(path);
               return;
             }
             ::SetMaskTexture(material.get(), asset);
           }));
}

// Does not wait for the mask; the blur is drawn with whatever the material holds at the time.
void MaskBlur::Draw(RenderTexture* source, float p) { QuarterBlur(source, material.get(), p, 0, 1); }

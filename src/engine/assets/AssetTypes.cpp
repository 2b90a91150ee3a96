/*
 * Turns stored bytes into engine objects and registers the functions that do so, keyed by file
 * extension. RegisterAssetTypes fills the loader table once and declares the script members; a
 * bundle then picks a loader by extension and calls it with the bytes and a resolver for
 * references. Data assets take a second step through a table of named factories. Resources loads
 * from one built-in bundle that is opened on demand, and CollectDependencies walks a GameObject
 * tree for the assets its components use.
 */
#include "engine/assets/AssetTypes.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetRuntime.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/VariantArgs.h"
#include "engine/core/RegisterEngineTypes.h"

namespace engine {

namespace {

// A view, not a copy: it is valid only while the context's bytes are.
std::string_view AsText(std::span<const uint8_t> b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

// Drops the folder and the last extension: "assets/ui/panel.v2.prefab" gives "panel.v2".
std::string StemOf(std::string_view name) {
  std::size_t slash = name.rfind('/');
  std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

Object* LoadText(const AssetLoadContext& ctx, std::string&) {
  return Object::New<TextAsset>(std::vector<uint8_t>(ctx.bytes.begin(), ctx.bytes.end()));
}

Object* LoadTemplateAsset(const AssetLoadContext& ctx, std::string& error) {
  JsonParse parsed = ParseJson(AsText(ctx.bytes));
  if (!parsed.ok()) {
    error = parsed.error;
    return nullptr;
  }
  return LoadTemplate(parsed.value, ctx.resolve, StemOf(ctx.name), error);
}

Object* LoadScene(const AssetLoadContext& ctx, std::string& error) {
  JsonParse parsed = ParseJson(AsText(ctx.bytes));
  if (!parsed.ok()) {
    error = parsed.error;
    return nullptr;
  }
  const Json& j = parsed.value;
  // A scene without "roots" is accepted; only a "roots" of another kind is refused.
  if (!j.is_object() || (j.contains("roots") && !j["roots"].is_array())) {
    error = "a scene needs an object with a \"roots\" list";
    return nullptr;
  }
  return Object::New<SceneAsset>(std::move(parsed.value));
}

// The header reader is a template argument, so each format gives a plain function that fits the
// AssetLoader pointer type. The clip is built from the parsed header alone.
template <bool (*Read)(std::span<const uint8_t>, AudioHeader&, std::string&)>
Object* LoadAudio(const AssetLoadContext& ctx, std::string& error) {
  AudioHeader h;
  if (!Read(ctx.bytes, h, error)) return nullptr;
  return Object::New<AudioClip>(h);
}

std::unordered_map<std::string, DataAssetFactory>& DataClasses() {
  static std::unordered_map<std::string, DataAssetFactory> classes;
  return classes;
}
// Guards DataClasses, which does no locking of its own.
std::mutex g_dataMutex;

Object* LoadDataAsset(const AssetLoadContext& ctx, std::string& error) {
  JsonParse parsed = ParseJson(AsText(ctx.bytes));
  if (!parsed.ok()) {
    error = parsed.error;
    return nullptr;
  }
  const Json& j = parsed.value;
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    error = "a data asset needs a \"type\"";
    return nullptr;
  }
  const std::string& type = j["type"].get_ref<const std::string&>();
  // The factory is looked up by the exact class name, so the class must be registered before an
  // asset of it is loaded.
  DataAssetFactory make = FindDataAssetClass(type);
  if (!make) {
    error = "unknown data asset class '" + type + "'";
    return nullptr;
  }
  // Checked before make() runs, so a malformed asset is refused without creating an object.
  if (j.contains("fields") && !j["fields"].is_object()) {
    error = "\"fields\" is not an object";
    return nullptr;
  }
  Object* obj = make();
  TemplateRefs refs;
  refs.asset = ctx.resolve;
  if (auto f = j.find("fields"); f != j.end())
    for (const auto& [key, value] : f->items()) SetTemplateField(*obj, key, value, refs, "Data asset '" + ctx.name + "'");
  if (auto* so = dynamic_cast<ScriptableObject*>(obj)) {
    // OnEnable may destroy the very object being loaded, so a reference is held across the call
    // and tested before the raw pointer is returned. An exception is logged and does not fail the
    // load: the object is still returned if it is alive.
    Ref<Object> ref(obj);
    try {
      so->OnEnable();
    } catch (const std::exception& e) {
      LogMessage(LogType::Exception, e.what(), "");
    }
    if (!ref.get()) return nullptr;
  }
  return obj;
}

// The cast is unchecked and relies on this cloner being registered for TextAsset.
Object* CloneText(const Object& original) {
  const auto& t = static_cast<const TextAsset&>(original);
  return Object::New<TextAsset>(t.bytes());
}

// Opens the built-in bundle on the first request and keeps a reference for later ones. If the
// bundle has been unloaded or could not be opened, the reference gives null and the next call
// tries the file again.
Bundle* BuiltinBundle() {
  AssetRuntime& rt = AssetRuntime::Current();
  if (Bundle* b = rt.builtin.get()) return b;
  std::string path = Paths::Combine(Engine::Require().profile.streamingAssetsPath, "builtin.bytes");
  Bundle* b = Bundle::LoadFromFile(path);
  rt.builtin = Ref<Bundle>(b);
  return b;
}

void DeclareMembers() {
  ReflectTextAsset();
  ReflectAudioClip();
  Reflect<ScriptableObject>();
  ReflectAsyncOperation();
  ReflectBundle();
  static ClassInfo& resources = Registry::Get().Declare("Resources", nullptr, ClassKind::StaticOnly);
  Reflect<Resources>(resources)
      .Static("Load", [](const std::string& path) { return Resources::Load(path); })
      .Static("UnloadAsset", [](Object* asset) { Resources::UnloadAsset(asset); })
      .Static("UnloadUnusedAssets", [] { return Resources::UnloadUnusedAssets(); });
}

}  // namespace

void RegisterDataAssetClass(const ClassInfo& cls, DataAssetFactory make) {
  std::lock_guard lock(g_dataMutex);
  // A second registration under the same class name replaces the first factory.
  DataClasses()[cls.name()] = make;
}

DataAssetFactory FindDataAssetClass(std::string_view name) {
  std::lock_guard lock(g_dataMutex);
  auto it = DataClasses().find(std::string(name));
  return it == DataClasses().end() ? nullptr : it->second;
}

void RegisterAssetTypes() {
  static std::once_flag once;
  // Bundle opening calls this each time, so call_once keeps the work to the first call and makes
  // concurrent callers wait until the tables are filled.
  std::call_once(once, [] {
    for (const char* ext : {".txt", ".json", ".bytes", ".xml", ".csv", ".lua"}) RegisterAssetLoader(ext, &LoadText);
    RegisterAssetLoader(".prefab", &LoadTemplateAsset);
    RegisterAssetLoader(".scene", &LoadScene);
    RegisterAssetLoader(".asset", &LoadDataAsset);
    RegisterAssetLoader(".wav", &LoadAudio<&ReadWavHeader>);
    RegisterAssetLoader(".ogg", &LoadAudio<&ReadOggHeader>);
    RegisterAssetLoader(".mp3", &LoadAudio<&ReadMp3Header>);
    // ".ttf" and ".otf" are registered by the font module, ".mp4" by the video module.
    RegisterAssetCloner(TextAsset::StaticClass(), &CloneText);
    DeclareMembers();
  });
}

Object* Resources::Load(std::string_view path, const ClassInfo* type) {
  Bundle* b = BuiltinBundle();
  if (!b) return nullptr;
  std::string name = "assets/" + std::string(path);
  // The path is tried below "assets/" first: "ui/a" becomes "assets/ui/a", which the bundle can
  // match to "assets/ui/a.mat" because it accepts names without an extension. Otherwise the path
  // is used as given.
  Object* o = b->Contains(name) ? b->LoadAsset(name, type) : b->LoadAsset(path, type);
  return o;
}

void Resources::UnloadAsset(Object* asset) {
  if (!asset) return;
  // Scene objects and components, including template roots, are refused with an error and left
  // alone.
  if (dynamic_cast<GameObject*>(asset) || dynamic_cast<Component*>(asset)) {
    LogError("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles");
    return;
  }
  Object::DestroyImmediate(asset);
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
  ++AssetRuntime::Current().unloadUnusedCalls;
  // Nothing is released here. The call is counted, and the returned operation has no work to run,
  // so it completes after the normal latency.
  return AsyncOperation::Finished(MakeOperation<AsyncOperation>());
}

int Resources::unloadUnusedAssetsCalls() { return AssetRuntime::Current().unloadUnusedCalls; }

namespace {

// Reads a field through reflection. A missing field, one without a getter, a static one or a
// getter that throws gives an empty Variant, so the caller simply collects nothing from it.
Variant ReadMember(Object& obj, std::string_view field) {
  const FieldInfo* f = obj.GetClassInfo().FindField(field);
  if (!f || !f->get || (f->flags & Static)) return {};
  try {
    VariantResultWriter w;
    f->get(static_cast<void*>(&obj), w);
    return w.results.empty() ? Variant() : w.results.front();
  } catch (const std::exception&) {
    return {};
  }
}

void Append(const Variant& v, std::vector<Object*>& out) {
  // Arrays are flattened depth first, and values that hold no object are dropped.
  if (const auto* arr = v.As<std::shared_ptr<VariantArray>>()) {
    if (*arr)
      for (const Variant& e : **arr) Append(e, out);
    return;
  }
  if (Object* o = v.ToObject()) out.push_back(o);
}

bool IsOfClass(const ClassInfo& ci, std::string_view name) {
  // Walks up the base classes, so a component of a derived class matches a rule for its base.
  for (const ClassInfo* c = &ci; c; c = c->base())
    if (c->name() == name) return true;
  return false;
}

// Templates sit under an inactive holder, so activity is judged by the objects' own flags.
void ActiveComponents(GameObject* go, std::string_view cls, std::vector<Component*>& out) {
  // An inactive object ends the walk for its whole subtree, not just for its own components.
  if (!go->activeSelf()) return;
  for (Component* c : go->components())
    if (!c->destroyMarked() && IsOfClass(c->GetClassInfo(), cls)) out.push_back(c);
  for (Transform* child : go->transform()->children()) ActiveComponents(child->gameObject(), cls, out);
}

}  // namespace

// Lists the assets used under root, rule by rule and, within a rule, parent before children.
// Repeats are kept: two MeshRenderers sharing one material add it twice. A null root gives an
// empty list.
std::vector<Object*> CollectDependencies(GameObject* root) {
  std::vector<Object*> out;
  if (!root) return out;
  struct Rule {
    const char* cls;
    const char* field;
    const char* then;  // a field of the found asset whose objects follow it
  };
  static const Rule kRules[] = {
      {"ParticleSystemRenderer", "sharedMaterial", nullptr},
      {"MeshRenderer", "sharedMaterials", nullptr},
      {"SkinnedMeshRenderer", "sharedMaterials", nullptr},
      {"MeshFilter", "sharedMesh", nullptr},
      {"Animation", "clips", nullptr},
      {"Animator", "runtimeAnimatorController", "animationClips"},
  };
  for (const Rule& rule : kRules) {
    // By name: the classes belong to modules above this one.
    std::vector<Component*> comps;
    ActiveComponents(root, rule.cls, comps);
    for (Component* c : comps) {
      std::size_t before = out.size();
      Append(ReadMember(*c, rule.field), out);
      // The end n is fixed before anything is appended, so only the objects this component's field
      // gave are expanded. With before = 3 and one controller added, n is 4 and only out[3] is
      // read; its clips land behind it and are not expanded themselves.
      if (rule.then)
        for (std::size_t i = before, n = out.size(); i < n; ++i) Append(ReadMember(*out[i], rule.then), out);
    }
  }
  return out;
}

const Module& AssetsModule() {
  static const Module m{"engine.assets", {&EngineCoreModule()}, &RegisterAssetTypes};
  return m;
}

}  // namespace engine

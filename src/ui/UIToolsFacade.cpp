// The facade's plain services: text files, web pictures, the clipboard and vibration, and the
// one-line passages to other subsystems' services.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/ConstDefine.h"
#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/files/File.h"
#include "engine/files/Paths.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"
#include "toolkit/UITexture.h"
#include "ui/UITools.h"
#include "ui/UiMessageArguments.h"
#include "ui/UiPorts.h"
#include "ui/UiSkillPorts.h"
#include "ui/UiWidgetPorts.h"

namespace fs = std::filesystem;

namespace {

// CreateImage refuses sizes from this value up, so the largest file it reads has 2147483647 bytes,
// which still fits a signed 32-bit length.
constexpr std::uintmax_t kMaxImageBytes = std::uintmax_t{2} << 30;  // 2 GiB

// The folder and everything in it, as a normalised absolute path ("" when not configured).
fs::path Root(const std::string& folder) {
  // An empty result makes Inside say no, so a folder that is not configured, or cannot be
  // resolved, admits no path at all.
  if (folder.empty()) return {};
  std::error_code ec;
  // Resolved in the same way as the path in Checked, so that links and ".." cannot make two
  // spellings of one place differ. The folder need not exist yet.
  fs::path p = fs::weakly_canonical(fs::absolute(folder), ec);
  return ec ? fs::path() : p;
}

// Compares whole path elements, not characters: the root /data/app holds /data/app/x but not
// /data/app2/x. The root itself counts as inside.
bool Inside(const fs::path& root, const fs::path& p) {
  // Without this an empty root would be used up at once in the comparison and so match every path.
  if (root.empty()) return false;
  auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return rootEnd == root.end();
}

// Write admits the persistent and the temporary cache folder; Read admits these two and the
// package's data and streaming assets folders.
enum class Access { Write, Read };

// The path the scripts passed, resolved (links followed) and checked against the folders the
// client may touch; empty, with the error logged, when it lies elsewhere.
fs::path Checked(const char* member, const std::string& path, Access access) {
  std::error_code ec;
  // Steps such as "../" are worked out before the comparison, not after it. Callers must open the
  // path returned and not the string they were given, since it is the returned one that was
  // compared. An empty input stays empty and is refused.
  fs::path p = path.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(engine::Paths::Resolve(path)), ec);
  if (!p.empty() && !ec) {
    if (Inside(Root(engine::Application::persistentDataPath()), p) ||
        Inside(Root(engine::Application::temporaryCachePath()), p))
      return p;
    // The package folders are for reading; a Write request for them falls through to the refusal
    // below.
    if (access == Access::Read &&
        (Inside(Root(engine::Application::dataPath()), p) || Inside(Root(engine::Application::streamingAssetsPath()), p)))
      return p;
  }
  LogManager::LogError(std::string("UITools.") + member + ": '" + path +
                       "' lies outside the writable folder, the temporary cache folder" +
                       (access == Access::Read ? " and the package" : "") + "; refused");
  return {};
}

// Runs the script's fallback for a picture that could not be fetched. A missing callback is fine,
// and a failing one is logged so that the exception does not run on into the resource loader that
// called back.
void CallLocal(const UITools::LuaCallback& fn) {
  if (!fn) return;
  try {
    fn->Call({});
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.LoadUrlImage: loadLocalFunc failed: ") + e.what());
  }
}

// A new texture holding the decoded picture; the placeholder picture for data that does not
// decode.
engine::Texture2D* Decode(std::span<const uint8_t> bytes) {
  // The 2 x 2 size is just a start; LoadImage gives the texture the picture's own size.
  auto* tex = engine::Object::New<engine::Texture2D>(2, 2);
  if (!tex->LoadImage(bytes)) {
    // The placeholder: 8 x 8 magenta, plain to spot.
    tex->Resize(8, 8);
    // 64 colours, one for each of the 8 x 8 pixels; the count has to follow the size passed to
    // Resize.
    tex->SetPixels(std::vector<engine::Color>(64, engine::Color(1, 0, 1, 1)));
    tex->Apply();
    tex->set_name("placeholder");
  }
  return tex;
}

// Kept in the current Services and not in a static variable, so the count belongs to that set of
// services and starts at 0 with it.
struct SelfPictureCount {
  int fetches = 0;
};

}  // namespace

int UITools::SelfPictureFetches() { return engine::Services::Current().Get<SelfPictureCount>().fetches; }

// ---- Files

void UITools::mkdir(const std::string& folder) {
  // A refusal is logged by Checked and then thrown as well, unlike in the text file functions,
  // which return quietly after the log entry.
  fs::path p = Checked("mkdir", folder, Access::Write);
  if (p.empty()) throw std::runtime_error("UITools.mkdir: refused path '" + folder + "'");
  std::error_code ec;
  // Makes missing parent folders too, and a folder that already exists is no error. The check
  // after it makes sure that a folder really stands there.
  fs::create_directories(p, ec);
  if (ec || !fs::is_directory(p)) throw std::runtime_error("UITools.mkdir: cannot create '" + folder + "': " + ec.message());
}

// Writes a neighbouring file first and then renames it over the target, so a write that fails
// halfway leaves the old content in place. The folder has to exist already: the stream does not
// create it, and the save then ends with a log entry.
void UITools::SaveToPersistentData(const std::string& path, const std::string& content) {
  fs::path p = Checked("SaveToPersistentData", path, Access::Write);
  if (p.empty()) return;
  fs::path temp = p;
  // "save.txt" is written as "save.txt.saving". Being in the same folder, it can be renamed
  // without copying between drives.
  temp += ".saving";
  {
    // Binary mode keeps line ends as the script wrote them; trunc clears what an interrupted save
    // may have left behind.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closed before the check because buffered data may fail only when it is flushed, and before
    // the rename because Windows may refuse to rename an open file.
    out.close();
    // A failed open, write or close all show up here, as the stream keeps its error state.
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      LogManager::LogError("UITools.SaveToPersistentData: cannot write '" + path + "'");
      return;
    }
  }
  std::error_code ec;
  // Takes the place of an existing target file.
  fs::rename(temp, p, ec);
  if (ec) {
    fs::remove(temp, ec);
    LogManager::LogError("UITools.SaveToPersistentData: cannot replace '" + path + "': " + ec.message());
  }
}

// Three outcomes: the text; no value when the file does not exist; an empty string, with a log
// entry, when the path is refused or the file cannot be read. A file that is really empty gives an
// empty string too, but without a log entry.
std::optional<std::string> UITools::ReadFromPersistentData(const std::string& path) {
  fs::path p = Checked("ReadFromPersistentData", path, Access::Read);
  if (p.empty()) return std::string();
  std::error_code ec;
  if (!fs::exists(p, ec)) return std::nullopt;
  std::optional<std::string> text = engine::File::ReadAllText(p.string());
  if (!text) {
    LogManager::LogError("UITools.ReadFromPersistentData: cannot read '" + path + "'");
    return std::string();
  }
  return text;
}

// Writes straight into the file, with no temporary copy, so a failure can leave part of the new
// text behind. A missing file is created, a missing folder is not.
void UITools::AppendToPersistentData(const std::string& path, const std::string& appendContent) {
  fs::path p = Checked("AppendToPersistentData", path, Access::Write);
  if (p.empty()) return;
  std::ofstream out(p, std::ios::binary | std::ios::app);
  out.write(appendContent.data(), static_cast<std::streamsize>(appendContent.size()));
  out.close();
  if (!out) LogManager::LogError("UITools.AppendToPersistentData: cannot write '" + path + "'");
}

// Returns the file's raw bytes without decoding them. Every failure is thrown, so an empty result
// means an empty file.
engine::Bytes UITools::CreateImage(const std::string& path) {
  fs::path p = Checked("CreateImage", path, Access::Read);
  if (p.empty()) throw std::runtime_error("UITools.CreateImage: refused path '" + path + "'");
  std::error_code ec;
  // The size is asked for first, so that an oversized file is turned down before any memory is
  // taken for it.
  const std::uintmax_t size = fs::file_size(p, ec);
  if (ec) throw std::runtime_error("UITools.CreateImage: cannot read '" + path + "': " + ec.message());
  if (size >= kMaxImageBytes) throw std::runtime_error("UITools.CreateImage: '" + path + "' is 2 GiB or more");
  std::optional<std::vector<uint8_t>> bytes = engine::File::ReadAllBytes(p.string());
  if (!bytes) throw std::runtime_error("UITools.CreateImage: cannot read '" + path + "'");
  // The explicit move is needed: *bytes is not a local variable's name, so a plain return would
  // copy the whole picture.
  return std::move(*bytes);
}

// ---- Pictures

void UITools::LoadUrlImage(const std::string& url, toolkit::UITexture* texture, bool isSelf, LuaCallback loadLocalFunc) {
  // Without an address the fallback runs at once, within this call; after a fetch it runs later,
  // from the loader's callback.
  if (url.empty()) {
    CallLocal(loadLocalFunc);
    return;
  }
  IPlayerHeadPicture& head = UiPorts::HeadPicture();
  // The player's own picture is kept in the head picture port. Once it is there it is shown
  // directly, with no fetch and without calling loadLocalFunc.
  if (isSelf && head.Texture2d()) {
    if (texture) texture->set_mainTexture(head.Texture2d());
    return;
  }
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    LogManager::LogError("UITools.LoadUrlImage: no resource manager to fetch '" + url + "'");
    CallLocal(loadLocalFunc);
    return;
  }
  // The widget may be destroyed during the fetch, so the callback gets a Ref and not the raw
  // pointer.
  engine::Ref<toolkit::UITexture> widget(texture);
  // Counts fetches of the player's own picture as they start; pictures served from the port, and
  // calls without an address or resource manager, are not counted.
  if (isSelf) ++engine::Services::Current().Get<SelfPictureCount>().fetches;
  rm->LoadUrl(url, engine::Variant(), AsyncLoadUrlCallBack([widget, isSelf, loadLocalFunc](engine::Variant, engine::Bytes bytes) {
                toolkit::UITexture* w = widget.get();
                // Covers a fetch that brought nothing, a widget destroyed meanwhile and a null
                // texture passed from the start. All three end in the fallback.
                if (bytes.empty() || !w) {
                  CallLocal(loadLocalFunc);
                  return;
                }
                engine::Texture2D* tex = Decode(bytes);
                w->set_mainTexture(tex);
                // From here on, calls with isSelf take the short way at the top of LoadUrlImage.
                if (isSelf) UiPorts::HeadPicture().set_Texture2d(tex);
              }));
}

engine::Texture2D* UITools::FriendloadImage(toolkit::UITexture* texture, const engine::Bytes* data) {
  // Missing data is an error, while empty data or a missing widget just gives null and changes
  // nothing. Data that does not decode shows the placeholder and returns it.
  if (!data) throw std::runtime_error("UITools.FriendloadImage: no data");
  if (!texture || data->empty()) return nullptr;
  engine::Texture2D* tex = Decode(*data);
  texture->set_mainTexture(tex);
  return tex;
}

// ---- Device

void UITools::CopyToClip(const std::string& content) { engine::Device::set_clipboard(content); }

void UITools::Vibrate() { engine::Device::Vibrate(); }

std::string UITools::GetGameVersion() { return CorePorts::GameVersions().AppVersion(); }

// ---- Passages to other subsystems

void UITools::AddVerticalMsg(const std::string& key, const std::vector<engine::Variant>& args) {
  UiPorts::VerticalMessages().AddVerticalMsg(key, args);
}

void UITools::isShowNewMailMsg(bool isShow) {
  INewMailMsg& mail = UiPorts::NewMail();
  // Scripts may call this while the message object does not exist; the call is then dropped, not
  // remembered.
  if (mail.Exists()) mail.isShowNewMailMsg(isShow);
}

void UITools::SkillShow(int32_t action, engine::Object* pShowObj, engine::Object* pTargetObj) {
  if (!pShowObj) throw std::runtime_error("UITools.SkillShow: no role to show the skill on");
  ISkillActions& skills = UiSkillPorts::SkillActions();
  // An action without a tab plays nothing, neither on the caster nor on the target.
  if (!skills.HasTab(action)) return;
  skills.Play(pShowObj, action, ISkillActions::SkillUse, pTargetObj);
  skills.Play(pShowObj, action, ISkillActions::SkillUseTarget, pTargetObj);
  // The roles are swapped for the hit: it plays on the target, with the caster as the other side.
  // Without a target just the two caster parts run, with null passed as their target.
  if (pTargetObj) skills.Play(pTargetObj, action, ISkillActions::SkillHit, pShowObj);
}

void UITools::PlayCutScene(const std::string& path, int32_t map, const std::string& finishStr, LuaCallback finishCb) {
  // With no main camera the scene does not start and finishCb is not called, so a script must not
  // wait for it.
  if (!engine::Camera::main()) return;
  engine::GameObject* host = engine::GameObject::Create("cut scene");
  // Keeps the host, and what Begin puts on it, alive if another scene is loaded while the cut
  // scene runs.
  engine::Object::DontDestroyOnLoad(host);
  UiPorts::CutScenes().Begin(*host, path, map, finishStr, std::move(finishCb));
}

void UITools::SkipCutScene() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) throw std::runtime_error("UITools.SkipCutScene: no main camera");
  // The |= switches these four layers on and leaves the others alone, as 0001 | 0110 gives 0111,
  // so skipping twice does no harm. It comes before the search below, so the layers come back even
  // when no timeline is found.
  camera->cullingMask |= ConstDefine::LayerMask::EffectBlend | ConstDefine::LayerMask::Effect |
                         ConstDefine::LayerMask::Monster | ConstDefine::LayerMask::Player;
  if (engine::GameObject* playing = engine::GameObject::Find("playCutScne")) UiPorts::CutScenes().StopTimeline(*playing);
}

void UITools::AddFScreenTouchEvent(bool state) { UiPorts::FullScreenTouch().setFullTouchState(state); }

void UITools::OnLuaException(const std::string& msg) { LogManager::LogError(msg); }

void UITools::SetRecommendSetting() { UiPorts::RecommendSetting().GetRecommendSetting(); }

void UITools::StartBoxStartEffect(int32_t configId) {
  engine::Camera* camera = engine::Camera::main();
  // Logged and given up, where SkipCutScene throws for the same lack.
  if (!camera) {
    LogManager::LogError("UITools.StartBoxStartEffect: no main camera");
    return;
  }
  UiPorts::BoxStarEffect().Begin(*camera->gameObject(), configId);
}

void UITools::EndBoxStartEffect() { UiPorts::BoxStarEffect().Close(); }

void RegisterFacadeServiceTools() {
  using T = UITools;
  using engine::Variant;
  // The lists after some lambdas are defaults for trailing arguments: a script may leave out the
  // last two of LoadUrlImage and gets isSelf false and no callback.
  engine::Reflect<UITools>()
      .Method("mkdir", [](T&, std::string folder) { T::mkdir(folder); })
      .Method("SaveToPersistentData", [](T&, std::string path, std::string content) { T::SaveToPersistentData(path, content); })
      .Method("ReadFromPersistentData", [](T&, std::string path) -> Variant {
        std::optional<std::string> text = T::ReadFromPersistentData(path);
        // No value becomes nil, which lets a script tell a file that does not exist from an empty
        // one.
        return text ? Variant(std::move(*text)) : Variant();
      })
      .Method("AppendToPersistentData", [](T&, std::string path, std::string text) { T::AppendToPersistentData(path, text); })
      .Method("CreateImage", [](T&, std::string path) { return T::CreateImage(path); })
      .Method("LoadUrlImage", [](T&, std::string url, toolkit::UITexture* texture, bool isSelf,
                                 T::LuaCallback fn) { T::LoadUrlImage(url, texture, isSelf, std::move(fn)); },
              {Variant(false), Variant()})
      .Method("FriendloadImage", [](T&, toolkit::UITexture* texture, Variant data) -> engine::Texture2D* {
        // Accepts a byte buffer or a string, whose characters are then taken as raw bytes.
        // Anything else leaves the pointer null, and FriendloadImage throws.
        const engine::Bytes* bytes = data.As<engine::Bytes>();
        // Declared outside the if because bytes may point to it until FriendloadImage has
        // returned.
        engine::Bytes fromText;
        if (!bytes && data.As<std::string>()) {
          const std::string& s = *data.As<std::string>();
          fromText.assign(s.begin(), s.end());
          bytes = &fromText;
        }
        return T::FriendloadImage(texture, bytes);
      })
      .Method("CopyToClip", [](T&, std::string content) { T::CopyToClip(content); })
      .Method("Vibrate", [](T&) { T::Vibrate(); })
      .Method("GetGameVersion", [](T&) { return T::GetGameVersion(); })
      .Method("IsRewardDraw", [](T&, int32_t a, int32_t b) { return T::IsRewardDraw(a, b); })
      .Method("AddVerticalMsg", [](T&, std::string key, Variant args) { T::AddVerticalMsg(key, UiMessageArguments(args)); },
              {Variant()})
      .Method("isShowNewMailMsg", [](T&, bool show) { T::isShowNewMailMsg(show); })
      .Method("SkillShow", [](T&, int32_t action, engine::Object* show, engine::Object* target) {
        T::SkillShow(action, show, target);
      }, {Variant()})
      .Method("PlayCutScene", [](T&, std::string path, int32_t map, std::string finish, T::LuaCallback cb) {
        T::PlayCutScene(path, map, finish, std::move(cb));
      }, {Variant()})
      .Method("SkipCutScene", [](T&) { T::SkipCutScene(); })
      .Method("AddFScreenTouchEvent", [](T&, bool state) { T::AddFScreenTouchEvent(state); })
      .Method("OnLuaException", [](T&, std::string msg) { T::OnLuaException(msg); })
      .Method("SetRecommendSetting", [](T&) { T::SetRecommendSetting(); })
      .Method("StartBoxStartEffect", [](T&, int32_t id) { T::StartBoxStartEffect(id); })
      .Method("EndBoxStartEffect", [](T&) { T::EndBoxStartEffect(); })
      .Method("ShowWebView", [](T&, Variant, Variant, Variant, Variant) {}, {Variant(), Variant(), Variant(), Variant()})
      .Method("EncodeQuorvexMirthel", [](T&, Variant, Variant, Variant, Variant, Variant, Variant, Variant, Variant, Variant,
                                          Variant, Variant) { return std::string(); },
              {Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
               Variant()});
}

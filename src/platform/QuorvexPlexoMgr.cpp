/*
 * Implements the working parts of the publisher bridge: taking and saving screenshots, and passing
 * platform messages to Lua. A capture runs as a coroutine that renders the main camera off screen,
 * writes a temporary file and gives Lua the texture with its path; SaveCapturShot later writes a
 * given texture to the photo folder. The platform callbacks check or store their text and then
 * call a Lua function by name. The reflection function at the end exposes all of this, together
 * with the do-nothing operations, to scripts and to callers by name.
 */
#include "platform/QuorvexPlexoMgr.h"

#include <filesystem>
#include <fstream>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/core/Variant.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/text/NumberParse.h"
#include "net/NetWorkManager.h"
#include "platform/PlatformModule.h"
#include "scene/SceneManager.h"
#include "ui/UITools.h"
#include "ui/UiInputPorts.h"

namespace {

// Without a Lua host the call is silently dropped, so callers cannot learn whether it arrived.
template <class... A>
void CallLua(std::string_view name, const A&... args) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction(name, args...);
}

// Writes the bytes to `path`, replacing a file of that name; false when that fails.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffered bytes, so a write error that appears only then still shows
  // in the stream state tested below.
  out.close();
  // No bytes means there was no encoded picture, which counts as a failure even if the file could
  // be opened.
  return !bytes.empty() && static_cast<bool>(out);
}

}  // namespace

// The record exists from the start, so scripts can read its fields before any login.
QuorvexPlexoMgr::QuorvexPlexoMgr() : ownPersonInfo(std::make_shared<LocalPersonInfo>()) {}

engine::Routine QuorvexPlexoMgr::ShowLoginNotice(S noteStr) {
  (void)noteStr;
  co_await engine::NextFrame{};
}

engine::Routine QuorvexPlexoMgr::ShowPlexoScrollNotice() { co_await engine::NextFrame{}; }

engine::Routine QuorvexPlexoMgr::GetHelmarLevel() { co_await engine::NextFrame{}; }

void QuorvexPlexoMgr::ReSetOwnPersonalInfo() {
  // Scripts may write this field, so it can be null despite the constructor.
  if (!ownPersonInfo) return;
  // The language is saved across the reset. The record is overwritten in place instead of
  // replaced, so everyone sharing the pointer sees the cleared values.
  const std::string lang = ownPersonInfo->lang;
  *ownPersonInfo = LocalPersonInfo{};
  ownPersonInfo->lang = lang;
}

// Sets a flag on the scene manager and does nothing else; without a manager the request is lost.
void QuorvexPlexoMgr::MarkSceneForUnload(const S& text) {
  if (text.empty()) return;
  if (SceneManager* scene = SceneManager::Instance.get()) scene->needUnloadMemoryWhenPaused = true;
}

void QuorvexPlexoMgr::CaptureCamera() { StartCoroutine(CaptureRoutine()); }

engine::Routine QuorvexPlexoMgr::CaptureRoutine() {
  // Waits until the frame is finished, so the capture does not run in the middle of the caller's
  // frame.
  co_await engine::WaitForEndOfFrame{};
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::RenderTexture* target = engine::RenderTexture::GetTemporary(w, h, 16);
  engine::Camera* camera = engine::Camera::main();
  if (camera) {
    camera->set_targetTexture(target);
    camera->Render();
  }
  // ReadPixels copies from the active render target, so the target must be active before the
  // texture is filled.
  engine::RenderTexture::set_active(target);
  auto* tex = engine::Object::New<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
  tex->set_name("CaptureCamera");
  tex->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  tex->Apply();
  // JPEG data under the name the photo-share panel knows.
  const std::string path = engine::Application::temporaryCachePath() + kCaptureFile;
  // The error is not checked here because a missing folder makes the write below fail, and that is
  // reported.
  std::error_code ec;
  std::filesystem::create_directories(engine::Application::temporaryCachePath(), ec);
  const bool written = WriteBytes(path, tex->EncodeToJPG());
  // The camera and the active slot must let go of the target before it is released; otherwise the
  // camera would go on drawing into a texture that is back in the pool.
  if (camera) camera->set_targetTexture(nullptr);
  engine::RenderTexture::set_active(nullptr);
  engine::RenderTexture::ReleaseTemporary(target);
  if (!written) {
    LogManager::LogError("QuorvexPlexoMgr: the captured picture cannot be written to " + path);
    // Nobody else has received the texture yet, so it must be destroyed here. On success it is
    // left alive for Lua.
    engine::Object::DestroyImmediate(tex);
    co_return;
  }
  CallLua("PhotoSharePanel.SetCaptureTexture", static_cast<engine::Object*>(tex), path);
}

// Numbers are not padded: 9 March at 07:05:02 ends in "_3_9.7.5.2.png". The finest part is the
// second, so two saves within one second get the same name and the later replaces the earlier.
std::string QuorvexPlexoMgr::CaptureShotName(const engine::DateTime& t) {
  return "jx9_" + std::to_string(t.Year()) + "_" + std::to_string(t.Month()) + "_" + std::to_string(t.Day()) + "." +
         std::to_string(t.Hour()) + "." + std::to_string(t.Minute()) + "." + std::to_string(t.Second()) + ".png";
}

// The texture still belongs to the caller, whatever the result.
bool QuorvexPlexoMgr::SaveCapturShot(engine::Texture2D* tex) {
  if (!tex) {
    LogManager::LogError("QuorvexPlexoMgr.SaveCapturShot: no picture to save");
    return false;
  }
  const std::filesystem::path file = std::filesystem::path(photoFolder) / CaptureShotName(engine::DateTime::Now());
  std::error_code ec;
  std::filesystem::create_directories(photoFolder, ec);
  // A folder error skips the write, and its message is added to the log line; a folder that
  // already exists is no error.
  if (ec || !WriteBytes(file, tex->EncodeToJPG())) {
    LogManager::LogError("QuorvexPlexoMgr.SaveCapturShot: cannot write " + file.string() +
                         (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  // Reached only after a successful write, so a failed save does not close the panel.
  CallLua("PhotoSharePanel.closePanel");
  return true;
}

// Only remembers the three values; no recording begins here.
void QuorvexPlexoMgr::StartFenrikRecord(int32_t zoneId, const S& tag, const S& roomip) {
  mFenrikZoneId = zoneId;
  mFenrikTagMapId = tag;
  mFenrikRoomIp = roomip;
}

void QuorvexPlexoMgr::PlatformOrrinLaunchPayCallback(const S& msg) {
  if (msg.empty()) return;
  int32_t result = 0;
  // Text such as "ok", or a number beyond the range such as "2147483648", is logged and never
  // reaches Lua, so the script always gets a real integer.
  if (!engine::TryParseInt32(msg, result)) {
    LogManager::LogError("QuorvexPlexoMgr: the payment result '" + msg + "' is no 32-bit integer");
    return;
  }
  CallLua("PlayerData.OrrinChargeCb", result);
}

void QuorvexPlexoMgr::PlatformDoReLoginInGame() { CallLua("LoginData.DoReLoginInGame"); }

void QuorvexPlexoMgr::PlatformNeedReturnLoginReLogin() {
  // Lua gets its flag before the dialog opens, so it is already set when the player answers.
  CallLua("QuorvexPlatformData.SetQuorvexNeedReturnLoginAndLogout", true);
  UITools::ShowDialogWindow_Natil(
      "need_relogin_dialog_desc", 1, true,
      [] {
        // The network manager is looked up at the click, not when the dialog opens, since it may
        // have gone in between.
        if (const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance()) net->OnClickReturnLogin();
      },
      nullptr, "ok", "");
}

void QuorvexPlexoMgr::SetQuorvexVaskelState(const S& vaskelState) {
  // Writes to the registered instance, which need not be the object the call was made on; with
  // none registered the value is dropped.
  if (QuorvexPlexoMgr* instance = Instance.get()) instance->QuorvexVaskelState = vaskelState;
}

// Hands the text unchanged to whichever keyboard the UI input port holds.
void QuorvexPlexoMgr::RawInputCallback(const S& msg) { UiInputPorts::Keyboard().QwGameAssistantInput(msg); }

void ReflectQuorvexPlexoMgr() {
  using Q = QuorvexPlexoMgr;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  engine::Reflect<Q> r;
// Expands the header's operation list a second time, now to bind each entry under its own name. An
// operation added to that list is thus declared and bound together, with no edit here.
#define MM_QUORVEX_BIND(name, R, value, params) r.Method(#name, &Q::name);
  MM_QUORVEX_STUBS(MM_QUORVEX_BIND)
#undef MM_QUORVEX_BIND
  r.StaticProp("Instance", [] { return Q::Instance.get(); }, [](Q* q) { Q::Instance = q; })
      .Field("QuorvexGameSurveyUrl", &Q::QuorvexGameSurveyUrl, RW)
      .Field("QuorvexVaskelState", &Q::QuorvexVaskelState, RW)
      .Field("QuorvexBoundPhoneUrl", &Q::QuorvexBoundPhoneUrl, RW)
      .Field("QuorvexBackRewardUrl", &Q::QuorvexBackRewardUrl, RW)
      .Field("QuorvexForumUrl", &Q::QuorvexForumUrl, RW)
      .Field("QuorvexGameIconNetUrl", &Q::QuorvexGameIconNetUrl, RW)
      .Field("isWakeUpFromGameCenterKZ", &Q::isWakeUpFromGameCenterKZ, RW)
      .Field("isWakeUpFromGameCenterYOPA", &Q::isWakeUpFromGameCenterYOPA, RW)
      .Field("_vaskelInitState", &Q::_vaskelInitState, RW)
      .Field("_vaskelLoginState", &Q::_vaskelLoginState, RW)
      .Field("_vaskelPopReady", &Q::_vaskelPopReady, RW)
      .Field("_vaskelOpenPopSended", &Q::_vaskelOpenPopSended, RW)
      .Field("localQuorvexGameFriends", &Q::localQuorvexGameFriends, RW)
      .Field("ownPersonInfo", &Q::ownPersonInfo, RW)
      .Static("IsQwGameAssistant", &Q::IsQwGameAssistant)
      .Static("CreateKeyboardOperation", &Q::CreateKeyboardOperation)
      .Method("LoginOut", &Q::LoginOut)
      .Method("OpenDeepLink", &Q::OpenDeepLink)
      .Method("OpenUrl", &Q::OpenUrl)
      .Method("OpenUrlWithScreendir", &Q::OpenUrlWithScreendir)
      .Method("OpenFullScreenWebViewWithJson", &Q::OpenFullScreenWebViewWithJson)
      .Method("CaptureCamera", &Q::CaptureCamera)
      .Method("SaveCapturShot", &Q::SaveCapturShot)
      .Method("StartFenrikRecord", &Q::StartFenrikRecord)
      .Method("PlatformSetZoneRoleId", &Q::PlatformSetZoneRoleId)
      .Method("PlatformOrrinGetMpInfo", &Q::PlatformOrrinGetMpInfo)
      // Java-side entries, called by name.
      .Method("PlatformOrrinLaunchPayCallback", &Q::PlatformOrrinLaunchPayCallback)
      .Method("PlatformOrrinPayNeedLoginCb", &Q::PlatformOrrinPayNeedLoginCb)
      .Method("PlatformDoReLoginInGame", &Q::PlatformDoReLoginInGame)
      .Method("PlatformNeedReturnLoginReLogin", &Q::PlatformNeedReturnLoginReLogin)
      .Method("SetQuorvexVaskelState", &Q::SetQuorvexVaskelState)
      .Method("VaskelGetAccountToken", [](Q&) { return engine::Variant(); })  // nil
      .Method("RawInputCallback", &Q::RawInputCallback);
}

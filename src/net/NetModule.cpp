/*
 * Describes the connection manager to the reflection registry and packages that as the engine
 * module named "net". NetModule() returns a descriptor carrying two callbacks: RegisterTypes
 * declares the manager's members under the names scripts use, and InstallServices gives the core
 * traffic port an object that reads the manager's counters. The URL statics pass through a pair of
 * converters, so that an unset URL and nil stand for each other in both directions. The traffic
 * object looks the manager up at each read and keeps no pointer to it, so the manager may be
 * created, replaced or destroyed in between.
 */
#include "net/NetModule.h"

#include <optional>
#include <string>

#include "core/CorePorts.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "net/NetWorkManager.h"
#include "ui/UiModule.h"

namespace {

using engine::LuaRead;
using engine::LuaWrite;
using engine::Variant;
using Url = std::optional<std::string>;

// A URL static reads nil until the start-up has filled it.
Variant UrlValue(const Url& url) { return url ? Variant(*url) : Variant(); }
// The inverse of UrlValue: nil resets the static to unset, and a value that isn't nil is stored as
// its ToString() text.
Url UrlFrom(const Variant& v) { return v.IsNil() ? Url() : Url(v.ToString()); }

// Expands to a StaticProp call without the leading dot, so it is written as a link in the chain
// below. The stringized member name becomes the script's key, so renaming the member renames what
// scripts see. The lambdas read and write the static at the time of access, not at registration.
#define MM_URL_STATIC(name)                                                   \
  StaticProp(#name, [] { return UrlValue(NetWorkManager::name); },            \
             [](Variant v) { NetWorkManager::name = UrlFrom(v); })

// The string names are the contract with the scripts. Overloaded members need a static_cast to
// choose one signature, and each overload is then registered under the same name.
void RegisterTypes() {
  using M = NetWorkManager;
  using S = SocketState;
  // The key "Connectting" repeats the enumerator's spelling; scripts that look the state up by
  // name depend on it.
  engine::ReflectEnum<S>("SocketState", {{"None", S::None}, {"Connectting", S::Connectting}, {"Connected", S::Connected}});
  // Reading "Instance" goes through M::Instance(), so a script's first read creates the manager if
  // the engine has none yet.
  engine::Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance(); })
      .Field("IsInit", &M::IsInit, LuaRead | LuaWrite)
      .Prop("CurState", &M::CurState, &M::set_CurState)
      .Field("mMacAddress", &M::mMacAddress, LuaRead | LuaWrite)
      .Field("NetDelay", &M::NetDelay, LuaRead | LuaWrite)
      .Field("ServerFrameTime", &M::ServerFrameTime, LuaRead | LuaWrite)
      .Field("ServerDeltaTime", &M::ServerDeltaTime, LuaRead | LuaWrite)
      .Field("ServerDeltaTimeLimit", &M::ServerDeltaTimeLimit, LuaRead | LuaWrite)
      .Field("mVerifyBreak", &M::mVerifyBreak, LuaRead | LuaWrite)
      .Prop("SeverTime", &M::SeverTime, &M::set_SeverTime)
      .Prop("ServerConnected", &M::ServerConnected)
      .Method("Init", &M::Init)
      .Method("Close", &M::Close)
      .Method("OnDestroy", &M::OnDestroy)
      .Method("ReConnect", static_cast<void (M::*)(const std::string&, int32_t)>(&M::ReConnect))
      .Method("ReConnect", static_cast<void (M::*)(const std::string&, int32_t, bool)>(&M::ReConnect))
      .Static("GetIPv6", &M::GetIPv6)
      .Method("OnUpdate", &M::OnUpdate)
      .Method("RegistProtocol", static_cast<void (M::*)(int32_t, const std::string&)>(&M::RegistProtocol))
      .Method("RegistProtocol", static_cast<void (M::*)(int32_t, const std::string&, bool)>(&M::RegistProtocol))
      // Scripts call it on the instance as well as on the class.
      .Static("GetNewVersionUrl", &M::GetNewVersionUrl)
      .Method("GetNewVersionUrl", [](M&, const std::string& version) { return M::GetNewVersionUrl(version); })
      .Method("SetServerListUrlAfterLogin", &M::SetServerListUrlAfterLogin)
      .Method("Send", [](M& m, int32_t code, const engine::Bytes& text) { m.Send(code, text); })
      .Method("IsSocketWorking", &M::IsSocketWorking)
      .Method("GetTotalSend", &M::GetTotalSend)
      .Method("GetTotalRevc", &M::GetTotalRevc)
      .Method("GetSendMsgCount", &M::GetSendMsgCount)
      .Method("GetRevcMsgCount", &M::GetRevcMsgCount)
      .Method("SendHeartBeat", &M::SendHeartBeat)
      .Method("OnHeartBeat", &M::OnHeartBeat)
      .Method("OnEndLoading", &M::OnEndLoading)
      .Method("DisConnect", &M::DisConnect)
      .Method("ForceDisConnect", &M::ForceDisConnect)
      .Method("ReDefaultConnect", &M::ReDefaultConnect)
      .Method("OnClickReturnLogin", &M::OnClickReturnLogin)
      .Method("ShowReturnLoginWindow", &M::ShowReturnLoginWindow)
      .MM_URL_STATIC(SeverListUrl)
      .MM_URL_STATIC(defaultServerListUrl)
      .MM_URL_STATIC(guestIosServerListUrl)
      .MM_URL_STATIC(kzServerListUrl)
      .MM_URL_STATIC(yopaServerListUrl)
      .MM_URL_STATIC(friendServerListUrl)
      .MM_URL_STATIC(iosNewVersionUrl)
      .MM_URL_STATIC(androidNewVersionUrl)
      .MM_URL_STATIC(auditingKzServerInfosUrl)
      .MM_URL_STATIC(auditingYopaServerInfosUrl)
      .MM_URL_STATIC(auditingGuestServerInfosUrl)
      .MM_URL_STATIC(FBFriendsInfoURL)
      .MM_URL_STATIC(noticeUrl)
      .MM_URL_STATIC(miniClientUrl)
      .MM_URL_STATIC(miniClientPackageList)
      .MM_URL_STATIC(miniClientSize)
      .StaticField("TempRoleCanStepOver", &M::TempRoleCanStepOver);
}

#undef MM_URL_STATIC

// The developer overlay's traffic figures, read from the engine's connection.
// A run that never used the connection reads zeros and makes none.
struct ConnectionTraffic : ITrafficCounters {
  // Uses Find instead of NetWorkManager::Instance(), which would fill an empty slot with a new
  // manager and start its network service. The result is null both when there is no slot and when
  // the slot holds an empty pointer, so callers have to test it.
  static const NetWorkManager* Net() {
    auto* slot = engine::Services::Current().Find<std::shared_ptr<NetWorkManager>>();
    return slot ? slot->get() : nullptr;
  }
  long SentCount() override { return Net() ? Net()->GetSendMsgCount() : 0; }
  long SentTotal() override { return Net() ? Net()->GetTotalSend() : 0; }
  long ReceivedCount() override { return Net() ? Net()->GetRevcMsgCount() : 0; }
  long ReceivedTotal() override { return Net() ? Net()->GetTotalRevc() : 0; }
};

// The traffic object belongs to this engine's services and the port receives its bare address, so
// that address must not be used after those services are gone.
void InstallServices(engine::Engine& engine) { CorePorts::SetTraffic(&engine.services.Get<ConnectionTraffic>()); }

}  // namespace

// The descriptor is a function-local static, built on the first call, so UiModule() is reached
// through a call and not through a global whose initialization order is open. Later calls return
// the same object.
const engine::Module& NetModule() {
  static const engine::Module m{"net", {&UiModule()}, &RegisterTypes, &InstallServices};
  return m;
}

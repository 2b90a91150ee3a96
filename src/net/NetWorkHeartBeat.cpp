// Heartbeat, the server clock, the silence watchdog, disconnecting and the reconnection policy.
#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/sys/DateTime.h"
#include "net/NetWorkManager.h"
#include "ui/UIDialog.h"
#include "ui/UIDialogFamily.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

namespace {

constexpr const char* kReconnectPanel = "UINetConnect";
constexpr double kTicksPerSecond = static_cast<double>(engine::TimeSpan::TicksPerSecond);

double Seconds(std::int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }

// Without a host the call is skipped. A standard exception from the script is logged and goes no
// further, so state changes that follow the call, as in OnConnect, still happen.
void CallLua(const char* name) {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction(name);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(name) + ": " + e.what());
  }
}

void FireEvent(const char* event) {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction("EventListener.FireEvent", event);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("EventListener.FireEvent ") + event + ": " + e.what());
  }
}

void OpenReconnectPanel() {
  LogManager::Log("打开UINetConnect");
  UITools::OpenPanel(kReconnectPanel);
}

// A dialog button's call on the manager, when it is still there.
std::function<void()> OwnerCall(const std::shared_ptr<NetLink>& link, void (NetWorkManager::*method)()) {
  // Both tests are needed: pending socket completions can keep the link alive after the manager is
  // gone, and then only the owner pointer, cleared by the manager's destructor, tells that.
  return [weak = std::weak_ptr<NetLink>(link), method] {
    if (std::shared_ptr<NetLink> l = weak.lock(); l && l->owner) (l->owner->*method)();
  };
}

}  // namespace

// ---- heartbeat and clock

void NetWorkManager::SendHeartBeat() {
  // Marks the start of the round trip that OnHeartBeat measures; no frame is sent from here.
  sendHeartBeatTime = Now();
  ++heartBeatsSent_;
}

void NetWorkManager::OnHeartBeat() {
  ++heartBeatsAnswered_;
  const std::int64_t now = Now();
  const std::int64_t cut = link_->receiveStartTicks;
  // Subtracts the time the answer waited in the queue, which leaves arrival minus sending. Sent at
  // 10.00 s, arrived at 10.08 and handled at 10.10, it gives 0.10 - 0.02 = 0.08 s.
  NetDelay = static_cast<float>(Seconds(now - sendHeartBeatTime)) - static_cast<float>(Seconds(now - cut));
}

// The last value set from the server, in seconds, advanced by the local clock since then.
double NetWorkManager::SeverTime() const { return severTime + Seconds(Now() - startTime); }

void NetWorkManager::set_SeverTime(double ms) {
  const std::int64_t now = Now();
  startTime = now;
  // Half the round trip stands for the way back, and the last term adds the time since the frame
  // arrived. With a NetDelay of 0.08, ms of 5000 and a wait of 0.02 s, the result is 0.04 + 5 +
  // 0.02 = 5.06 s.
  severTime = static_cast<double>(NetDelay) * 0.5 + ms / 1000.0 + Seconds(now - link_->receiveStartTicks);
  // Moved along with the clock, so that the next ServerDeltaTime doesn't contain the jump.
  lastServerTime = severTime;
}

void NetWorkManager::ResetWatchdog() {
  mLostLinkTime = 0;
  // A negative value means that no heartbeat has been forced yet; UpdateGame tests for it.
  mWaitHeartTime = -0.1f;
}

void NetWorkManager::OnEndLoading() { ResetWatchdog(); }

// ---- disconnecting

void NetWorkManager::Dispose(bool reconnect) {
  // Closing comes first because it makes the old socket's completions stale; otherwise one of them
  // could set the flags again or queue a message after they are cleared below.
  Close();
  ResetReceive();
  link_->IsConnected = false;
  link_->IsDisconnected = false;
  link_->IsBadFrame = false;
  mIsBreakConnect = true;
  mVerifyBreak = reconnect;
  // The link keeps its own copy because the socket's completions see only the link.
  link_->verifyBreak = reconnect;
  link_->ClearMessages();
  try {
    // This socket isn't connected here. It has to exist because UpdateConnect returns early
    // without one and would never reach RetryStep.
    NewSocket();
  } catch (const std::exception& e) {
    LogManager::LogWarning(e.what());
  }
  // Close() left the state at None, in which OnUpdate does no connection work. Connectting lets
  // the next passes run RetryStep, which goes on only if mVerifyBreak was set, so ForceDisConnect
  // stays disconnected.
  curState = SocketState::Connectting;
  ++disconnects_;
}

void NetWorkManager::DisConnect() {
  Dispose(true);
  OpenReconnectPanel();
}

void NetWorkManager::ForceDisConnect() { Dispose(false); }

void NetWorkManager::ReDefaultConnect() { ReConnect(Ip, Port, true); }

// ---- the reconnection policy

void NetWorkManager::RetryStep() {
  if (!mVerifyBreak || !(mIsBreakConnect || isChangeIpConnect)) return;
  const std::int64_t now = Now();
  const auto interval = static_cast<std::int64_t>(kReConnectSeconds * kTicksPerSecond);
  // The minimum value stands for no attempt so far and lets the first one start at once. Otherwise
  // more than the full interval must have passed.
  if (connectTime != std::numeric_limits<std::int64_t>::min() && connectTime + interval >= now) return;
  ++mReLinkTimes;
  connectTime = now;
  if (mReLinkTimes == 2) OpenReconnectPanel();
  // Attempts 1 and 2 dial, the second also opening the panel. The third dials nothing and offers
  // the dialog. Later passes only raise the counter, until OnConnect or OnClickReConnect sets it
  // back to 0.
  if (mReLinkTimes < 3) {
    LogManager::Log("第 " + std::to_string(mReLinkTimes) + " 次尝试");
    NewSocket();
    BeginConnect(IpV6, Port);
  } else if (mReLinkTimes == 3) {
    LogManager::Log("3次连接失败 ShowDialog 关闭UINetConnect在3次重连之后");
    UITools::ClosePanel(kReconnectPanel);
    UITools::ShowDialogWindow_Natil(
        "reconnecting", static_cast<int32_t>(TypeofDialog::yesNo), true, OwnerCall(link_, &NetWorkManager::OnClickReturnLogin),
        OwnerCall(link_, &NetWorkManager::OnClickReConnect), "backToLogin", "reconnect");
    // Kept so that a late success can take the dialog down again.
    if (UIDialog* dialog = UIDialog::Instance.get(); dialog && !dialog->PanelList.empty())
      reconnectDialog_ = dialog->PanelList.back().Root;
    UITools::LockUIOpt(false);
  }
}

void NetWorkManager::OnConnect() {
  LogManager::Log("已连接");
  mReLinkTimes = 0;
  ResetWatchdog();
  curState = SocketState::Connected;
  ++connects_;
  FireEvent("ConnectSucceed");
  UITools::ClosePanel(kReconnectPanel);
  // An attempt still running when the "reconnecting" dialog showed may succeed: its buttons
  // would drop the live connection.
  CloseReconnectDialog();
  // Tested before it is cleared: it separates a connection restored after a break from one to a
  // newly chosen address.
  if (mIsBreakConnect) CallLua("GameData.OnBreakReconnect");
  mIsBreakConnect = false;
  isChangeIpConnect = false;
  mVerifyBreak = true;
  link_->verifyBreak = true;
  // Reading starts only now, after the scripts have heard of the connection. If one of them closed
  // it meanwhile, BeginReceive finds no working socket and does nothing.
  BeginReceive();
}

void NetWorkManager::CloseReconnectDialog() {
  engine::GameObject* clone = reconnectDialog_.get();
  // Cleared before the dialog is destroyed, so a repeated call finds nothing to close.
  reconnectDialog_ = nullptr;
  if (!clone) return;
  if (UIDialog* dialog = UIDialog::Instance.get()) dialog->Destriyself(clone);
}

void NetWorkManager::OnClickReConnect() {
  // Forgetting the dialog keeps a later OnConnect from trying to destroy it.
  reconnectDialog_ = nullptr;
  // Starting again from 0 allows two more dialled attempts before the dialog returns.
  mReLinkTimes = 0;
  OpenReconnectPanel();
  ReConnect(Ip, Port, true);
}

void NetWorkManager::OnClickReturnLogin() {
  reconnectDialog_ = nullptr;
  engine::Resources::UnloadUnusedAssets();
  if (LuaClient* host = LuaClient::Instance.get(); host && host->luaState) host->luaState->Collect();
  if (UIManager* m = UIManager::Instance.get()) m->ClosePanelWithOutMainPanel();
  UITools::ClosePanel("UIDead");
  IsInit = true;
  curState = SocketState::None;
  // With both flags down RetryStep has no reason to dial, so nothing reconnects behind the login
  // screen. The script is called last, when the state is fully reset.
  mIsBreakConnect = false;
  isChangeIpConnect = false;
  severTime = 0;
  Close();
  CallLua("ReLogin");
}

void NetWorkManager::ShowReturnLoginWindow(const std::string& key) {
  UITools::ShowDialogWindow_Natil(
      key, static_cast<int32_t>(TypeofDialog::Confirm), true, OwnerCall(link_, &NetWorkManager::OnClickReturnLogin),
      nullptr, "ok", "");
}

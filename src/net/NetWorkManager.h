#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/net/ConnectionGeneration.h"
#include "engine/net/NetService.h"
#include "engine/net/WriteQueue.h"
#include "engine/sys/Handover.h"
#include "net/LockstepReceive.h"
#include "net/MessageFrame.h"
#include "net/NetPorts.h"

namespace engine {
class GameObject;
}
namespace lua {
class Function;
}

enum class SocketState : int32_t { None = 0, Connectting = 1, Connected = 2 };

// One complete message waiting for dispatch: its protocol id and body.
struct NetMessage {
  int32_t id = 0;
  std::vector<std::uint8_t> body;
};

// What the socket's completions share with the main thread. Completions run on the net
// service's worker and touch nothing else; each carries the generation of the socket it belongs
// to and does nothing once that socket is gone, even while a fresh one is connected.
class NetWorkManager;

// The receive state of one socket: the read buffer and the frame cutter. Each socket has its
// own, so a late completion of a closed one cannot touch the next one's bytes. In a fixed-clock
// run `lockstep` holds what it receives until the hand-over.
struct SocketReader {
  std::uint8_t buffer[FrameCutter::kReadSize];
  FrameCutter cutter;
  std::shared_ptr<LockstepReceive> lockstep;
};

struct NetLink {
  explicit NetLink(std::function<std::int64_t()> clock) : nowTicks(std::move(clock)) {}

  std::function<std::int64_t()> nowTicks;  // device ticks (100 ns); any thread
  // The manager while it lives; read and written on the main thread only.
  NetWorkManager* owner = nullptr;
  engine::ConnectionGeneration generation;

  // The one lock of the connection. The main thread holds it for a whole dispatch pass, and a
  // handler that disconnects clears the list under it again: re-entrant.
  std::recursive_mutex msgLock;
  std::deque<NetMessage> msgList;
  int32_t EntityCreateMsgCount = 0;

  // Set by completions, polled and cleared by the main thread.
  std::atomic<bool> IsConnected{false};
  std::atomic<bool> IsDisconnected{false};
  std::atomic<bool> IsConnectError{false};
  // A frame header the cutter refused; the main thread logs nothing more and disconnects.
  std::atomic<bool> IsBadFrame{false};
  // The current socket is connected (set by its connect, cleared when its reads end).
  std::atomic<bool> socketConnected{false};
  // mVerifyBreak as the reading side sees it.
  std::atomic<bool> verifyBreak{false};
  // When the last frame with id 4 or 51 was cut: one tick count.
  std::atomic<std::int64_t> receiveStartTicks{0};


  // Debug counters.
  std::atomic<int32_t> totalSend{0};
  std::atomic<int32_t> sendMsgCount{0};
  std::atomic<int32_t> totalRevc{0};
  std::atomic<int32_t> revcMsgCount{0};

  // The generation of bytes fed on the main thread, by no socket.
  static constexpr std::uint64_t kMainThreadFeed = 0;
  // The reading side's step after a read: cuts the frames, stamps those with id 4 or 51 and
  // queues them (in a fixed-clock run: holds them for the hand-over). False when the cutter
  // refused a header: the reads stop and the main thread disconnects.
  bool Append(SocketReader& reader, std::uint64_t generation, const std::uint8_t* data, std::size_t n);
  // The reading side: the stream ended or a read failed.
  void ReadEnded(SocketReader& reader, std::error_code error);
  // Main thread, at the hand-over of a fixed-clock run: what the socket of `generation` received.
  void Release(std::uint64_t generation, std::vector<SocketEvent>& events);
  // What each received event does, on the reading side or at the hand-over.
  void OnFrame(std::uint64_t generation, int32_t id, const std::uint8_t* data, std::size_t len);
  void OnBadHeader(const FrameCutter::BadHeader& bad);
  void OnReadEnd(std::error_code error);
  void OnWriteFailed(std::error_code error);
  // Appends a copy of the body to msgList, unless the socket of `generation` is gone (checked
  // under the lock, so nothing of a closed socket lands after the list was cleared).
  void Receive(std::uint64_t generation, int32_t id, const std::uint8_t* data, std::size_t len);
  void ClearMessages();
};

// The client's one connection to the game server: connecting by address or host name, the
// frames in both directions, dispatch of each received body to the Lua handler registered for
// its id under a per-frame budget for entity-create messages, the heartbeat-kept server clock,
// the silence watchdog and the reconnection policy. One per engine; everything but the socket
// completions runs on the main thread.
class NetWorkManager {
  MM_SHARED(NetWorkManager)
 public:
  static constexpr int32_t kEntityCreateId = 54;
  static constexpr int32_t kHeartBeatId = 4;
  static constexpr int32_t kClockId = 51;
  static constexpr double kReConnectSeconds = 3;

  // The manager of the current engine, made on first use.
  static const std::shared_ptr<NetWorkManager>& Instance();
  // Another manager serves the engine from now on (tests put in one with their clocks).
  static void set_Instance(std::shared_ptr<NetWorkManager> manager);

  // Where the manager reads time: device ticks (any thread) and the frame's game-time delta.
  // Tests put in clocks of their own; empty functions put the engine's back.
  struct Clocks {
    std::function<std::int64_t()> nowTicks;
    std::function<float()> deltaTime;
  };

  NetWorkManager();
  explicit NetWorkManager(Clocks clocks);
  ~NetWorkManager();
  NetWorkManager(const NetWorkManager&) = delete;
  NetWorkManager& operator=(const NetWorkManager&) = delete;

  // ---- URL statics, filled by the start-up from the web configuration ----
  static inline std::optional<std::string> SeverListUrl;
  static inline std::optional<std::string> defaultServerListUrl;
  static inline std::optional<std::string> guestIosServerListUrl;
  static inline std::optional<std::string> kzServerListUrl;
  static inline std::optional<std::string> yopaServerListUrl;
  static inline std::optional<std::string> friendServerListUrl;
  static inline std::optional<std::string> iosNewVersionUrl;
  static inline std::optional<std::string> androidNewVersionUrl;
  static inline std::optional<std::string> auditingKzServerInfosUrl;
  static inline std::optional<std::string> auditingYopaServerInfosUrl;
  static inline std::optional<std::string> auditingGuestServerInfosUrl;
  static inline std::optional<std::string> FBFriendsInfoURL;
  static inline std::optional<std::string> noticeUrl;
  static inline std::optional<std::string> miniClientUrl;
  static inline std::optional<std::string> miniClientPackageList;
  static inline std::optional<std::string> miniClientSize;
  static inline bool TempRoleCanStepOver = false;

  // ---- State and connecting ----
  bool IsInit = false;
  std::string Ip;
  std::string IpV6;
  int32_t Port = 0;
  bool isV6 = false;  // addressFamily: always IPv4 as the address look-up answers
  std::string mMacAddress;
  std::unordered_map<int32_t, std::shared_ptr<lua::Function>> protocolDic;
  std::unordered_map<int32_t, bool> protocolImportDic;
  int32_t CurFrameEntityCreateCount = 0;

  SocketState CurState() const { return curState; }
  void set_CurState(SocketState s) { curState = s; }

  void Init();
  void Close();
  void OnDestroy() { Close(); }
  void ReConnect(const std::string& sIP, int32_t vPort) { ReConnect(sIP, vPort, true); }
  void ReConnect(const std::string& sIP, int32_t vPort, bool autoconnet);
  static std::string GetIPv6(const std::string& mHost, const std::string& mPort);
  static bool IsIpOrAddress(const std::string& s);
  void OnUpdate();
  void RegistProtocol(int32_t id, const std::string& name) { RegistProtocol(id, name, false); }
  void RegistProtocol(int32_t id, const std::string& name, bool import);
  static std::string GetNewVersionUrl(const std::string& version);
  void SetServerListUrlAfterLogin() {}
  int32_t GetFrameEntityCreateCount() const;

  // ---- Frames ----
  void Send(int32_t code, const std::vector<std::uint8_t>& text);
  bool IsSocketWorking() const;
  bool ServerConnected() const { return IsSocketWorking(); }
  int32_t GetTotalSend() const { return link_->totalSend; }
  int32_t GetTotalRevc() const { return link_->totalRevc; }
  int32_t GetSendMsgCount() const { return link_->sendMsgCount; }
  int32_t GetRevcMsgCount() const { return link_->revcMsgCount; }
  int32_t EntityCreateMsgCount();
  std::size_t WaitingMessages();

  // ---- Heartbeat, server clock, watchdog, reconnection ----
  float NetDelay = 0;
  double ServerFrameTime = 0;
  float ServerDeltaTime = 0;
  float ServerDeltaTimeLimit = 0;
  bool mVerifyBreak = false;

  void SendHeartBeat();
  void OnHeartBeat();
  double SeverTime() const;
  void set_SeverTime(double ms);
  void OnEndLoading();
  void DisConnect();
  void ForceDisConnect();
  void ReDefaultConnect();
  void OnClickReturnLogin();
  void ShowReturnLoginWindow(const std::string& key);

  // Read by the run summary and tests.
  int32_t reLinkTimes() const { return mReLinkTimes; }
  bool isBreakConnect() const { return mIsBreakConnect; }
  float lostLinkTime() const { return mLostLinkTime; }
  float waitHeartTime() const { return mWaitHeartTime; }
  // The socket service of this manager.
  engine::NetService& service() { return *service_; }
  // Messages dispatched to a handler, dropped for want of one, and handlers that failed.
  struct Tally {
    int32_t handled = 0;
    int32_t unregistered = 0;
    int32_t errors = 0;
  };
  const std::unordered_map<int32_t, Tally>& tallies() const { return tallies_; }
  int32_t disconnects() const { return disconnects_; }
  int32_t connects() const { return connects_; }
  int32_t attempts() const { return attempts_; }
  int32_t heartBeatsSent() const { return heartBeatsSent_; }
  int32_t heartBeatsAnswered() const { return heartBeatsAnswered_; }

  // Internal steps, public for the tests that drive them: bytes as a read delivers them, a
  // message as the cutter queues it, and the per-frame steps.
  void FeedReceived(std::span<const std::uint8_t> bytes);
  void Receive(int32_t id, std::span<const std::uint8_t> body);
  void UpdateConnect();
  void UpdateGame();
  void UpdateMsg();
  void OnConnect();
  void OnClickReConnect();
  void OnGetAddress(const std::string& sIP);

 private:
  std::int64_t Now() const { return link_->nowTicks(); }
  float DeltaTime() const;
  // A fresh, unconnected socket of the address family; the old one is closed first.
  void NewSocket();
  void CloseSocket();
  void BeginConnect(const std::string& address, int32_t port);
  void BeginReceive();
  static void ReadNext(std::shared_ptr<NetLink> link, std::shared_ptr<SocketReader> reader,
                       std::shared_ptr<asio::ip::tcp::socket> socket, engine::NetStrand strand,
                       std::uint64_t generation);
  void ResetReceive();
  void ResetWatchdog();
  void RetryStep();
  void Dispose(bool reconnect);
  void CloseReconnectDialog();
  void ShowConnectFailed();

  std::shared_ptr<NetLink> link_;
  std::function<float()> deltaTime_;
  std::unique_ptr<engine::NetService> service_;

  // The current socket and what belongs to it.
  std::shared_ptr<asio::ip::tcp::socket> curSocket;
  std::optional<engine::NetStrand> strand_;
  std::shared_ptr<engine::WriteQueue> writes_;
  std::shared_ptr<SocketReader> reader_;
  std::shared_ptr<SocketReader> feedReader_;  // FeedReceived's
  std::shared_ptr<LockstepReceive> lockstep_;  // the current socket's, in a fixed-clock run
  std::uint64_t socketGeneration_ = 0;
  engine::ResolveHandle lookup_;

  SocketState curState = SocketState::None;
  std::int64_t connectTime = std::numeric_limits<std::int64_t>::min();
  bool isChangeIpConnect = false;

  std::int64_t sendHeartBeatTime = 0;
  std::int64_t startTime = 0;
  double severTime = 0;
  double lastServerTime = 0;
  float mLostLinkTime = 0;
  float mWaitHeartTime = -0.1f;
  int32_t mReLinkTimes = 0;
  bool mIsBreakConnect = false;
  // The "reconnecting" dialog shown after the third attempt, while it is open.
  engine::Ref<engine::GameObject> reconnectDialog_;

  std::unordered_map<int32_t, Tally> tallies_;
  int32_t disconnects_ = 0;
  int32_t connects_ = 0;
  int32_t attempts_ = 0;
  int32_t heartBeatsSent_ = 0;
  int32_t heartBeatsAnswered_ = 0;
};

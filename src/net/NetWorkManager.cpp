// The connection's states, connecting, the frames in both directions and the dispatch pass.
#include "net/NetWorkManager.h"

#include <arpa/inet.h>

#include <asio/bind_executor.hpp>
#include <asio/buffer.hpp>
#include <asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <system_error>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Random.h"
#include "engine/sys/Threads.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "ui/UITools.h"

namespace {

constexpr const char* kConnectFailedKey = "Asia_C_10";

std::int64_t DeviceTicks() { return engine::DateTime::UtcNow().Ticks(); }

// Calls a Lua function by name when the host exists; its failure is logged and the caller goes on.
template <class... A>
void CallLua(const char* name, const A&... args) {
  LuaClient* host = LuaClient::Instance.get();
  if (!host) return;
  try {
    host->CallFunction(name, args...);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(name) + ": " + e.what());
  }
}

// An IPv4 text as the C library reads it (a bare number counts), or an IPv6 text.
std::optional<asio::ip::address> ParseAddress(const std::string& text) {
  in_addr v4{};
  if (inet_aton(text.c_str(), &v4) != 0) return asio::ip::address(asio::ip::address_v4(ntohl(v4.s_addr)));
  std::error_code error;
  asio::ip::address address = asio::ip::make_address(text, error);
  if (error) return std::nullopt;
  return address;
}

}  // namespace

// ---- NetLink

void NetLink::Receive(std::uint64_t gen, int32_t id, const std::uint8_t* data, std::size_t len) {
  // The body is copied before the lock is taken, which keeps the locked part short.
  NetMessage message{id, std::vector<std::uint8_t>(data, data + len)};
  {
    std::lock_guard lock(msgLock);
    // Tested under the same lock that ClearMessages takes. Dispose invalidates the generation
    // before it clears, so a late frame is either queued in time to be cleared or refused here.
    // Frames fed by hand belong to no socket and skip the test.
    if (gen != kMainThreadFeed && !generation.IsCurrent(gen)) return;
    msgList.push_back(std::move(message));
    // Changes under the lock together with the list, so the count always matches the creation
    // messages waiting in it.
    if (id == NetWorkManager::kEntityCreateId) ++EntityCreateMsgCount;
  }
  // Counts the body alone, whereas Send adds the length of the whole frame.
  totalRevc += static_cast<int32_t>(len);
  ++revcMsgCount;
}

// Cuts the bytes into frames and passes each one on: straight to OnFrame, or in a fixed-clock run
// into the lockstep's hold, from which Release delivers it later. A false result means a refused
// header, after which ReadNext starts no further read.
bool NetLink::Append(SocketReader& reader, std::uint64_t gen, const std::uint8_t* data, std::size_t n) {
  LockstepReceive* lockstep = reader.lockstep.get();
  std::optional<FrameCutter::BadHeader> bad =
      reader.cutter.Append(data, n, [&](int32_t id, const std::uint8_t* body, std::size_t len) {
        if (lockstep)
          lockstep->Hold({SocketEvent::Kind::Frame, id, std::vector<std::uint8_t>(body, body + len), {}, {}});
        else
          OnFrame(gen, id, body, len);
      });
  if (!bad) return true;
  if (lockstep) lockstep->Hold({SocketEvent::Kind::BadHeader, 0, {}, *bad, {}});
  else OnBadHeader(*bad);
  return false;
}

void NetLink::ReadEnded(SocketReader& reader, std::error_code error) {
  if (reader.lockstep) reader.lockstep->Hold({SocketEvent::Kind::ReadEnd, 0, {}, {}, error});
  else OnReadEnd(error);
}

void NetLink::Release(std::uint64_t gen, std::vector<SocketEvent>& events) {
  // Nothing of a socket closed since it received this.
  if (!generation.IsCurrent(gen)) return;
  // Handled in the order held, so frames stored ahead of a read end are queued before the
  // disconnect flag goes up.
  for (SocketEvent& e : events) {
    switch (e.kind) {
      case SocketEvent::Kind::Frame: OnFrame(gen, e.id, e.body.data(), e.body.size()); break;
      case SocketEvent::Kind::BadHeader: OnBadHeader(e.bad); break;
      case SocketEvent::Kind::ReadEnd: OnReadEnd(e.error); break;
      case SocketEvent::Kind::WriteFailed: OnWriteFailed(e.error); break;
    }
  }
}

void NetLink::OnFrame(std::uint64_t gen, int32_t id, const std::uint8_t* data, std::size_t len) {
  // Stamped before the message is queued, because OnHeartBeat and set_SeverTime measure from this
  // time and the dispatch may follow at once.
  if (id == NetWorkManager::kHeartBeatId || id == NetWorkManager::kClockId) receiveStartTicks = nowTicks();
  Receive(gen, id, data, len);
}

void NetLink::OnBadHeader(const FrameCutter::BadHeader& bad) {
  // The exchange lets one refusal be logged until UpdateGame takes the flag down again. The flag
  // is also what makes UpdateGame call DisConnect, so the reconnect isn't run from inside the
  // read.
  if (!IsBadFrame.exchange(true))
    engine::LogError("server frame refused: protocol id " + std::to_string(bad.id) + ", declared length " +
                     std::to_string(bad.length) + " (a frame is 6 to " + std::to_string(FrameCutter::kMaxBody + 6) +
                     " bytes); disconnecting");
  socketConnected = false;
}

void NetLink::OnReadEnd(std::error_code error) {
  engine::LogWarning("服务器主动断开连接:" + error.message());
  socketConnected = false;
  // UpdateGame turns this flag into a DisConnect and so into a reconnect. With verifyBreak off,
  // the lost read only marks the socket as not working.
  if (verifyBreak) IsDisconnected = true;
}

void NetLink::OnWriteFailed(std::error_code error) {
  engine::LogWarning("server write failed: " + error.message());
  socketConnected = false;
  if (verifyBreak) IsDisconnected = true;
}

void NetLink::ClearMessages() {
  std::lock_guard lock(msgLock);
  msgList.clear();
  EntityCreateMsgCount = 0;
}

// ---- the instance

const std::shared_ptr<NetWorkManager>& NetWorkManager::Instance() {
  // One manager per engine, created at first use. The returned reference is the slot itself, so it
  // shows a later set_Instance; copy the pointer to hold on to one manager.
  auto& slot = engine::Services::Current().Get<std::shared_ptr<NetWorkManager>>();
  if (!slot) slot = std::make_shared<NetWorkManager>();
  return slot;
}

void NetWorkManager::set_Instance(std::shared_ptr<NetWorkManager> manager) {
  engine::Services::Current().Get<std::shared_ptr<NetWorkManager>>() = std::move(manager);
}

NetWorkManager::NetWorkManager() : NetWorkManager(Clocks{}) {}

// Needs a current engine, since the network service is built on its main-thread queue. A missing
// nowTicks falls back to the device clock, and a missing deltaTime to the engine's frame time in
// DeltaTime().
NetWorkManager::NetWorkManager(Clocks clocks)
    : link_(std::make_shared<NetLink>(clocks.nowTicks ? std::move(clocks.nowTicks) : std::function<std::int64_t()>(&DeviceTicks))),
      deltaTime_(std::move(clocks.deltaTime)) {
  link_->owner = this;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) throw std::runtime_error("NetWorkManager needs an engine");
  service_ = std::make_unique<engine::NetService>(engine->mainThreadQueue());
  service_->Start();
}

NetWorkManager::~NetWorkManager() {
  // Cleared first, so a dialog button or a look-up finishing late finds no manager to call. The
  // socket is closed while the service still exists, because closing goes through it.
  link_->owner = nullptr;
  lookup_.Cancel();
  CloseSocket();
  service_->Stop();
}

float NetWorkManager::DeltaTime() const { return deltaTime_ ? deltaTime_() : engine::Time::deltaTime(); }

// ---- state

void NetWorkManager::Init() {
  IsInit = true;
  curState = SocketState::None;
  mIsBreakConnect = false;
  isChangeIpConnect = false;
  severTime = 0;
  Close();
}

// May be called with no socket open. Invalidating the generation comes first, so completions still
// on their way see that they are stale before anything is torn down. The socket is closed through
// its strand, where its completions run, and those completions hold their own references to it.
void NetWorkManager::CloseSocket() {
  link_->generation.Invalidate();
  link_->socketConnected = false;
  if (lockstep_) lockstep_->Abandon();
  lockstep_.reset();
  if (curSocket && strand_) service_->CloseSocket(curSocket, *strand_);
  curSocket.reset();
  writes_.reset();
  reader_.reset();
}

void NetWorkManager::Close() {
  // Closing on the socket's strand cannot throw here; its late completions are stale.
  CloseSocket();
  curState = SocketState::None;
}

// Each socket gets its own strand, write queue, reader and generation number. The number is taken
// after CloseSocket has invalidated the old one, and handlers capture it to learn whether their
// socket is still the current one. No connection is made here; BeginConnect does that.
void NetWorkManager::NewSocket() {
  CloseSocket();
  strand_.emplace(service_->MakeStrand());
  curSocket = service_->OpenSocket(*strand_);
  writes_ = engine::WriteQueue::Create(curSocket, *strand_);
  reader_ = std::make_shared<SocketReader>();
  socketGeneration_ = link_->generation.Next();
  engine::Handover& handover = engine::Engine::Current()->handover();
  if (handover.lockstep()) {
    // A server that does not answer holds a frame at most this long, well inside the hand-over's
    // own limit, which would end the run.
    LockstepReceive::Waits waits;
    // Half the hand-over's limit in milliseconds: a limit of 10 s gives 10 * 1000 / 2 = 5000. A
    // shorter default wait is kept by the min below.
    const auto limit = std::chrono::milliseconds(static_cast<std::int64_t>(handover.waitLimitSeconds() * 1000 / 2));
    waits.answer = std::min(waits.answer, limit);
    lockstep_ = std::make_shared<LockstepReceive>(
        handover, *strand_,
        [weak = std::weak_ptr<NetLink>(link_), generation = socketGeneration_](std::vector<SocketEvent>& events) {
          if (std::shared_ptr<NetLink> link = weak.lock()) link->Release(generation, events);
        },
        waits);
    // This pointer is what makes Append and ReadEnded hold events; without it they deliver
    // directly.
    reader_->lockstep = lockstep_;
  }
}

bool NetWorkManager::IsSocketWorking() const {
  return curSocket && link_->socketConnected && link_->generation.IsCurrent(socketGeneration_);
}

// ---- connecting

bool NetWorkManager::IsIpOrAddress(const std::string& s) {
  if (s.empty()) return false;
  for (std::string_view piece : engine::Split(s, '.')) {
    int32_t value = 0;
    const char* first = piece.data();
    const char* last = first + piece.size();
    // from_chars takes a minus sign but not a plus, so the plus is stepped over by hand. A lone
    // "+" leaves nothing to read and is refused.
    if (first != last && *first == '+') ++first;  // a leading sign is a number too
    auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) return false;
  }
  return true;
}

std::string NetWorkManager::GetIPv6(const std::string& mHost, const std::string&) { return mHost + "&&ipv4"; }

// A numeric address goes straight to OnGetAddress. A host name is resolved first, and OnGetAddress
// then runs with one of the addresses found when the ticket is completed.
void NetWorkManager::ReConnect(const std::string& sIP, int32_t vPort, bool autoconnet) {
  Port = vPort;
  mVerifyBreak = autoconnet;
  link_->verifyBreak = autoconnet;
  if (IsIpOrAddress(sIP)) {
    OnGetAddress(sIP);
    return;
  }
  // An empty text from CheckHost means the name can be looked up. The port is tested before the
  // cast to 16 bits, which would turn 70000 into 4464.
  if (std::string why = engine::NetService::CheckHost(sIP); !why.empty() || vPort < 0 || vPort > 65535) {
    LogManager::LogError("Connect Error: cannot look up '" + sIP + "' port " + std::to_string(vPort) +
                         (why.empty() ? "" : ": " + why));
    // Kept, so that a later reconnect through Ip tries this same host.
    Ip = sIP;
    link_->IsConnectError = true;
    return;
  }
  // Only the newest request may choose the address, so a look-up still running is dropped.
  lookup_.Cancel();
  std::weak_ptr<NetLink> weakLink = link_;
  engine::Handover& handover = engine::Engine::Current()->handover();
  // Marks the look-up as outstanding at the hand-over. Every path through the callback has to end
  // it with Drop or Complete.
  auto ticket = std::make_shared<engine::Handover::Ticket>(handover.Begin("host look-up " + sIP));
  lookup_ = service_->Resolve(sIP, static_cast<std::uint16_t>(vPort),
                              [weakLink, ticket, lockstep = handover.lockstep()](engine::NetEndpoints endpoints,
                                                                                 std::error_code error) {
    std::shared_ptr<NetLink> link = weakLink.lock();
    if (!link) return ticket->Drop();
    if (error || endpoints.empty()) {
      // A cancelled look-up isn't a failure to show: a newer request or the destructor cancelled
      // it.
      if (error == asio::error::operation_aborted) return ticket->Complete({});
      // In a fixed-clock run the main thread learns of it at the hand-over.
      if (lockstep) return ticket->Complete([link] { link->IsConnectError = true; });
      link->IsConnectError = true;
      ticket->Complete({});
      return;
    }
    // The entry drawn by a generator seeded with the device clock's second.
    engine::RandomGenerator random(engine::DateTime(link->nowTicks()).Second());
    // The list isn't empty here, so the remainder is defined and in range: a draw of 7 among 3
    // entries picks index 1.
    const std::size_t index = random.NextUInt() % endpoints.size();
    std::string address = endpoints[index].address().to_string();
    ticket->Complete([weakLink, address] {
      // The manager may be gone by now.
      if (std::shared_ptr<NetLink> l = weakLink.lock(); l && l->owner) l->owner->OnGetAddress(address);
    });
  });
}

void NetWorkManager::OnGetAddress(const std::string& sIP) {
  try {
    // From here on Ip holds the address itself, so reconnecting after a look-up dials it without
    // resolving the name again.
    Ip = sIP;
    IpV6 = sIP;
    isV6 = false;
    try {
      const std::string typed = GetIPv6(sIP, std::to_string(Port));
      std::vector<std::string> pieces = engine::Split(typed, std::string_view("&&"));
      if (pieces.size() >= 2 && pieces[1] == "ipv6") {
        IpV6 = pieces[0];
        isV6 = true;
      }
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("GetIPv6 error:") + e.what());
    }
    Close();
    link_->IsConnected = false;
    isChangeIpConnect = true;
    // Has to follow Close(), which sets the state to None.
    curState = SocketState::Connectting;
    // Counts as an attempt, so RetryStep waits a full interval before it dials again.
    connectTime = Now();
    NewSocket();
    BeginConnect(IpV6, Port);
  } catch (const std::exception& e) {
    ShowConnectFailed();
    LogManager::LogError(std::string("Connect Error:") + e.what());
  }
}

// Bad input and a failed connect both end in IsConnectError, which OnUpdate shows to the player.
// Trying again is left to RetryStep.
void NetWorkManager::BeginConnect(const std::string& address, int32_t port) {
  std::optional<asio::ip::address> ip = ParseAddress(address);
  if (!curSocket || !ip || port < 0 || port > 65535) {
    if (curSocket) LogManager::LogError("Connect Error: cannot connect to '" + address + "' port " + std::to_string(port));
    link_->IsConnectError = true;
    return;
  }
  ++attempts_;
  engine::Handover& handover = engine::Engine::Current()->handover();
  auto ticket = std::make_shared<engine::Handover::Ticket>(
      handover.Begin("connect " + address + ":" + std::to_string(port)));
  curSocket->async_connect(
      asio::ip::tcp::endpoint(*ip, static_cast<std::uint16_t>(port)),
      asio::bind_executor(*strand_, [link = link_, generation = socketGeneration_, ticket,
                                     lockstep = handover.lockstep()](std::error_code error) {
        auto done = [link, generation, error] {
          if (!link->generation.IsCurrent(generation)) return;
          if (error) {
            link->IsConnectError = true;
          } else {
            // Set before IsConnected, on which UpdateConnect acts. In the other order OnConnect
            // could run while the socket still counts as not working, and BeginReceive would
            // return without starting to read.
            link->socketConnected = true;
            link->IsConnected = true;
          }
        };
        // In a fixed-clock run the main thread learns of it at the hand-over, like everything else.
        if (lockstep) return ticket->Complete(done);
        done();
        ticket->Complete({});
      }));
}

void NetWorkManager::ShowConnectFailed() {
  if (!LuaClient::Instance.get()) return;
  CallLua("VerticalMsgPanel.ShowMsg", UITools::GetString(kConnectFailedKey));
  CallLua("LoginPanel.ShowHideWaitAni", false);
}

// ---- reading

void NetWorkManager::BeginReceive() {
  if (!IsSocketWorking()) return;
  ReadNext(link_, reader_, curSocket, *strand_, socketGeneration_);
}

// One read is under way at a time: the next starts only after Append has dealt with the buffer.
// The handler owns the link, reader and socket, so they outlive a manager that closes in the
// meantime.
void NetWorkManager::ReadNext(std::shared_ptr<NetLink> link, std::shared_ptr<SocketReader> reader,
                              std::shared_ptr<asio::ip::tcp::socket> socket, engine::NetStrand strand,
                              std::uint64_t generation) {
  // Taken beforehand because the reader is moved into the handler within the same call, and the
  // order in which arguments are evaluated isn't fixed.
  SocketReader* raw = reader.get();
  socket->async_read_some(
      asio::buffer(raw->buffer),
      asio::bind_executor(strand, [link = std::move(link), reader = std::move(reader), socket, strand,
                                   generation](std::error_code error, std::size_t n) {
        // A completion of a socket that was closed or replaced does nothing.
        if (!link->generation.IsCurrent(generation)) return;
        if (!error && n > 0) {
          if (!link->Append(*reader, generation, reader->buffer, n)) return;
          ReadNext(link, reader, socket, strand, generation);
          return;
        }
        // Reached on an error, and also when a read ends without one but brings no bytes.
        link->ReadEnded(*reader, error);
      }));
}

void NetWorkManager::FeedReceived(std::span<const std::uint8_t> bytes) {
  // The reader stays between calls, so a frame split over two feeds is put together. ResetReceive
  // drops it along with any partial frame.
  if (!feedReader_) feedReader_ = std::make_shared<SocketReader>();
  link_->Append(*feedReader_, NetLink::kMainThreadFeed, bytes.data(), bytes.size());
}

void NetWorkManager::Receive(int32_t id, std::span<const std::uint8_t> body) {
  // Queues a complete body, past the cutter and OnFrame, so receiveStartTicks isn't updated.
  link_->Receive(NetLink::kMainThreadFeed, id, body.data(), body.size());
}

void NetWorkManager::ResetReceive() {
  // The closed socket keeps its reader for its late completions; the next socket has its own.
  reader_.reset();
  feedReader_.reset();
}

// ---- sending

void NetWorkManager::Send(int32_t code, const std::vector<std::uint8_t>& text) {
  // Without a working socket the message is dropped silently.
  if (!IsSocketWorking()) return;
  try {
    std::vector<std::uint8_t> frame = MakeMessageFrame(code, text);
    // Read before the frame is moved into the queue.
    const auto length = static_cast<int32_t>(frame.size());
    // Before the write, so that no byte of the answer can come before the wait for it.
    if (lockstep_) lockstep_->ExpectAnswer(code);
    writes_->Queue(std::move(frame), [link = link_, generation = socketGeneration_,
                                      lockstep = lockstep_](std::error_code error, std::size_t) {
      // A failure on a socket replaced since then must not break its successor.
      if (!error || !link->generation.IsCurrent(generation)) return;
      if (lockstep) lockstep->Hold({SocketEvent::Kind::WriteFailed, 0, {}, {}, error});
      else link->OnWriteFailed(error);
    });
    // Counted when queued, not when the bytes have left.
    link_->totalSend += length;
    ++link_->sendMsgCount;
  } catch (const std::exception& e) {
    LogManager::LogWarning(e.what());
    DisConnect();
  }
}

// ---- the per-frame step

void NetWorkManager::OnUpdate() {
  if (lockstep_) lockstep_->ReleaseUnasked();
  try {
    switch (curState) {
      case SocketState::Connectting: UpdateConnect(); break;
      case SocketState::Connected: UpdateGame(); break;
      case SocketState::None: break;
    }
    // Without a script host the flag stays up, and the message is shown once there is one.
    if (link_->IsConnectError && LuaClient::Instance.get()) {
      link_->IsConnectError = false;
      ShowConnectFailed();
    }
  } catch (const std::system_error& e) {
    LogManager::LogError(e.what());
    DisConnect();
  }
}

void NetWorkManager::UpdateConnect() {
  if (!curSocket) return;
  // The pass that sees the connection only switches the state; messages are dispatched from the
  // next OnUpdate on.
  if (link_->IsConnected) {
    OnConnect();
    return;
  }
  RetryStep();
}

void NetWorkManager::UpdateGame() {
  if (link_->IsBadFrame.exchange(false)) {
    DisConnect();
    return;
  }
  if (link_->IsDisconnected) {
    DisConnect();
    return;
  }
  ServerFrameTime = SeverTime();
  ServerDeltaTime = static_cast<float>(ServerFrameTime - lastServerTime);
  // Caps a long pause: after 3.2 s this is 1.0, while ServerDeltaTime keeps 3.2.
  ServerDeltaTimeLimit = std::min(ServerDeltaTime, 1.0f);
  lastServerTime = ServerFrameTime;

  // Silence counts only inside a loaded game scene, and UpdateMsg sets it back when messages are
  // waiting.
  if (!NetPorts::Scene().IsLoading() && NetPorts::Scene().CurSceneType() == ISceneState::kSceneTypeScene) {
    const float dt = DeltaTime();
    mLostLinkTime += dt;
    if (mLostLinkTime >= 1) {
      // After 1 s of silence the scripts are asked once for a heartbeat, and the second timer
      // starts in that same frame. With frames of 0.5 s the request goes out in the second frame
      // and the timer reaches 5 in the eleventh, after 5.5 s of silence.
      if (mWaitHeartTime < 0) {
        mWaitHeartTime = 0;
        CallLua("EventListener.FireEvent", "ForceHeartBeat");
      }
      mWaitHeartTime += dt;
      if (mWaitHeartTime >= 5) {
        LogManager::LogError("心跳超时，主动断开连接");
        DisConnect();
        return;
      }
    }
  }
  if (curSocket && link_->IsConnected) UpdateMsg();
}

int32_t NetWorkManager::EntityCreateMsgCount() {
  std::lock_guard lock(link_->msgLock);
  return link_->EntityCreateMsgCount;
}

std::size_t NetWorkManager::WaitingMessages() {
  std::lock_guard lock(link_->msgLock);
  return link_->msgList.size();
}

// Lets more creations through per pass as the backlog grows: 120 waiting gives 5, while fewer than
// 20 gives 1. It doesn't lock; UpdateMsg calls it with msgLock held.
int32_t NetWorkManager::GetFrameEntityCreateCount() const {
  const int32_t waiting = link_->EntityCreateMsgCount;
  if (waiting >= 200) return 10;
  if (waiting >= 100) return 5;
  if (waiting >= 50) return 3;
  if (waiting >= 20) return 2;
  return 1;
}

void NetWorkManager::UpdateMsg() {
  // Held through the whole pass, handlers included, so arriving frames wait in Receive. A handler
  // may reach ClearMessages through DisConnect, so the lock has to let its own thread in again.
  std::lock_guard lock(link_->msgLock);
  std::deque<NetMessage>& list = link_->msgList;
  if (!list.empty()) ResetWatchdog();
  CurFrameEntityCreateCount = 0;
  std::optional<int32_t> budget;
  // Fixed at the start, so messages added by a handler wait for the next pass.
  const std::size_t n = list.size();
  ResourceManager* rm = ResourceManager::Instance.get();
  const bool changeScene = rm && rm->ChangeScene;
  for (std::size_t i = 0; i < n && !list.empty(); ++i) {
    NetMessage& message = list.front();
    const int32_t id = message.id;
    auto handler = protocolDic.find(id);
    if (handler == protocolDic.end()) {
      LogManager::LogError("未注册的协议ID：" + std::to_string(id));
      ++tallies_[id].unregistered;
    } else {
      try {
        if (id == kEntityCreateId && !changeScene) {
          if (!budget) budget = GetFrameEntityCreateCount();
          // The message over the budget stays at the front and everything behind it waits too,
          // which keeps the order. With 120 creations waiting the sixth ends the pass. During a
          // scene change there is no budget.
          if (++CurFrameEntityCreateCount > *budget) return;
        }
        // Lowered before the handler runs: a handler that disconnects sets the count to 0, and
        // lowering it afterwards would leave -1.
        if (id == kEntityCreateId) --link_->EntityCreateMsgCount;
        // The copied pointer keeps the function alive if the handler registers its own id anew. A
        // null or invalid function lets the message go without a log entry.
        if (std::shared_ptr<lua::Function> fn = handler->second; fn && fn->IsValid()) {
          ++tallies_[id].handled;
          fn->CallR<void>(std::string_view(reinterpret_cast<const char*>(message.body.data()), message.body.size()));
        }
      } catch (const std::exception& e) {
        ++tallies_[id].errors;
        LogManager::LogError(std::string("protocol ") + std::to_string(id) + ": " + e.what());
      }
    }
    // A handler that disconnected has emptied the list.
    if (list.empty()) return;
    list.pop_front();
  }
}

void NetWorkManager::RegistProtocol(int32_t id, const std::string& name, bool import) {
  LuaClient* host = LuaClient::Instance.get();
  // A second registration replaces the first. Without a host the id is still entered, with a null
  // function, so its messages are dropped and not reported as unregistered.
  protocolDic[id] = host ? host->GetFunction(name) : nullptr;
  if (import) protocolImportDic[id] = true;
}

std::string NetWorkManager::GetNewVersionUrl(const std::string& version) {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android: {
      if (!androidNewVersionUrl || androidNewVersionUrl->empty()) return "";
      // Entries are split at ';' and their fields at '|', with the version second and the URL
      // third: in "a|1.2|u1;a|1.3|u2" version "1.3" gives "u2". Entries with fewer than three
      // fields are passed over.
      for (std::string_view entry : engine::Split(*androidNewVersionUrl, ';')) {
        std::vector<std::string> fields = engine::Split(entry, '|');
        if (fields.size() >= 3 && fields[1] == version) return std::string(fields[2]);
      }
      return "";
    }
    // A single URL serves all versions here, so the argument isn't used.
    case engine::RuntimePlatform::IPhonePlayer: return iosNewVersionUrl.value_or("");
    default: return "";
  }
}

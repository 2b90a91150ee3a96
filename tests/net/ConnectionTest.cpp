// The connection against loopback peers: frames both ways, refused frames, the server going
// away, the reconnection policy, forced drops and single attempts.
#include "NetTestSupport.h"

#include "engine/core/GameObject.h"
#include "toolkit/UIEventCamera.h"
#include "ui/UIDialog.h"
#include "ui/UITools.h"

namespace {

using nettest::NetTest;

class ConnectionTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    nm->RegistProtocol(9, "OnBody");
  }
  bool PanelOpen() { return ui->IsPanelOpen("UINetConnect"); }
  // Open with its template in place: a close that comes while the template still loads is lost
  // when the load finishes in the same frame (the panel manager's way), which is not under test.
  bool PanelShown() { return ui->IsPanelLoadFinish("UINetConnect"); }
  UIDialog* dialog = nullptr;
};

TEST_F(ConnectionTest, FramesTravelBothWays) {
  auto peer = StartPeer("send hex:" + FrameHex(9, "hello") + FrameHex(9, "") + FrameHex(9, "world") +
                        " split 4,7,20\nread 22\nstop-reading\n");
  // Sending before the connection is made is silent and uncounted.
  nm->Send(1, {1, 2, 3});
  EXPECT_EQ(nm->GetSendMsgCount(), 0);
  ASSERT_TRUE(Connect(peer->port()));
  EXPECT_NE(Events().find("ConnectSucceed"), std::string::npos);
  EXPECT_TRUE(nm->IsSocketWorking());
  ASSERT_TRUE(FramesUntil([&] { return Lua("#got") == "3"; }));
  EXPECT_EQ(Got(), "hello,,world");

  nm->Send(40000, std::vector<std::uint8_t>(10, 0x5A));
  nm->Send(2, {});
  EXPECT_EQ(nm->GetSendMsgCount(), 2);
  EXPECT_EQ(nm->GetTotalSend(), 22);
  ASSERT_TRUE(FramesUntil([&] { return peer->ReceivedBytes(1).size() >= 22; }));
  const std::string sent = peer->ReceivedBytes(1);
  EXPECT_EQ(Hex(std::vector<std::uint8_t>(sent.begin(), sent.end())),
            "409c10000000" + Hex(std::vector<std::uint8_t>(10, 0x5A)) + "020006000000");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ConnectionTest, AFrameThatCannotBeAssembledDropsTheLink) {
  struct Case {
    const char* name;
    std::int32_t length;
  };
  for (const Case c : {Case{"declared length 200000", 200000}, Case{"length below the header", 3}}) {
    errors.clear();
    const auto header = MakePacketHeader(33, c.length);
    auto peer = StartPeer("send hex:" + FrameHex(9, "first") + Hex({header.begin(), header.end()}) +
                          FrameHex(9, "never") + "\nstop-reading\n");
    ASSERT_TRUE(Connect(peer->port())) << c.name;
    ASSERT_TRUE(FramesUntil([&] { return nm->CurState() == SocketState::Connectting; })) << c.name;
    // Nothing after the refused header is queued; what came before it goes with the link.
    EXPECT_EQ(nm->WaitingMessages(), 0u);
    EXPECT_EQ(Got().find("never"), std::string::npos) << c.name;
    EXPECT_EQ(CountLogs("protocol id 33, declared length " + std::to_string(c.length)), 1) << c.name;
    EXPECT_TRUE(nm->isBreakConnect());
    nm->ForceDisConnect();
    host->luaState->DoString("got = {}");
  }
}

TEST_F(ConnectionTest, AServerThatClosesIsReconnectedWithoutAsking) {
  auto peer = StartPeer("send hex:" + FrameHex(9, "login") + "\ndelay 100\nclose\n");
  ASSERT_TRUE(Connect(peer->port()));
  ClearEvents();
  ASSERT_TRUE(FramesUntil([&] { return nm->CurState() == SocketState::Connectting; }));
  EXPECT_EQ(CountLogs("服务器主动断开连接"), 1);
  EXPECT_EQ(CountLogs("打开UINetConnect"), 1);
  ASSERT_TRUE(FramesUntil([&] { return PanelShown(); }, 0.001));
  // The next attempt comes once 3 s have passed since the last one began.
  Frame(3.1);
  ASSERT_TRUE(FramesUntil([&] { return nm->CurState() == SocketState::Connected; }));
  EXPECT_EQ(CountLogs("第 1 次尝试"), 1);
  EXPECT_NE(Events().find("ConnectSucceed OnBreakReconnect"), std::string::npos) << Events();
  EXPECT_TRUE(FramesUntil([&] { return !PanelOpen(); }));
  EXPECT_EQ(peer->connections(), 2);
}

TEST_F(ConnectionTest, ThreeFailedAttemptsAskThePlayerAndALateSuccessClosesTheQuestion) {
  auto peer = StartPeer("stop-reading\n");
  ASSERT_TRUE(Connect(peer->port()));
  peer->Stop();  // nothing listens any more: every attempt is refused
  // The UI is locked (as a scene change leaves it); the question unlocks it.
  auto* eventCamera = engine::GameObject::Create("UI Camera")->AddComponent<toolkit::UIEventCamera>();
  UITools::LockUIOpt(true);
  ASSERT_FALSE(eventCamera->useTouch);
  nm->DisConnect();
  ASSERT_TRUE(FramesUntil([&] { return PanelShown(); }, 0.001));
  // The connection lasted less than 3 s: the first attempt waits for them.
  EXPECT_EQ(nm->reLinkTimes(), 0);
  Frame(3.05);
  EXPECT_EQ(nm->reLinkTimes(), 1);
  ASSERT_TRUE(FramesUntil([&] { return Events().find("msg:") != std::string::npos; }));
  Frame(3.05);
  EXPECT_EQ(nm->reLinkTimes(), 2);
  EXPECT_EQ(CountLogs("打开UINetConnect"), 2);
  EXPECT_TRUE(dialog->PanelList.empty());
  Frame(3.05);
  EXPECT_EQ(nm->reLinkTimes(), 3);
  EXPECT_EQ(CountLogs("3次连接失败"), 1);
  ASSERT_TRUE(FramesUntil([&] { return !PanelOpen(); }));
  ASSERT_EQ(dialog->PanelList.size(), 1u);
  EXPECT_TRUE(eventCamera->useTouch);
  EXPECT_TRUE(eventCamera->useMouse);
  // Nothing more is tried while the player has not chosen.
  for (int i = 0; i < 5; ++i) Frame(3.05);
  EXPECT_EQ(CountLogs("次尝试"), 2);
  EXPECT_EQ(dialog->PanelList.size(), 1u);

  // A connection made while the question is up takes it down: its buttons would drop the link.
  auto live = StartPeer("stop-reading\n");
  ASSERT_TRUE(Connect(live->port()));
  Step();
  EXPECT_TRUE(dialog->PanelList.empty());
  EXPECT_EQ(nm->reLinkTimes(), 0);
}

TEST_F(ConnectionTest, AForcedDropWaitsForTheDefaultConnect) {
  auto peer = StartPeer("stop-reading\n");
  ASSERT_TRUE(Connect(peer->port()));
  ClearEvents();
  nm->ForceDisConnect();
  EXPECT_EQ(nm->CurState(), SocketState::Connectting);
  for (int i = 0; i < 20; ++i) Frame(3);
  EXPECT_EQ(CountLogs("次尝试"), 0);
  EXPECT_EQ(CountLogs("打开UINetConnect"), 0);
  EXPECT_EQ(peer->connections(), 1);
  nm->ReDefaultConnect();
  ASSERT_TRUE(FramesUntil([&] { return nm->CurState() == SocketState::Connected; }));
  EXPECT_EQ(Events(), "ConnectSucceed OnBreakReconnect");
  EXPECT_EQ(peer->connections(), 2);
}

TEST_F(ConnectionTest, AnAttemptWithoutRetriesIsMadeOnce) {
  auto peer = StartPeer("refuse\n");
  nm->ReConnect("127.0.0.1", peer->port(), false);
  ASSERT_TRUE(FramesUntil([&] { return Events().find("msg:") != std::string::npos; }));
  for (int i = 0; i < 10; ++i) Frame(3);
  EXPECT_EQ(nm->CurState(), SocketState::Connectting);
  EXPECT_EQ(CountLogs("次尝试"), 0);
  EXPECT_EQ(Events(), "msg:" + UITools::GetString("Asia_C_10") + " wait:false");
}

TEST_F(ConnectionTest, AHostNameThatDoesNotResolveShowsTheFailure) {
  nm->service().UseLookup([](const std::string&, std::uint16_t, engine::NetEndpoints&) {
    return std::make_error_code(std::errc::host_unreachable);
  });
  nm->ReConnect("game.invalid", 4000);
  ASSERT_TRUE(FramesUntil([&] { return Events().find("msg:") != std::string::npos; }));
  EXPECT_EQ(nm->CurState(), SocketState::None);
  for (int i = 0; i < 5; ++i) Frame(3);
  EXPECT_EQ(CountLogs("次尝试"), 0);
}

TEST_F(ConnectionTest, AHostNameConnectsToAnAddressItResolvesTo) {
  auto peer = StartPeer("stop-reading\n");
  nm->service().UseLookup([](const std::string&, std::uint16_t port, engine::NetEndpoints& out) {
    out.emplace_back(asio::ip::make_address("127.0.0.1"), port);
    return std::error_code();
  });
  nm->ReConnect("game.sample", peer->port());
  ASSERT_TRUE(FramesUntil([&] { return nm->CurState() == SocketState::Connected; }));
  EXPECT_EQ(nm->Ip, "127.0.0.1");
}

TEST_F(ConnectionTest, AMessageEveryNinthFrameKeepsTheWatchdogQuiet) {
  auto peer = StartPeer("stop-reading\n");
  ASSERT_TRUE(Connect(peer->port()));
  ClearEvents();
  for (int frame = 1; frame <= 120; ++frame) {
    if (frame % 9 == 0) nm->FeedReceived(MakeMessageFrame(9, std::vector<std::uint8_t>{'k'}));
    Frame(0.1);
  }
  EXPECT_EQ(Events().find("ForceHeartBeat"), std::string::npos);
  EXPECT_EQ(nm->CurState(), SocketState::Connected);
}

TEST_F(ConnectionTest, NothingOfAClosedSocketReachesTheNextConnection) {
  auto slow = StartPeer("delay 300\nsend hex:" + FrameHex(9, "late") + "\nstop-reading\n");
  auto fresh = StartPeer("send hex:" + FrameHex(9, "fresh") + "\nstop-reading\n");
  ASSERT_TRUE(Connect(slow->port()));
  ASSERT_TRUE(Connect(fresh->port()));
  ASSERT_TRUE(FramesUntil([&] { return Got() == "fresh"; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  for (int i = 0; i < 10; ++i) Frame(0.05);
  EXPECT_EQ(Got(), "fresh");
}

}  // namespace

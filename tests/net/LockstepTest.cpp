// The connection in a fixed-clock run: what the server sends reaches the main thread only through
// the engine's hand-over, on a frame that depends on what the client sent, not on how fast the
// server answered; and no frame waits long for a server that does not answer.
#include "NetTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/sys/Handover.h"

namespace {

using nettest::kTicksPerSecond;
using nettest::NetTest;

class LockstepTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    engine->handover().SetLockstep(true, 2);
    nm->RegistProtocol(9, "OnBody");
    nm->RegistProtocol(4, "OnBody");
  }
  bool AwaitsTheServer() {
    for (const std::string& w : engine->handover().Outstanding())
      if (w.rfind("game server", 0) == 0) return true;
    return false;
  }
  // Real time for the server's bytes to arrive, with no frame stepped meanwhile.
  static void LetTheServerAnswer(int ms = 200) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(LockstepTest, AnAnswerIsHandedOverOnTheNextFrameHoweverLateOrCutUpItComes) {
  struct Case {
    const char* name;
    const char* delay;  // before the server answers, ms
    const char* pieces;  // how its bytes are cut, with a pause between the pieces
  };
  const std::string answer = FrameHex(9, "first") + FrameHex(4, "1000");
  for (const Case c : {Case{"at once, whole", "0", ""}, Case{"late, in three pieces", "150", " split 3,13 pause 1"}}) {
    SCOPED_TRACE(c.name);
    host->luaState->DoString("got = {}");
    auto peer = StartPeer(std::string("read 6\ndelay ") + c.delay + "\nsend hex:" + answer + c.pieces +
                          "\nstop-reading\n");
    ASSERT_TRUE(Connect(peer->port()));
    const int received = nm->GetRevcMsgCount();
    nm->SendHeartBeat();
    const std::int64_t sent = ticks;
    nm->Send(3, {});
    EXPECT_TRUE(AwaitsTheServer());
    // The next frame waits for the whole answer and dispatches it.
    Frame(0.1);
    EXPECT_EQ(Got(), "first,1000");
    EXPECT_EQ(nm->GetRevcMsgCount(), received + 2);
    EXPECT_FALSE(AwaitsTheServer());
    // The answer's frame is stamped at its hand-over, on the frame's clock.
    nm->OnHeartBeat();
    EXPECT_NEAR(nm->NetDelay, static_cast<double>(ticks - sent) / kTicksPerSecond, 1e-6);
    EXPECT_NEAR(nm->NetDelay, 0.1, 1e-6);
    nm->Close();
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LockstepTest, AServerThatClosesItsAnswersIsWaitedForUntilTheEndOfEveryAnswerAsked) {
  const std::string end = FrameHex(LockstepReceive::kAnswerEndId, "3");
  // The first answer says the server closes its answers; the second pauses well past a quiet
  // window before its last frame; the third and fourth answer one burst of two sends.
  auto peer = StartPeer("read 6\nsend hex:" + FrameHex(9, "a") + end + "\nread 6\nsend hex:" + FrameHex(9, "b") +
                        "\ndelay 150\nsend hex:" + FrameHex(4, "1000") + end + "\nread 12\nsend hex:" + FrameHex(9, "c") +
                        end + "\ndelay 150\nsend hex:" + FrameHex(9, "d") + end + "\nstop-reading\n");
  ASSERT_TRUE(Connect(peer->port()));
  const int received = nm->GetRevcMsgCount();
  nm->Send(3, {});
  Frame(0.1);
  EXPECT_EQ(Got(), "a");
  nm->Send(3, {});
  Frame(0.1);
  EXPECT_EQ(Got(), "a,b,1000");
  nm->Send(3, {});
  nm->Send(3, {});
  Frame(0.1);
  EXPECT_EQ(Got(), "a,b,1000,c,d");
  // The end frames are the connection's own: neither handed to the scripts nor counted.
  EXPECT_EQ(nm->GetRevcMsgCount(), received + 5);
  EXPECT_FALSE(AwaitsTheServer());
  nm->Close();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LockstepTest, NoFrameWaitsLongForAnAnswerThatDoesNotComeAndALateOneStillArrives) {
  auto peer = StartPeer("read 6\ndelay 1500\nsend hex:" + FrameHex(9, "late") + "\nstop-reading\n");
  ASSERT_TRUE(Connect(peer->port()));
  nm->Send(3, {});
  // The wait for the answer gives up well inside the hand-over's limit: the run goes on.
  Frame(0.1);
  EXPECT_TRUE(player->IsRunning());
  EXPECT_FALSE(AwaitsTheServer());
  EXPECT_EQ(Got(), "");
  // What comes later is handed over like any message the client did not ask for.
  ASSERT_TRUE(FramesUntil([&] { return Got() == "late"; }));
  EXPECT_TRUE(player->IsRunning());
  EXPECT_EQ(nm->CurState(), SocketState::Connected);
}

TEST_F(LockstepTest, TheEndOfTheStreamFollowsTheAnswerAtOnceAndAClosedSocketHoldsNoFrame) {
  auto closing = StartPeer("read 6\nsend hex:" + FrameHex(9, "bye") + "\nclose\n");
  ASSERT_TRUE(Connect(closing->port()));
  const int received = nm->GetRevcMsgCount();
  nm->Send(3, {});
  // What has arrived by now is held: not queued, counted, stamped or logged before the hand-over.
  LetTheServerAnswer();
  nm->OnUpdate();
  EXPECT_EQ(nm->WaitingMessages(), 0u);
  EXPECT_EQ(nm->GetRevcMsgCount(), received);
  EXPECT_EQ(CountLogs("服务器主动断开连接"), 0);
  EXPECT_TRUE(nm->IsSocketWorking());
  Frame(0.1);
  // Both at one hand-over, in order: the answer is queued and counted, then the end drops the link.
  EXPECT_EQ(nm->GetRevcMsgCount(), received + 1);
  EXPECT_EQ(CountLogs("服务器主动断开连接"), 1);
  EXPECT_EQ(nm->CurState(), SocketState::Connectting);
  EXPECT_EQ(nm->disconnects(), 1);

  auto slow = StartPeer("read 6\ndelay 300\nsend hex:" + FrameHex(9, "stale") + "\nstop-reading\n");
  ASSERT_TRUE(Connect(slow->port()));
  host->luaState->DoString("got = {}");
  nm->Send(3, {});
  ASSERT_TRUE(AwaitsTheServer());
  nm->ForceDisConnect();
  EXPECT_FALSE(AwaitsTheServer());
  LetTheServerAnswer(400);
  for (int i = 0; i < 3; ++i) Frame(0.1);
  EXPECT_EQ(Got(), "");
  EXPECT_TRUE(player->IsRunning());
}

}  // namespace

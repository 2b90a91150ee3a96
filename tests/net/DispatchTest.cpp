// The dispatch pass: bodies to the registered Lua handlers on the main thread, the entity-create
// budget, handlers that disconnect, re-registration; fed with scripted bytes, no socket.
#include "NetTestSupport.h"

#include "resource/ResourceManager.h"

namespace {

using nettest::NetTest;

// Both handlers write to one shared Lua table, `order`, each body behind a letter for its handler,
// so a test can read back how many messages were dispatched and in what sequence. Id 54 is the one
// the manager counts as entity-create; id 7 falls outside that budget.
class DispatchTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    host->luaState->DoString(R"(
      order = {}
      function OnCreate(body) order[#order + 1] = 'c' .. body end
      function OnOther(body) order[#order + 1] = 'o' .. body end
    )");
    nm->RegistProtocol(54, "OnCreate");
    nm->RegistProtocol(7, "OnOther");
  }
  void Queue(std::int32_t id, const std::string& body) {
    std::vector<std::uint8_t> frame = MakeMessageFrame(id, std::vector<std::uint8_t>(body.begin(), body.end()));
    nm->FeedReceived(frame);
  }
  // The empty check keeps std::stoi from throwing when the script yields no text.
  int Dispatched() { return static_cast<int>(Lua("#order").empty() ? 0 : std::stoi(Lua("#order"))); }
  std::string Order() { return Lua("table.concat(order, ' ')"); }
};

TEST_F(DispatchTest, EachBodyReachesItsHandlerAsALuaString) {
  nm->RegistProtocol(9, "OnBody");
  // The explicit length 3 keeps the NUL and the 'b' behind it; built from the bare literal, the
  // string would end at the NUL.
  Queue(9, std::string("a\0b", 3));
  Queue(9, "");
  Queue(9, "xyz");
  nm->UpdateMsg();
  EXPECT_EQ(Lua("#got[1]"), "3");
  EXPECT_EQ(Lua("got[1] == 'a\\0b'"), "True");
  EXPECT_EQ(Lua("got[2]"), "");
  EXPECT_EQ(Lua("got[3]"), "xyz");
  EXPECT_EQ(nm->WaitingMessages(), 0u);
  EXPECT_EQ(nm->GetRevcMsgCount(), 3);
  // Body bytes alone: 3 + 0 + 3 = 6. With the three 6-byte headers it would be 24.
  EXPECT_EQ(nm->GetTotalRevc(), 6);
}

TEST_F(DispatchTest, TheBudgetFollowsTheWaitingEntityCreateMessages) {
  struct Case {
    int waiting;
    int perPass;
  };
  for (const Case c : {Case{250, 10}, Case{150, 5}, Case{60, 3}, Case{25, 2}, Case{19, 1}}) {
    host->luaState->DoString("order = {}");
    for (int i = 0; i < c.waiting; ++i) Queue(54, "");
    EXPECT_EQ(nm->EntityCreateMsgCount(), c.waiting);
    nm->UpdateMsg();
    EXPECT_EQ(Dispatched(), c.perPass) << c.waiting << " waiting";
    EXPECT_EQ(nm->EntityCreateMsgCount(), c.waiting - c.perPass);
    nm->ForceDisConnect();  // clears the list for the next case
    EXPECT_EQ(nm->EntityCreateMsgCount(), 0);
  }
}

TEST_F(DispatchTest, TheBudgetHoldsBackWhatFollowsTheStoppedMessage) {
  scene.type = ISceneState::kSceneTypeNone;
  Queue(54, "1");
  Queue(7, "x");
  Queue(54, "2");
  Queue(7, "y");
  // Two entity-creates wait, so the budget is one. The pass serves "1" and "x" and stops at the
  // second 54; "y" stays queued behind it although id 7 has no budget, which keeps the arrival
  // order.
  nm->UpdateMsg();
  EXPECT_EQ(Order(), "c1 ox");
  nm->UpdateMsg();
  EXPECT_EQ(Order(), "c1 ox c2 oy");
}

TEST_F(DispatchTest, ASceneChangeLetsEveryEntityCreateThrough) {
  rm->ChangeScene = true;
  for (int i = 0; i < 300; ++i) Queue(54, "");
  nm->UpdateMsg();
  EXPECT_EQ(Dispatched(), 300);
  EXPECT_EQ(nm->EntityCreateMsgCount(), 0);
}

TEST_F(DispatchTest, ABurstOf250DrainsIn74Passes) {
  // The budget shrinks with the queue. Steps at 200, 100, 50 and 20 waiting fit the result: 6
  // passes of 10 down to 190, 19 of 5 to 95, 16 of 3 to 47, 14 of 2 to 19, then 19 of 1, together
  // 74.
  for (int i = 0; i < 250; ++i) Queue(54, "");
  int passes = 0;
  // The cap of 1000 turns a pass that makes no progress into a failed count instead of an endless
  // loop.
  while (nm->WaitingMessages() > 0 && passes < 1000) {
    nm->UpdateMsg();
    ++passes;
  }
  EXPECT_EQ(passes, 74);
  EXPECT_EQ(Dispatched(), 250);
}

TEST_F(DispatchTest, AHandlerThatDisconnectsEndsThePass) {
  host->luaState->DoString(R"(
    function OnDrop(body) order[#order + 1] = 'd' NetWorkManager.Instance:DisConnect() end
  )");
  nm->RegistProtocol(8, "OnDrop");
  Queue(7, "a");
  Queue(8, "");
  Queue(7, "b");
  // The second handler disconnects while the pass is still working through the queue. That empties
  // the queue, so "b" is discarded and the pass must not go on to it.
  nm->UpdateMsg();
  EXPECT_EQ(Order(), "oa d");
  EXPECT_EQ(nm->WaitingMessages(), 0u);
  EXPECT_EQ(nm->CurState(), SocketState::Connectting);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(DispatchTest, RegistrationAndFailingHandlers) {
  host->luaState->DoString(R"(
    function First(body) order[#order + 1] = 'first' end
    function Second(body) order[#order + 1] = 'second' end
    function Broken(body) error('bad body') end
  )");
  nm->RegistProtocol(20, "First");
  nm->RegistProtocol(20, "Second", true);
  nm->RegistProtocol(21, "Broken");
  nm->RegistProtocol(22, "NoSuchFunction");
  Queue(20, "");
  Queue(21, "");
  Queue(22, "");
  Queue(23, "");
  Queue(7, "z");
  nm->UpdateMsg();
  // The later registration wins; a failing handler does not stop the pass; a name without a
  // function drops silently; an id without a registration is an error.
  EXPECT_EQ(Order(), "second oz");
  // The `true` passed with the second registration is what the dictionary holds for id 20.
  EXPECT_TRUE(nm->protocolImportDic.at(20));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad body"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1], "未注册的协议ID：23");
  EXPECT_EQ(nm->tallies().at(21).errors, 1);
  EXPECT_EQ(nm->tallies().at(23).unregistered, 1);
}

TEST_F(DispatchTest, AddressesAndVersionUrls) {
  struct AddressCase {
    const char* text;
    bool address;
  };
  // Parts between dots must be non-empty numbers, so "1..2" and "a.b" fail. The number of parts is
  // not fixed, as "7" passes, and a number beyond 32 bits is refused.
  for (const AddressCase c : {AddressCase{"127.0.0.1", true}, {"7", true}, {"a.b", false}, {"1..2", false},
                              {"", false}, {"10.1.2.3", true}, {"99999999999", false}, {"host.example", false}})
    EXPECT_EQ(NetWorkManager::IsIpOrAddress(c.text), c.address) << c.text;
  EXPECT_EQ(NetWorkManager::GetIPv6("10.0.0.1", "80"), "10.0.0.1&&ipv4");
}

}  // namespace

namespace {

TEST(DispatchTestNewVersionUrl, AndroidPicksTheEntryOfTheVersion) {
  engine::EngineConfig cfg;
  cfg.profile.platform = engine::RuntimePlatform::Android;
  engine::Engine engine(cfg);
  // The list is a static shared with the other tests, so it is put back at the end.
  const auto saved = NetWorkManager::androidNewVersionUrl;
  struct Case {
    const char* list;
    const char* version;
    const char* url;
  };
  for (const Case c : {Case{"a|1.1|u1;b|1.2|u2", "1.2", "u2"}, Case{"b|1.2", "1.2", ""}, Case{"", "1.2", ""},
                       Case{"a|1.1|u1", "1.2", ""}}) {
    NetWorkManager::androidNewVersionUrl = c.list;
    // Entries are split by ';' and fields by '|': the second field is matched against the version
    // and the third is the answer. An entry without a third field gives an empty string, as does a
    // version that is not listed.
    EXPECT_EQ(NetWorkManager::GetNewVersionUrl(c.version), c.url) << c.list;
  }
  // The platform is read at the time of the call, so changing the profile is enough: the entry for
  // 1.2 matches, yet the answer is empty off Android.
  engine.profile.platform = engine::RuntimePlatform::LinuxPlayer;
  NetWorkManager::androidNewVersionUrl = "a|1.2|u1";
  EXPECT_EQ(NetWorkManager::GetNewVersionUrl("1.2"), "");
  NetWorkManager::androidNewVersionUrl = saved;
}

}  // namespace

namespace {

TEST_F(DispatchTest, ScriptsAskTheNewVersionUrlOnTheInstanceAndOnTheClass) {
  engine->profile.platform = engine::RuntimePlatform::Android;
  const auto saved = NetWorkManager::androidNewVersionUrl;
  NetWorkManager::androidNewVersionUrl = "a|1.1|u1;b|1.2|u2";
  // The colon form passes the instance as a hidden first argument and the dot form does not, so
  // the binding has to find the version string in either position.
  EXPECT_EQ(Lua("NetWorkManager.Instance:GetNewVersionUrl('1.2')"), "u2");
  EXPECT_EQ(Lua("NetWorkManager.GetNewVersionUrl('1.1')"), "u1");
  EXPECT_EQ(Lua("NetWorkManager.Instance:GetNewVersionUrl('1.3')"), "");
  NetWorkManager::androidNewVersionUrl = saved;
}

}  // namespace

#include "tools/sample_server/SampleGame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPollMs = 50;
constexpr std::int32_t kMaxBody = 1 << 16;  // the client sends small bodies only

// One role create: kind 0 a player (with its role id), else the role kind (with its type id).
struct SampleRole {
  int kind;
  int id;
  long long idOrType;
  int x, y;
};

// The map's roles around the house of field map 1001; the last monster, the training dummy,
// stands still south of where the sample vehicle waits, in view of the follow camera.
constexpr SampleRole kMapRoles[] = {
    {0, 20001, 30001, 6, 6},   {0, 20002, 30002, 14, 22}, {0, 20003, 30003, 30, 8},
    {2, 20101, 101, 20, 20},   {2, 20102, 101, 24, 4},    {2, 20103, 102, 4, 26},
    {2, 20104, 102, 28, 28},   {2, 20105, 103, 18, 12},   {1, 20201, 201, 7, 2},
    {4, 20301, 7, 26, 16},     {0, 20004, 30004, 6, 6},   {2, 20106, 104, 18, 3},
};

// The walkers: two players and two monsters, each walking its loop of four legs twice, a leg an
// answer from the first heartbeat after the map was entered; then they rest where they began.
struct SampleWalker {
  int id;
  bool player;
  int loop[4][2];
};
constexpr SampleWalker kWalkers[] = {
    {20002, true, {{18, 22}, {18, 26}, {14, 26}, {14, 22}}},
    {20003, true, {{24, 8}, {24, 12}, {20, 12}, {20, 8}}},
    {20101, false, {{20, 16}, {24, 16}, {24, 20}, {20, 20}}},
    {20102, false, {{20, 4}, {20, 2}, {24, 2}, {24, 4}}},
};
constexpr int kLegs = 8;
// The one rider and its mount; the monster every 20th heartbeat answer teleports, between two points.
constexpr int kRiderId = 20002;
constexpr const char* kMountPath = "role/kinds/horse.txt";
constexpr int kTeleportedId = 20103;
constexpr int kTeleportEvery = 20;
constexpr int kTeleportPoints[2][2] = {{4, 22}, {4, 26}};
// The main player's ride on the sample vehicle (monster 20105, vehicle row 1, seat 1): boarded in
// one answer, left in a later one, east of where the vehicle stands.
constexpr int kVehicleId = 20105, kVehicleRow = 1, kVehicleSeat = 1;
constexpr int kBoardBeat = 21, kLeaveBeat = 25;
constexpr int kLeaveAt[2] = {20, 12};
// With the map's roles: a chat line with a profession icon, an emoticon and a text button, and
// two important notices as rich node lists, the second 11 s older than the server's clock.
constexpr int kChatLineId = 100, kNoticeId = 101;
// The field's door that opens once the map is entered.
constexpr int kDoorId = 70, kFieldDoor = 5;
// The main player's move and force reports, and the move-force area announced by the entry: the
// belt of row 1 of move_force.txt, "uid|row|x|z|yaw", which carries along +z over the entry point.
constexpr int kMoveReqId = 80, kForceMoveReqId = 81, kMoveForceId = 82;
constexpr const char* kEntryBelt = "8201|1|4|6.5|0";
constexpr const char* kChatLine = "Keeper @05: market day #022 [[7#Go]]";
constexpr int kStaleNoticeAge = 11;

std::string Notice(const char* text, bool link) {
  return std::string(R"({"notice":[{"Type":1,"Atlas":"UICommon/CommonAtlas","Sprite":"icon","Size":"32|32"},)") +
         R"({"Type":2,"Text":")" + text + R"(","Size":"24|0","Color":"#ffcc00")" +
         (link ? R"(,"Link":"SampleRichText.OnLink","Param":"square")" : "") +
         R"(}],"more":[{"Type":3},{"Type":2,"Text":"by the pond","Size":"20|0"}]})";
}

std::string CreateBody(const SampleRole& r) {
  return std::to_string(r.kind) + "|" + std::to_string(r.id) + "|" + std::to_string(r.idOrType) + "|" +
         std::to_string(r.x) + "|" + std::to_string(r.y);
}

std::string Frame(std::int16_t id, const std::string& body) {
  const auto length = static_cast<std::int32_t>(body.size() + 6);
  std::string frame(6, '\0');
  std::memcpy(frame.data(), &id, 2);
  std::memcpy(frame.data() + 2, &length, 4);
  return frame + body;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

const std::vector<std::string>& SampleGame::Faults() {
  static const std::vector<std::string> faults{"close-after-login", "garbage-frame", "long-frame", "silence",
                                               "refuse-reconnects"};
  return faults;
}

SampleGame::SampleGame(std::string fault, int crowd, ServerClock clock)
    : fault_(std::move(fault)), clock_(clock), crowd_(crowd) {}

SampleGame::~SampleGame() { Stop(); }

bool SampleGame::Start(std::string& error, int port) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int yes = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t len = sizeof(addr);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listenFd_, 16) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    CloseListener();
    return false;
  }
  port_ = ntohs(addr.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void SampleGame::CloseListener() {
  std::lock_guard lock(mutex_);
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}

void SampleGame::Stop() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  CloseListener();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

void SampleGame::AcceptLoop() {
  while (!stopping_) {
    int listener;
    {
      std::lock_guard lock(mutex_);
      listener = listenFd_;
    }
    if (listener < 0) return;
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int connection = ++connections_;
    std::lock_guard lock(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd, connection] { Serve(fd, connection); });
  }
}

void SampleGame::Serve(int fd, int connection) {
  const bool faulty = connection == 1 && !fault_.empty();
  bool silent = false;
  int answers = 0;  // heartbeats answered on this connection
  int beatsSinceEntered = -1;  // -1: the client has not entered its map on this connection
  std::int64_t lastClientMs = 0;  // the client's clock as its last request carried it
  std::optional<std::pair<double, double>> reportedGround;  // the main player's last reported ground point
  bool ringCast = false;  // the training monster cast its ring on this connection
  std::vector<std::pair<int, int>> areaSkillsAnnounced;  // hit skill and attacker of each area skill sent
  // The server's time for a request whose client clock is `text`; a fixed clock reads the last
  // one known when the request carries none.
  auto serverMs = [&](std::string_view text) {
    const std::optional<std::int64_t> clientMs = ServerClock::ParseClientMs(text);
    if (clientMs) lastClientMs = *clientMs;
    else if (clock_.fixed())
      std::fprintf(stderr, "sample-server: game connection %d: a request without the client's clock ('%.*s'); its "
                   "answer reads the last one known\n", connection, static_cast<int>(text.size()), text.data());
    return std::to_string(clock_.NowMs(clientMs, lastClientMs));
  };
  std::string in;
  char buf[4096];
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) == 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    bool close = false;
    while (in.size() >= 6 && !close) {
      std::int16_t id;
      std::int32_t length;
      std::memcpy(&id, in.data(), 2);
      std::memcpy(&length, in.data() + 2, 4);
      if (length < 6 || length - 6 > kMaxBody) {
        close = true;  // not a client of this game
        break;
      }
      if (in.size() < static_cast<std::size_t>(length)) break;
      const std::string body = in.substr(6, static_cast<std::size_t>(length) - 6);
      in.erase(0, static_cast<std::size_t>(length));
      if (silent) continue;
      // On a fixed clock the end frame closes every answer, also an empty one.
      const std::string end = clock_.fixed() ? Frame(kAnswerEndId, std::to_string(id)) : std::string();
      if (id == 1) {
        ++logins_;
        const std::size_t bar = body.rfind('|');
        std::string answer =
            Frame(2, std::to_string(kPlayerId) + "|" + std::to_string(kMapId)) +
            Frame(51, serverMs(bar == std::string::npos ? std::string_view() : std::string_view(body).substr(bar + 1)));
        // A fault's frame is part of the answer, in the same write.
        if (faulty && fault_ == "garbage-frame") answer += Frame(999, "\x13\x37 noise \xff\xfe");
        else if (faulty && fault_ == "long-frame") answer += Frame(5, "").substr(0, 2) + std::string("\x40\x0d\x03\x00", 4);
        if (!SendAll(fd, answer + end)) close = true;
        if (!faulty) continue;
        if (fault_ == "close-after-login") close = true;
        else if (fault_ == "refuse-reconnects") {
          CloseListener();
          close = true;
        } else if (fault_ == "silence") silent = true;
      } else if (id == 3) {
        ++heartbeats_;
        ++answers;
        const std::string nowMs = serverMs(body);
        std::string answer = Frame(4, nowMs);
        if (beatsSinceEntered >= 0) ++beatsSinceEntered;
        // Moves carry the time of the answer they come in, so a fixed-clock run replays alike.
        if (beatsSinceEntered >= 1) answer += Moves(beatsSinceEntered, answers, std::stoll(nowMs));
        if (beatsSinceEntered >= 1) answer += Combat(beatsSinceEntered, std::stoll(nowMs));
        if (beatsSinceEntered >= 1) answer += Vehicle(beatsSinceEntered);
        if (beatsSinceEntered >= 1)
          for (const SampleDriving::Message& m : driving_.Beat(beatsSinceEntered, std::stoll(nowMs)))
            answer += Frame(m.id, m.body);
        if (beatsSinceEntered >= 1) answer += Replay(beatsSinceEntered, std::stoll(nowMs));
        if (beatsSinceEntered >= 1) answer += OtherVehicleShots(beatsSinceEntered, std::stoll(nowMs));
        if (beatsSinceEntered >= 1 && reportedGround && !ringCast) {
          answer += TrainingCast(*reportedGround, std::stoll(nowMs));
          ringCast = true;
        }
        if (beatsSinceEntered >= 1 && answers % kAreaSkillEvery == 0)
          answer += AreaSkill(answers, reportedGround, std::stoll(nowMs), areaSkillsAnnounced);
        if (beatsSinceEntered == 2) {
          answer += Frame(55, std::to_string(kMapRoles[0].id) + "|" + std::to_string(kMapRoles[0].idOrType));
          ++removed_;
        } else if (beatsSinceEntered == 3 && crowd_ > 0) {
          for (int k = 0; k < crowd_; ++k) {
            const SampleRole r{2, 40000 + k, 101 + k % 3, 2 + (k * 7) % 28, 2 + (k * 13) % 28};
            answer += Frame(54, CreateBody(r));
          }
          // Every second one of them walks: half the field across and back, on and on.
          for (int k = 0; k < crowd_; k += 2) {
            const int x = 2 + (k * 7) % 28, y = 2 + (k * 13) % 28;
            answer += Frame(57, std::to_string(40000 + k) + "|" + std::to_string(2 + (x - 2 + 14) % 28) + "|" +
                                    std::to_string(y));
            ++walks_;
          }
          burst_ += crowd_;
        }
        if (!SendAll(fd, answer + end)) close = true;
      } else if (id == kSkillRequestId && beatsSinceEntered >= 0) {
        const std::size_t bar = body.rfind('|');
        const std::string nowMs = serverMs(bar == std::string::npos ? std::string_view() : std::string_view(body).substr(bar + 1));
        if (!SendAll(fd, SkillRequest(body, std::stoll(nowMs)) + end)) close = true;
      } else if (id == kMoveReqId || id == kForceMoveReqId) {
        // The main player's move reports: the position is the 3rd to 5th field of a walk report
        // ("type|time|x|y|z") and the 4th to 6th of a force report ("type|time|speed|x|y|z|dir|ismove").
        if (auto ground = NoteMainPlayerReport(id == kForceMoveReqId, body)) reportedGround = ground;
        if (!end.empty() && !SendAll(fd, end)) close = true;
      } else if (id == SampleDriving::kSpeedReportId) {
        if (!driving_.NoteSpeedReport(body))
          std::fprintf(stderr, "sample-server: game connection %d: a speed report that does not read ('%s')\n", connection,
                       body.c_str());
        if (!end.empty() && !SendAll(fd, end)) close = true;
      } else if (id >= kAreaHitId && id <= kClientSkillId) {
        NoteHitTest(id, body, areaSkillsAnnounced);
        if (!end.empty() && !SendAll(fd, end)) close = true;
      } else if (id == kSelectId) {
        NoteSelection(body);
        if (!end.empty() && !SendAll(fd, end)) close = true;
      } else if (id == kChatId) {
        // The chat channel of the sample: every line comes back to the room, its sender included.
        ++chats_;
        if (!SendAll(fd, Frame(kChatId, body) + end)) close = true;
      } else if (id == 56 && beatsSinceEntered < 0) {
        beatsSinceEntered = 0;
        entered_ = true;
        std::string creates;
        for (const SampleRole& r : kMapRoles) creates += Frame(54, CreateBody(r));
        created_ += static_cast<int>(std::size(kMapRoles));
        const std::int64_t nowS = clock_.NowMs(std::nullopt, lastClientMs) / 1000;
        creates += Frame(kChatLineId, kChatLine);
        creates += Frame(kNoticeId, std::to_string(nowS) + "|" + Notice("Open the square", true));
        creates += Frame(kNoticeId, std::to_string(nowS - kStaleNoticeAge) + "|" + Notice("Yesterday: the bridge is open", false));
        creates += Frame(kDoorId, std::to_string(kFieldDoor) + "|1");
        ++doorsOpened_;
        creates += Frame(kMoveForceId, kEntryBelt);
        if (!SendAll(fd, creates + end)) close = true;
      } else if (!end.empty() && !SendAll(fd, end)) {
        close = true;  // nothing to answer but the answer's end
      }
    }
    if (close) break;
  }
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
  ::close(fd);
}

std::string SampleGame::Moves(int beat, int answer, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  std::string frames;
  const std::string hundredths = std::to_string(nowMs / 10);
  if (beat <= kLegs) {
    for (std::size_t w = 0; w < std::size(kWalkers); ++w) {
      const SampleWalker& walker = kWalkers[w];
      const int* to = walker.loop[(beat - 1) % 4];
      frames += Frame(walker.player ? 60 : 61, std::to_string(walker.id) + "|" + std::to_string(to[0]) + "|" +
                                                   std::to_string(to[1]) + "|" + hundredths);
      lastLegs_[w] = {to[0], to[1]};
      ++legs_;
    }
  }
  if (beat == 1) {
    frames += Frame(63, std::to_string(kRiderId) + "|" + kMountPath + "|1");
    ++rides_;
  }
  if (answer % kTeleportEvery == 0) {
    const int* to = kTeleportPoints[(answer / kTeleportEvery) % 2];
    frames += Frame(62, std::to_string(kTeleportedId) + "|" + std::to_string(to[0]) + "|" + std::to_string(to[1]) +
                            "|2|" + std::to_string(nowMs));
    ++teleports_;
  }
  return frames;
}

std::string SampleGame::Replay(int beat, std::int64_t nowMs) {
  // The showcase player and the monster of the quest walk; the chain's action row and targets.
  constexpr int kShowPlayer = 20004, kQuestMonster = 20104, kChainAction = 3031;
  constexpr const char* kChainTargets = "20101,20103,20102";
  constexpr int kMoveId = 85, kForceMoveId = 86, kTaskMoveId = 87, kChainId = 88, kBlinkId = 89;
  // A jump of three reports (apex, falling, landed) from ground-plane x, z along +x.
  struct Leg {
    int type;
    int x;
    double y;
    int z;
  };
  const std::int64_t hundredths = nowMs / 10;
  const std::string player = std::to_string(kShowPlayer);
  std::lock_guard lock(mutex_);
  std::string frames;
  auto move = [&](const Leg& leg, std::int64_t stamp) {
    char body[96];
    std::snprintf(body, sizeof body, "%s|%d|%d|%.1f|%d|%lld", player.c_str(), leg.type, leg.x, leg.y, leg.z,
                  static_cast<long long>(stamp));
    frames += Frame(kMoveId, body);
    replayLast_[kShowPlayer] = {leg.x, leg.z};
    ++replayRecords_;
  };
  // Type 1 a belt step, 5 the glide in and 6 the glide out (force codes 101, 105, 106).
  auto force = [&](int type, int x, int z, int speed, int dir, bool walks) {
    frames += Frame(kForceMoveId, player + "|" + std::to_string(type) + "|" + std::to_string(x) + "|0|" +
                                      std::to_string(z) + "|" + std::to_string(speed) + "|" + std::to_string(dir) +
                                      "|" + (walks ? "1" : "0") + "|" + std::to_string(hundredths));
    replayLast_[kShowPlayer] = {x, z};
    ++replayRecords_;
  };
  auto jump = [&](int x, int z) {
    move({2, x + 1, 1.2, z}, hundredths);
    move({3, x + 2, 0.6, z}, hundredths);
    move({4, x + 3, 0, z}, hundredths);
  };
  auto quest = [&](int x, int z, bool hide) {
    frames += Frame(kTaskMoveId, std::to_string(kQuestMonster) + "|" + std::to_string(x) + "|" + std::to_string(z) +
                                     "|" + (hide ? "1" : "0"));
    replayLast_[kQuestMonster] = {x, z};
    ++replayRecords_;
  };
  switch (beat) {
    case 2: force(5, 6, 10, 3, 0, false); break;
    case 3: force(1, 6, 14, 4, 0, true); break;
    case 4: force(1, 6, 18, 4, 0, true); break;
    case 5: force(6, 4, 20, 3, 0, false); break;
    case 7:
      frames += Frame(kBlinkId, player + "|4|16|4|" + std::to_string(nowMs));
      replayLast_[kShowPlayer] = {4, 16};
      ++replayRecords_;
      break;
    case 9: move({1, 5, 0, 16}, hundredths); break;
    case 10:
      jump(5, 16);
      quest(24, 24, false);
      break;
    case 12:
      frames += Frame(kChainId, player + "|" + std::to_string(kChainAction) + "|" + kChainTargets + "|" +
                                    std::to_string(nowMs));
      ++replayRecords_;
      break;
    case 14: quest(20, 26, true); break;
    case 15:
      // A burst that arrives late: two walks on time, then one 1.5 s behind the clock, which
      // puts the player at its point at once.
      move({1, 9, 0, 20}, hundredths);
      move({1, 12, 0, 20}, hundredths);
      move({1, 14, 0, 18}, hundredths - 150);
      ++lateBursts_;
      break;
    case 20: jump(14, 18); break;
    default: break;
  }
  return frames;
}

std::string SampleGame::ReplayReport() const {
  std::lock_guard lock(mutex_);
  if (replayRecords_ == 0) return {};
  std::string last;
  for (const auto& [id, at] : replayLast_)
    last += (last.empty() ? "" : ", ") + std::to_string(id) + " (" + std::to_string(at.first) + ", " +
            std::to_string(at.second) + ")";
  return "; replay: " + std::to_string(replayRecords_) + " records sent, " + std::to_string(lateBursts_) +
         " late bursts; last points: " + last;
}

std::string SampleGame::Combat(int beat, std::int64_t nowMs) {
  // A monster bites the main player and a player casts on a monster; the main player carries a
  // warning buff from the biter, which hurts once more and ends two answers later.
  constexpr int kBiter = 20104, kCaster = 20003, kCastOn = 20103, kBuffUid = 9001, kBuff = 1002;
  if (beat != 4 && beat != 6) return {};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%lld.%03lld", static_cast<long long>(nowMs / 1000),
                static_cast<long long>(nowMs % 1000));
  char ends[32];
  std::snprintf(ends, sizeof ends, "%lld.%03lld", static_cast<long long>(nowMs / 1000 + 5),
                static_cast<long long>(nowMs % 1000));
  const std::string at(stamp), main = std::to_string(kPlayerId), biter = std::to_string(kBiter),
                    caster = std::to_string(kCaster), castOn = std::to_string(kCastOn);
  std::lock_guard lock(mutex_);
  std::string frames;
  // The hit points the damages leave, beside them: the main player's 1000 and the target's 800.
  auto hp = [&](const std::string& role, int value) {
    frames += Frame(68, role + "|" + std::to_string(value));
    ++hpChanges_;
  };
  if (beat == 4) {
    frames += Frame(64, biter + "|" + main + "|4|4|301|3011|1|" + at);
    frames += Frame(64, caster + "|" + castOn + "|4|26|302|3021|0|" + at);
    frames += Frame(65, biter + "|301|3011|" + main + "|0|0|1|-35|" + at);
    frames += Frame(65, caster + "|302|3021|" + castOn + "|0|0|1|-50|" + at);
    frames += Frame(67, main + "|" + std::to_string(kBuffUid) + "|" + std::to_string(kBuff) + "|" + biter + "|0|1|" + ends);
    skillUses_ += 2;
    hits_ += 2;
    ++buffChanges_;
    damages_.push_back(biter + ">" + main + " -35");
    damages_.push_back(caster + ">" + castOn + " -50");
    hp(main, 965);
    hp(castOn, 750);
    hitPoints_[kCastOn] = 750;
  } else {
    frames += Frame(66, biter + "|" + main + "|0|0|-5|1|1");
    frames += Frame(67, main + "|" + std::to_string(kBuffUid) + "|" + std::to_string(kBuff) + "|" + biter + "|1|0|" + at);
    ++buffChanges_;
    damages_.push_back(biter + ">" + main + " -5");
    hp(main, 960);
  }
  return frames;
}

std::string SampleGame::SkillRequest(std::string_view body, std::int64_t nowMs) {
  // The sample's two button skills and their presentation rows, each with its damage.
  struct ButtonSkill {
    int skill, action, damage;
  };
  constexpr ButtonSkill kSkills[] = {{303, 3031, 40}, {304, 3032, 60}};
  // A monster the buttons hit starts with the hit points of both skills; at 0 it dies (alive
  // type 2).
  constexpr int kMonsterHitPoints = 100, kDead = 2;
  int skill = 0, target = 0;
  if (std::sscanf(std::string(body).c_str(), "%d|%d|", &skill, &target) != 2) return {};
  const ButtonSkill* row = nullptr;
  for (const ButtonSkill& s : kSkills)
    if (s.skill == skill) row = &s;
  if (!row || target <= 0) return {};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%lld.%03lld", static_cast<long long>(nowMs / 1000),
                static_cast<long long>(nowMs % 1000));
  const std::string at(stamp), main = std::to_string(kPlayerId), on = std::to_string(target);
  std::lock_guard lock(mutex_);
  ++skillRequests_;
  auto hp = hitPoints_.try_emplace(target, kMonsterHitPoints).first;
  if (hp->second == 0) return {};  // the target is dead: nothing to hit
  std::string frames = Frame(64, main + "|" + on + "|0|0|" + std::to_string(row->skill) + "|" +
                                     std::to_string(row->action) + "|1|" + at);
  frames += Frame(65, main + "|" + std::to_string(row->skill) + "|" + std::to_string(row->action) + "|" + on +
                          "|0|0|1|-" + std::to_string(row->damage) + "|" + at);
  hp->second = std::max(0, hp->second - row->damage);
  frames += Frame(68, on + "|" + std::to_string(hp->second));
  if (hp->second == 0) {
    frames += Frame(kAliveId, on + "|" + std::to_string(kDead));
    killed_.push_back(target);
  }
  ++skillUses_;
  ++hits_;
  ++hpChanges_;
  damages_.push_back(main + ">" + on + " -" + std::to_string(row->damage));
  return frames;
}

std::string SampleGame::TrainingCast(std::pair<double, double> ground, std::int64_t nowMs) {
  // The training dummy's ring skill, presented by the monsters' attack row.
  constexpr int kCaster = 20106, kRingSkill = 305, kAction = 3011, kCastTypeUse = 1;
  std::lock_guard lock(mutex_);
  char body[128];
  std::snprintf(body, sizeof body, "%d|%d|%.3f|%.3f|%d|%d|%d|%lld.%03lld", kCaster, kPlayerId, ground.first,
                ground.second, kRingSkill, kAction, kCastTypeUse, static_cast<long long>(nowMs / 1000),
                static_cast<long long>(nowMs % 1000));
  ++trainingCasts_;
  ++skillUses_;
  return Frame(64, body);
}

std::string SampleGame::TrainingReport() const {
  std::lock_guard lock(mutex_);
  std::string s;
  if (trainingCasts_ > 0) s += "; training monster: ring casts " + std::to_string(trainingCasts_);
  std::string list;
  for (int uid : killed_) list += (list.empty() ? "" : ", ") + std::to_string(uid);
  if (!list.empty()) s += "; killed: " + list;
  return s;
}

std::string SampleGame::AreaSkill(int answer, std::optional<std::pair<double, double>> ground, std::int64_t nowMs,
                                  std::vector<std::pair<int, int>>& announced) {
  // The bear, the boss by the field, turns its blades about itself: row 1 of client_aoe_skill.txt,
  // whose hits report skill 306. They start half a second after the answer that announces them,
  // pointing first toward where the main player was reported last (else along +x).
  constexpr int kBear = 20105, kBladesRow = 1, kBladesHitSkill = 306;
  constexpr double kBearAt[2] = {18, 12};
  constexpr std::int64_t kLeadMs = 500;
  std::pair<double, double> toward = ground.value_or(std::pair(kBearAt[0] + 1, kBearAt[1]));
  if (std::hypot(toward.first - kBearAt[0], toward.second - kBearAt[1]) < 0.5) toward = {kBearAt[0] + 1, kBearAt[1]};
  std::lock_guard lock(mutex_);
  const int uid = 6900 + ++areaSkills_;
  char body[192];
  std::snprintf(body, sizeof body, "%d|%d|%lld|%d|%d|%.3f|%.3f|%.3f|%.3f|0|0|0", uid, kBladesRow,
                static_cast<long long>(nowMs + kLeadMs), answer, kBear, kBearAt[0], kBearAt[1], toward.first,
                toward.second);
  const std::pair<int, int> blades(kBladesHitSkill, kBear);
  if (std::find(announced.begin(), announced.end(), blades) == announced.end()) announced.push_back(blades);
  return Frame(kAreaSkillId, body);
}

std::string SampleGame::OtherVehicleShots(int beat, std::int64_t nowMs) {
  // The second vehicle (monster 20107, driven by player 20005 from beat 46) fires the seat's bullet
  // gun twice as it drives its square: its Begin and Bullet stages in one answer, from (24, 1, 22)
  // along +x, and its Hit 6 units on in the next. Stages name the vehicle as attacker and target.
  constexpr int kGun = 4001, kOtherVehicle = 20107, kBegin = 0, kBullet = 1, kHit = 3;
  constexpr int kShotBeats[] = {49, 53};
  std::vector<std::pair<int, const char*>> stages;
  for (int shot : kShotBeats) {
    if (beat == shot) stages = {{kBegin, "0|0|0|0|0|0"}, {kBullet, "24|1|22|1|0|0"}};
    if (beat == shot + 1) stages = {{kHit, "30|1|22|0|0|0"}};
  }
  if (stages.empty()) return {};
  std::lock_guard lock(mutex_);
  std::string frames;
  for (const auto& [stage, points] : stages) {
    frames += Frame(kOtherStageId, std::to_string(kGun) + "|" + std::to_string(stage) + "|" +
                                       std::to_string(kOtherVehicle) + "|" + std::to_string(kOtherVehicle) + "|" +
                                       std::to_string(nowMs) + "|" + points);
    ++otherStagesSent_;
  }
  return frames;
}

void SampleGame::NoteHitTest(std::int16_t id, const std::string& body, const std::vector<std::pair<int, int>>& announced) {
  constexpr int kAreaDamage = 10;  // what one hit of the blades takes from the main player
  std::lock_guard lock(mutex_);
  if (id == kAreaHitId) {
    int skill = 0, attacker = 0;
    const bool known = std::sscanf(body.c_str(), "%d|%d|", &skill, &attacker) == 2 &&
                       std::find(announced.begin(), announced.end(), std::pair(skill, attacker)) != announced.end();
    if (!known) {
      ++areaHitsRefused_;  // no area skill of that attacker was announced on this connection
      return;
    }
    ++areaHitsApplied_;
    areaHitPoints_ = std::max(0, areaHitPoints_ - kAreaDamage);
  } else if (id == kAreaInOutId) {
    ++inOutReports_;
  } else if (id == kUseSkillId) {
    ++weaponHits_;
  } else {
    ++stages_;
  }
}

std::string SampleGame::HitTestReport() const {
  std::lock_guard lock(mutex_);
  if (areaSkills_ + areaHitsApplied_ + areaHitsRefused_ + inOutReports_ + weaponHits_ + stages_ + otherStagesSent_ == 0)
    return {};
  return "; hit tests: area skills " + std::to_string(areaSkills_) + " announced, hits applied " +
         std::to_string(areaHitsApplied_) + " (main player " + std::to_string(areaHitPoints_) + "), refused " +
         std::to_string(areaHitsRefused_) + ", in/out reports " + std::to_string(inOutReports_) + ", weapon hits " +
         std::to_string(weaponHits_) + ", stages " + std::to_string(stages_) + ", other vehicle's stages sent " +
         std::to_string(otherStagesSent_);
}

std::string SampleGame::Vehicle(int beat) {
  if (beat != kBoardBeat && beat != kLeaveBeat) return {};
  const bool board = beat == kBoardBeat;
  std::lock_guard lock(mutex_);
  ++(board ? boardings_ : leavings_);
  return Frame(69, std::to_string(kPlayerId) + "|" + std::to_string(kVehicleId) + "|" + std::to_string(kVehicleRow) +
                       "|" + std::to_string(kVehicleSeat) + "|" + std::to_string(kLeaveAt[0]) + "|" +
                       std::to_string(kLeaveAt[1]) + (board ? "|1" : "|0"));
}

std::string SampleGame::CombatReport() const {
  std::lock_guard lock(mutex_);
  if (damages_.empty()) return {};
  std::string list;
  for (const std::string& d : damages_) list += (list.empty() ? "" : ", ") + d;
  return "; combat: " + std::to_string(skillUses_) + " skill uses (" + std::to_string(skillRequests_) +
         " asked for), " + std::to_string(hits_) + " hits, " +
         std::to_string(buffChanges_) + " buff changes, " + std::to_string(hpChanges_) +
         " hit-point changes; damages: " + list;
}

std::string SampleGame::MovesReport() const {
  std::lock_guard lock(mutex_);
  std::string last;
  for (std::size_t w = 0; w < std::size(kWalkers); ++w)
    if (lastLegs_[w])
      last += (last.empty() ? "" : ", ") + std::to_string(kWalkers[w].id) + " (" + std::to_string(lastLegs_[w]->first) +
              ", " + std::to_string(lastLegs_[w]->second) + ")";
  return "; moves: " + std::to_string(legs_) + " legs sent, " + std::to_string(teleports_) + " teleports, " +
         std::to_string(rides_) + " rides" + (last.empty() ? std::string() : "; last legs: " + last);
}

std::optional<std::pair<double, double>> SampleGame::NoteMainPlayerReport(bool force, const std::string& body) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t bar; (bar = body.find('|', from)) != std::string::npos; from = bar + 1)
    fields.push_back(body.substr(from, bar - from));
  fields.push_back(body.substr(from));
  const std::size_t first = force ? 3 : 2;
  std::lock_guard lock(mutex_);
  ++(force ? forceReports_ : moveReports_);
  if (fields.size() < first + 3) return {};  // not a report of this game: counted, the position kept
  lastReported_ = fields[first] + ", " + fields[first + 1] + ", " + fields[first + 2];
  char* xEnd = nullptr;
  char* zEnd = nullptr;
  const double x = std::strtod(fields[first].c_str(), &xEnd), z = std::strtod(fields[first + 2].c_str(), &zEnd);
  if (xEnd == fields[first].c_str() || *xEnd != '\0' || zEnd == fields[first + 2].c_str() || *zEnd != '\0' ||
      !std::isfinite(x) || !std::isfinite(z))
    return {};
  return std::pair(x, z);
}

std::string SampleGame::MotionReport() const {
  std::lock_guard lock(mutex_);
  if (moveReports_ == 0 && forceReports_ == 0) return {};
  return "; main player: " + std::to_string(moveReports_) + " move reports, " + std::to_string(forceReports_) +
         " force reports, last at (" + lastReported_ + ")";
}

void SampleGame::NoteSelection(const std::string& body) {
  const std::string uid = body.substr(0, body.find('|'));
  const bool id = !uid.empty() && uid.size() <= 10 && uid.find_first_not_of("0123456789") == std::string::npos;
  std::lock_guard lock(mutex_);
  ++selections_;
  if (id && std::find(selected_.begin(), selected_.end(), uid) == selected_.end()) selected_.push_back(uid);
}

std::string SampleGame::SelectionReport() const {
  std::lock_guard lock(mutex_);
  if (selections_ == 0) return {};
  std::string list;
  for (const std::string& uid : selected_) list += (list.empty() ? "" : ", ") + uid;
  return "; selection: " + std::to_string(selections_) + " reported, targets selected " +
         (list.empty() ? std::string("none") : list);
}

std::string SampleGame::VehicleReport() const {
  std::lock_guard lock(mutex_);
  if (boardings_ == 0) return {};
  return "; vehicle: the main player boarded " + std::to_string(boardings_) + ", left " + std::to_string(leavings_);
}

std::string SampleGame::Report() const {
  return "game port " + std::to_string(port_) + ": " + std::to_string(connections_.load()) + " connections, " +
         std::to_string(logins_.load()) + " logins, " + std::to_string(heartbeats_.load()) + " heartbeats answered" +
         (entered_ ? "; roles: " + std::to_string(created_.load()) + " created (4 players, 6 monsters, an NPC, a teleport), " +
                         std::to_string(removed_.load()) + " removed, burst " + std::to_string(burst_.load()) +
                         ", " + std::to_string(walks_.load()) + " walking" + CombatReport() + ReplayReport() +
                         MovesReport() + VehicleReport() + driving_.Report() + MotionReport() + SelectionReport() +
                         TrainingReport() + HitTestReport()
                   : std::string()) +
         (chats_ > 0 ? "; chat lines echoed: " + std::to_string(chats_.load()) : std::string()) +
         (doorsOpened_ > 0 ? "; doors opened: " + std::to_string(doorsOpened_.load()) : std::string());
}

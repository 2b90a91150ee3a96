#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/sample_server/SampleDriving.h"
#include "tools/sample_server/ServerClock.h"

// The sample game's server on the game port: a tiny scripted game over the client's frames
// (int16 id, int32 whole length, body; little-endian). Protocol ids:
//   1 login (body: "<account>|<client ms>") -> 2 "<player id>|<map id>", then 51 the server's ms
//   3 heartbeat (body: "<client ms>")       -> 4 the server's ms
//   56 the client entered its map -> eleven 54 role creates: three players, six monsters (the
//                                   last a training dummy that stands still), an NPC and a
//                                   dungeon teleport; at the second heartbeat after it a 55
//                                   removes the first player, at the third the crowd's burst of
//                                   monster creates follows in one write, with a 57 walk for
//                                   every second one of them
//   each heartbeat answer after the map was entered carries the walkers' next legs: two players
//   (60) and two monsters (61) walk loops of four legs twice and rest; the first also a ride (63)
//   of one player; every 20th heartbeat answer on a connection teleports a monster (62, type 2)
//   71 a chat line (body: the line)       -> 71 the same line, to the room (the sender hears it too)
//   54 body: "<kind>|<unique id>|<role id or monster type>|<x>|<y>", kind 0 a player, else the
//      role kind (1 NPC, 2 monster, 4 teleport); 55 body: "<unique id>|<role id>"; 57 body:
//      "<unique id>|<x>|<y>", the role walks to (x, y) and back to where it was, on and on
//   60, 61 body: "<unique id>|<x>|<y>|<stamp>", a move to (x, y) stamped in hundredths of the
//      answer's server time; 62 body: "<unique id>|<x>|<y>|<type>|<stamp>", stamped in thousandths;
//      63 body: "<unique id>|<mount description>|<1 ride, 0 get off>"; 68 body: "<unique id>|<hp>",
//      the role's hit points after the damages of the same answer; 69 body: "<unique id>|<vehicle
//      unique id>|<vehicle row>|<seat>|<x>|<y>|<1 boards, 0 leaves>", the main player boards the
//      sample vehicle in one answer and leaves it at (x, y) in a later one; 95 body: "<unique
//      id>|2", a monster the main player's skills (84) took to 0 hit points (100 to start) died;
//      the first heartbeat answer after a main player's report carries the training dummy's ring
//      skill (64, skill 305) at the reported ground point; 70 body: "<door id>|<1 open,
//      else closed>", the field's door 5 opened in the answer to the "entered" message
//   after the fights the driven vehicles of SampleDriving: the main player boards the sample
//      vehicle as its driver and reports its speed (73), a second player's vehicle drives a square
//      (72)
//   every 15th heartbeat answer after the map was entered carries the bear's rotating blades, an
//      area skill the client hit-tests (90 body: "<uid>|<row>|<start ms>|<seed>|<attacker>|<x1>|
//      <z1>|<x2>|<z2>|<role1>|<role2>|<param>", about the bear, first toward the main player's last
//      reported ground point); the client's reports come back: 91 "<hit skill>|<attacker>|<client
//      ms>" a hit of an announced area skill (applied to the main player, else refused), 92
//      "<uid>|<1 in, 0 out>|<client ms>" a beam's in and out, 93 "<hit skill>|<target>|<x>|<z>|
//      <client ms>" a weapon hit, 94 "<skill>|<stage>|<attacker>|<target>|<ms>|<six coordinates>|
//      <client ms>" a weapon skill's stage; while the second vehicle drives, its gun's stages (74)
// Bodies are decimal text; <client ms> is the client's elapsed time, which the server's clock
// reads on a fixed clock (ServerClock). On a fixed clock every answer, also an empty one, ends
// with the end frame 32767 (body: the id it answers), so the client knows the answer is whole
// without waiting for a quiet pause. A fault, when named, happens on the first connection once it has
// logged in; the connections after it are served normally:
//   close-after-login  the server closes the connection
//   garbage-frame      a frame of an id the client has no handler for, with bytes of noise
//   long-frame         a frame header declaring 200000 bytes
//   silence            the server answers nothing more on that connection
//   refuse-reconnects  the server closes the connection and stops listening
class SampleGame {
 public:
  static constexpr std::int32_t kPlayerId = 10001;
  static constexpr std::int32_t kMapId = 1001;
  static const std::vector<std::string>& Faults();

  static constexpr std::int16_t kAnswerEndId = 32767;
  static constexpr std::int16_t kChatId = 71;
  static constexpr std::int16_t kSkillRequestId = 84;
  static constexpr std::int16_t kSelectId = 83;
  static constexpr std::int16_t kAliveId = 95;
  static constexpr std::int16_t kAreaSkillId = 90, kAreaHitId = 91, kAreaInOutId = 92, kUseSkillId = 93,
                                kClientSkillId = 94, kOtherStageId = 74;
  static constexpr int kAreaSkillEvery = 15;

  explicit SampleGame(std::string fault, int crowd = 0, ServerClock clock = {});
  ~SampleGame();
  SampleGame(const SampleGame&) = delete;
  SampleGame& operator=(const SampleGame&) = delete;

  // Binds 127.0.0.1:port (0: a free one) and serves in the background; false with `error`.
  bool Start(std::string& error, int port);
  void Stop();
  int port() const { return port_; }
  // "game port <p>: <n> connections, <l> logins, <h> heartbeats answered"; once a client entered
  // its map also "; roles: <c> created (<p> players, <m> monsters, <n> NPCs, <t> teleports), <r>
  // removed, burst <b>, <w> walking", then once combat was sent "; combat: <u> skill uses, <h>
  // hits, <b> buff changes, <c> hit-point changes; damages: <attacker>><target> <value>, ...", then "; moves: <l> legs
  // sent, <t> teleports, <r> rides; last legs: <id> (<x>, <y>), ...", once the main player was
  // put on the vehicle "; vehicle: the main player boarded <b>, left <l>", once it drove
  // SampleDriving's "; driving: ..."; once the training
  // monster cast its ring "; training monster: ring casts <n>"; once a monster died "; killed:
  // <uid>, ..."; once an area skill was announced "; hit tests: area skills <n> announced, hits
  // applied <h> (main player <hp>), refused <r>, in/out reports <i>, weapon hits <w>, stages <s>,
  // other vehicle's stages sent <o>";
  // once a chat line came
  // "; chat lines echoed: <n>"; once the field's door was opened "; doors opened: <n>"; once the
  // client reported a target "; selection: <n> reported, targets selected <uid>, ..." (each
  // target once, in the order first reported; clearings are counted, not listed)
  std::string Report() const;

 private:
  void AcceptLoop();
  void Serve(int fd, int connection);
  void CloseListener();
  // The frames of moves, ride and teleport that heartbeat answer `answer` of a connection carries,
  // `beat` answers after the map was entered, at server time `nowMs`.
  std::string Moves(int beat, int answer, std::int64_t nowMs);
  std::string MovesReport() const;
  // The replay showcase that answer `beat` after the map was entered carries at server time
  // `nowMs`: one player's typed moves (85) with a jump every 10th answer, its belt of forced
  // moves and glides (86), a blink (89), a chain skill over three monsters (88) and one burst
  // stamped 1.5 s behind the clock; a monster's quest walks (87), the last ending hidden.
  std::string Replay(int beat, std::int64_t nowMs);
  std::string ReplayReport() const;
  // The frames of skill uses (64), hits (65), damages (66), buff changes (67) and the hit points
  // they leave (68) of answer `beat` after the map was entered, stamped in server seconds from
  // `nowMs`; each damage is recorded.
  std::string Combat(int beat, std::int64_t nowMs);
  std::string CombatReport() const;
  // The answer to the main player's skill request (id 84: "<skill>|<target>|<client ms>"): its
  // skill use (64) and hit (65) on the target at server time `nowMs`, and the hit points it
  // leaves the target (68); the damage is recorded. Empty for a request it cannot read.
  std::string SkillRequest(std::string_view body, std::int64_t nowMs);
  // The training monster's ring skill (64) at the main player's reported ground point, stamped at
  // `nowMs`: the first heartbeat answer of a connection after its main player reported one.
  std::string TrainingCast(std::pair<double, double> ground, std::int64_t nowMs);
  std::string TrainingReport() const;
  // The bear's rotating blades (90) of answer `answer` at server time `nowMs`, turning about the bear
  // from the main player's reported ground point: every kAreaSkillEvery-th answer. Each one
  // announced is noted in `announced` (the connection's hit skills and attackers).
  std::string AreaSkill(int answer, std::optional<std::pair<double, double>> ground, std::int64_t nowMs,
                        std::vector<std::pair<int, int>>& announced);
  // One hit-test report of the client (91 to 94); a hit (91) is applied only when it names the hit
  // skill and attacker of an area skill announced on its connection.
  void NoteHitTest(std::int16_t id, const std::string& body, const std::vector<std::pair<int, int>>& announced);
  std::string HitTestReport() const;
  // The second vehicle's shots (74: "<skill>|<stage>|<vehicle>|<target>|<server ms>|<x>|<y>|<z>|<x2>|
  // <y2>|<z2>"), the stages answer `beat` after the map was entered carries at server time `nowMs`.
  std::string OtherVehicleShots(int beat, std::int64_t nowMs);
  // The frame of the main player's boarding or leaving of the sample vehicle (69) that answer
  // `beat` after the map was entered carries, if any.
  std::string Vehicle(int beat);
  std::string VehicleReport() const;
  // The main player's move reports: how many, and the position of the last; the report's ground
  // point (x, z), none when its position does not read.
  std::optional<std::pair<double, double>> NoteMainPlayerReport(bool force, const std::string& body);
  std::string MotionReport() const;
  // The main player's selection reports (id 83: "<unique id>|<client ms>").
  void NoteSelection(const std::string& body);
  std::string SelectionReport() const;

  std::string fault_;
  ServerClock clock_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> logins_{0};
  std::atomic<int> heartbeats_{0};
  int crowd_ = 0;
  std::atomic<bool> entered_{false};
  std::atomic<int> created_{0};
  std::atomic<int> removed_{0};
  std::atomic<int> burst_{0};
  std::atomic<int> walks_{0};
  std::atomic<int> chats_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;  // guards the fields below
  std::vector<std::thread> threads_;
  std::vector<int> open_;
  int legs_ = 0, teleports_ = 0, rides_ = 0;
  int skillUses_ = 0, hits_ = 0, buffChanges_ = 0, hpChanges_ = 0;
  int boardings_ = 0, leavings_ = 0;
  std::atomic<int> doorsOpened_{0};
  int moveReports_ = 0, forceReports_ = 0;
  std::string lastReported_;
  std::vector<std::string> damages_;  // "<attacker>><target> <value>", in the order sent
  std::map<int, int> hitPoints_;  // the hit points the server's damages left each role
  std::vector<int> killed_;  // the roles the main player's skills killed, in the order they died
  int trainingCasts_ = 0;
  int areaSkills_ = 0, areaHitsApplied_ = 0, areaHitsRefused_ = 0, inOutReports_ = 0, weaponHits_ = 0, stages_ = 0;
  int otherStagesSent_ = 0;
  int areaHitPoints_ = 1000;  // the main player's hit points under the area skills' hits
  int skillRequests_ = 0;
  int selections_ = 0;
  std::vector<std::string> selected_;
  std::array<std::optional<std::pair<int, int>>, 4> lastLegs_;
  int replayRecords_ = 0, lateBursts_ = 0;
  std::map<int, std::pair<int, int>> replayLast_;  // each showcase role's last point
  SampleDriving driving_{kPlayerId};  // the driven vehicles after the fights (ids 72, 73)
};

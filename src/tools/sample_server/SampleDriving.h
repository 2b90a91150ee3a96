#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The sample game's driven vehicles, once the fights are over: the main player boards the sample
// vehicle on its free-operation row as the driver and reports its speed (id 73), and a second
// player drives a second vehicle round a square whose points and speed words the server sends
// (id 72). Bodies are decimal text:
//   54 "<kind>|<unique id>|<role id or type>|<x>|<y>": the second player and its vehicle, created
//      one answer before the boarding
//   69 "<unique id>|<vehicle unique id>|<vehicle row>|<seat>|<x>|<y>|<1 boards, 0 leaves>": both
//      players board in one answer; the main player leaves ten seconds later, by the spot the
//      vehicle stood on
//   72 "<unique id>|<x>|<height>|<z>|<speed>|<speed word>|<max speed>|<stamp>": the second
//      vehicle's next point, stamped in hundredths of the answer's server time, one an answer
//   73 "<server time>|<speed>|<speed word>|<max speed>": the main player's speed report, the time
//      in server seconds
// A speed word holds the speed state in its low 16 bits and the heading in tenths of a degree in
// its high 16 bits. Thread-safe: the game port's connections call it from their threads.
class SampleDriving {
 public:
  static constexpr std::int16_t kOtherVehicleId = 72;
  static constexpr std::int16_t kSpeedReportId = 73;
  struct Message {
    std::int16_t id;
    std::string body;
  };

  explicit SampleDriving(std::int32_t mainPlayer) : mainPlayer_(mainPlayer) {}

  // What heartbeat answer `beat` after the map was entered carries at server time `nowMs`.
  std::vector<Message> Beat(int beat, std::int64_t nowMs);
  // One speed report of the main player; false (and not counted) when its body does not read.
  bool NoteSpeedReport(std::string_view body);
  // "; driving: the main player boarded <b>, left <l>; other vehicle: <p> points sent; speed
  // reports <n>, least stamp gap <g> s, top speed <v>, last state <s>, heading <h>, states seen
  // <s> <s> ...", once the main player boarded; empty before.
  std::string Report() const;

 private:
  const std::int32_t mainPlayer_;
  mutable std::mutex mutex_;  // guards the fields below
  int boardings_ = 0, leavings_ = 0, pointsSent_ = 0, legsSent_ = 0;
  std::int64_t lastPointMs_ = 0;  // the server time of the last point sent
  int reports_ = 0;
  double lastStamp_ = 0, leastGap_ = 0, topSpeed_ = 0, heading_ = 0;
  int lastState_ = 0;
  std::uint32_t statesSeen_ = 0;  // bit s: a report of speed state s came
};

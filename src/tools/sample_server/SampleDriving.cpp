#include "tools/sample_server/SampleDriving.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// The sample vehicle (monster 20105) on its free-operation row and the main player's driver's
// seat; the second player and its vehicle, created where the second vehicle's square begins.
constexpr int kVehicleId = 20105, kFreeRow = 2, kDriverSeat = 2;
constexpr int kOtherRider = 20005, kOtherRole = 30005, kOtherVehicle = 20107, kOtherType = 103, kOtherSeat = 3;
constexpr int kStart[2] = {22, 20};
// Where the main player leaves the vehicle: by the spot the vehicle stood on.
constexpr int kLeaveAt[2] = {18, 12};
// Beats count heartbeat answers, forced ones among them: beat 46 comes a little after 34 s of a
// fixed-clock run, once the fights, the rides and the stick's walk are over, and beat 61 before
// the cutscene's reconnection at 46 s. A leg waits for a second of server time since the last.
constexpr int kCreateBeat = 45, kBoardBeat = 46, kFirstLegBeat = 47, kLegs = 8, kLeaveBeat = 61;
constexpr std::int64_t kLegMs = 900;
// The square the second vehicle drives, a leg an answer: north, east, south, west, twice round.
constexpr int kSquare[4][2] = {{22, 24}, {26, 24}, {26, 20}, {22, 20}};
constexpr double kLegSpeed = 4;  // units a second: 4-unit legs one answer (a second) apart
// Speed states of the word's low half: speeding up, then at a constant forward speed.
constexpr int kSpeedup = 1, kConstForward = 3;

int SpeedWord(int state, double yaw) { return state | (static_cast<int>(yaw * 10) << 16); }

// The heading of a move along (dx, dz) on the ground plane, degrees clockwise from +z in [0, 360).
double Heading(double dx, double dz) {
  const double deg = std::atan2(dx, dz) * 180.0 / 3.14159265358979323846;
  return deg < 0 ? deg + 360 : deg;
}

std::string Boarding(int rider, int vehicle, int seat, int x, int z, bool board) {
  return std::to_string(rider) + "|" + std::to_string(vehicle) + "|" + std::to_string(kFreeRow) + "|" +
         std::to_string(seat) + "|" + std::to_string(x) + "|" + std::to_string(z) + (board ? "|1" : "|0");
}

bool ReadDouble(std::string_view text, double& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

bool ReadInt(std::string_view text, long long& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::vector<SampleDriving::Message> SampleDriving::Beat(int beat, std::int64_t nowMs) {
  std::vector<Message> out;
  const std::int64_t hundredths = nowMs / 10;
  auto point = [&](int x, int z, double speed, int word) {
    char body[128];
    std::snprintf(body, sizeof body, "%d|%d|0|%d|%.1f|%d|%.1f|%lld", kOtherRider, x, z, speed, word, kLegSpeed,
                  static_cast<long long>(hundredths));
    out.push_back({kOtherVehicleId, body});
    ++pointsSent_;
    lastPointMs_ = nowMs;
  };
  std::lock_guard lock(mutex_);
  if (beat == kCreateBeat) {
    const std::string at = "|" + std::to_string(kStart[0]) + "|" + std::to_string(kStart[1]);
    out.push_back({54, "0|" + std::to_string(kOtherRider) + "|" + std::to_string(kOtherRole) + at});
    out.push_back({54, "2|" + std::to_string(kOtherVehicle) + "|" + std::to_string(kOtherType) + at});
  } else if (beat == kBoardBeat) {
    out.push_back({69, Boarding(mainPlayer_, kVehicleId, kDriverSeat, kLeaveAt[0], kLeaveAt[1], true)});
    out.push_back({69, Boarding(kOtherRider, kOtherVehicle, kOtherSeat, kStart[0], kStart[1], true)});
    ++boardings_;
    // The square's first corner, where the vehicle stands: the replay measures the first leg from it.
    point(kStart[0], kStart[1], 0, SpeedWord(kSpeedup, 0));
  } else if (beat >= kFirstLegBeat && legsSent_ < kLegs && boardings_ > 0 && nowMs - lastPointMs_ >= kLegMs) {
    const int leg = legsSent_++;
    const int* from = leg == 0 ? kStart : kSquare[(leg - 1) % 4];
    const int* to = kSquare[leg % 4];
    const double yaw = Heading(to[0] - from[0], to[1] - from[1]);
    point(to[0], to[1], kLegSpeed, SpeedWord(leg == 0 ? kSpeedup : kConstForward, yaw));
  }
  if (beat == kLeaveBeat && boardings_ > leavings_) {
    out.push_back({69, Boarding(mainPlayer_, kVehicleId, kDriverSeat, kLeaveAt[0], kLeaveAt[1], false)});
    ++leavings_;
  }
  return out;
}

bool SampleDriving::NoteSpeedReport(std::string_view body) {
  std::string_view fields[4];
  std::size_t n = 0, from = 0;
  while (n < std::size(fields)) {
    const std::size_t bar = body.find('|', from);
    fields[n++] = body.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  double stamp = 0, speed = 0, max = 0;
  long long word = 0;
  if (n != 4 || body.find('|', from) != std::string_view::npos || !ReadDouble(fields[0], stamp) ||
      !ReadDouble(fields[1], speed) || !ReadInt(fields[2], word) || !ReadDouble(fields[3], max) ||
      word < std::numeric_limits<std::int32_t>::min() || word > std::numeric_limits<std::int32_t>::max())
    return false;
  const auto bits = static_cast<std::int32_t>(word);
  std::lock_guard lock(mutex_);
  const double gap = stamp - lastStamp_;
  if (reports_ == 1 || (reports_ > 1 && gap < leastGap_)) leastGap_ = gap;
  ++reports_;
  lastStamp_ = stamp;
  topSpeed_ = std::max(topSpeed_, std::fabs(speed));
  lastState_ = bits & 0xFFFF;
  if (lastState_ < 32) statesSeen_ |= 1u << lastState_;
  heading_ = (bits >> 16) * 0.1;
  return true;
}

std::string SampleDriving::Report() const {
  std::lock_guard lock(mutex_);
  if (boardings_ == 0) return {};
  char speeds[160];
  std::snprintf(speeds, sizeof speeds, "speed reports %d, least stamp gap %.9f s, top speed %.2f, last state %d, heading %.1f",
                reports_, leastGap_, topSpeed_, lastState_, heading_);
  std::string seen;
  for (int state = 0; state < 32; ++state)
    if (statesSeen_ & (1u << state)) seen += (seen.empty() ? "" : " ") + std::to_string(state);
  return "; driving: the main player boarded " + std::to_string(boardings_) + ", left " + std::to_string(leavings_) +
         "; other vehicle: " + std::to_string(pointsSent_) + " points sent; " + speeds +
         (seen.empty() ? std::string() : ", states seen " + seen);
}
